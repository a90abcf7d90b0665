/*
 * Counts references over a name-to-service map: the last release empties the map but deletes
 * neither the services nor the registry itself.
 */
#include "host/services/ServiceRegistry.h"

#include <cstdio>

namespace host {

void ServiceRegistry::AddRef() { ++refs_; }

void ServiceRegistry::Release() {
    // Returning here keeps the count from going negative.
    if (refs_ == 0) {
        std::fputs("commlog-host: service registry released more often than referenced\n", stderr);
        return;
    }
    if (--refs_ == 0) services_.clear();
}

IService* ServiceRegistry::GetService(std::u16string_view name) {
    const auto it = services_.find(name);
    return it == services_.end() ? nullptr : it->second;
}

void ServiceRegistry::Register(std::u16string name, IService* service) {
    services_[std::move(name)] = service;
}

}  // namespace host
