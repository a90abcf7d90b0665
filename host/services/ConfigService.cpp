/*
 * Copies one INI section at construction, so lookups no longer need the INI object; names are
 * lower-cased to match the stored keys.
 */
#include "host/services/ConfigService.h"

#include "host/services/IniFile.h"
#include "logformat/AsciiCase.h"

namespace host {

ConfigService::ConfigService(const IniFile* ini) {
    if (ini) values_ = ini->Section("Config");
}

Variant ConfigService::ReadValue(std::string_view name) {
    const auto it = values_.find(logformat::AsciiLower(name));
    if (it == values_.end()) return Variant();
    return Variant(it->second);
}

}  // namespace host
