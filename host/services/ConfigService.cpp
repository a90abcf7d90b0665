#include "host/services/ConfigService.h"

#include "host/services/IniFile.h"

namespace host {

ConfigService::ConfigService(const IniFile* ini) {
    if (ini) values_ = ini->Section("Config");
}

Variant ConfigService::ReadValue(std::string_view name) {
    std::string key(name);
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    const auto it = values_.find(key);
    if (it == values_.end()) return Variant();
    return Variant(it->second);
}

}  // namespace host
