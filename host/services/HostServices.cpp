#include "host/services/HostServices.h"

namespace host {

HostServices::HostServices(const IniFile* ini, std::string languageDir)
    : translator(std::move(languageDir)), config(ini), sysIni(ini) {
    // Each object derives from exactly one service interface, so the module's
    // cast from IService* to that interface is exact.
    registry.Register(u"Internationalization", static_cast<ITranslator*>(&translator));
    registry.Register(u"Config", static_cast<IConfig*>(&config));
    registry.Register(u"ObjectPool", static_cast<IObjectPool*>(&pool));
    registry.Register(u"X7Comm", static_cast<IX7Comm*>(&channel));
    registry.Register(u"SysIniConfig", static_cast<ISysIniConfig*>(&sysIni));
}

}  // namespace host
