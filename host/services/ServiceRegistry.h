// The registry handed to the module's Init: services by UTF-16 name.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "X7SDK.h"

namespace host {

// Starts with one reference, the host's own. When the last one is released
// the registry forgets its services, so a late lookup answers null instead
// of a service that may be gone.
class ServiceRegistry final : public IServiceRegistry {
public:
    void AddRef() override;
    void Release() override;
    IService* GetService(std::u16string_view name) override;

    // Adds or replaces a service; the registry does not own it.
    void Register(std::u16string name, IService* service);
    int RefCount() const { return refs_; }

private:
    int refs_ = 1;
    std::map<std::u16string, IService*, std::less<>> services_;
};

}  // namespace host
