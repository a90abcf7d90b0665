/*
 * Copies two INI values at construction, so the INI object is not needed afterwards; a missing key
 * reads as empty text.
 */
#include "host/services/SysIniConfigService.h"

#include "host/services/IniFile.h"

namespace host {

SysIniConfigService::SysIniConfigService(const IniFile* ini) {
    if (!ini) return;
    title_ = ini->Value("SysIniConfig", "BannerTitle").value_or("");
    subtitle_ = ini->Value("SysIniConfig", "BannerSubtitle").value_or("");
}

}  // namespace host
