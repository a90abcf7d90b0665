// The host's five services and the registry that names them.
#pragma once

#include <string>

#include "host/services/CommChannel.h"
#include "host/services/ConfigService.h"
#include "host/services/ObjectPoolService.h"
#include "host/services/ServiceRegistry.h"
#include "host/services/SysIniConfigService.h"
#include "host/services/Translator.h"

namespace host {

class IniFile;

struct HostServices {
    // ini may be null (no host INI file); languageDir holds the .lang files.
    HostServices(const IniFile* ini, std::string languageDir);
    HostServices(const HostServices&) = delete;
    HostServices& operator=(const HostServices&) = delete;

    Translator translator;
    ConfigService config;
    ObjectPoolService pool;
    CommChannel channel;
    SysIniConfigService sysIni;
    ServiceRegistry registry;
};

}  // namespace host
