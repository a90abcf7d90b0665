// "Config": the values of the host INI's [Config] section, by name.
#pragma once

#include <map>
#include <string>

#include "X7SDK.h"

namespace host {

class IniFile;

class ConfigService final : public IConfig {
public:
    ConfigService() = default;
    // Takes the [Config] section; without a file every value is absent.
    explicit ConfigService(const IniFile* ini);

    // The text of the value (names ignore ASCII case), null when absent.
    Variant ReadValue(std::string_view name) override;

private:
    std::map<std::string, std::string> values_;
};

}  // namespace host
