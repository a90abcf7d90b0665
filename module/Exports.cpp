// The four exported functions: C linkage, one-byte truth values. A host
// calls them with nothing but these arguments, so here, and only here, the
// module is given the real world (platform/OutsideWorld.h); everything below
// takes the world it is given, and tests give their own.
#include <cstdint>

#include "module/Module.h"

#define COMMLOG_EXPORT extern "C" __attribute__((visibility("default")))

COMMLOG_EXPORT uint8_t Init(QWidget* owner, IServiceRegistry* host) {
    return module::Init(owner, host, platform::RealWorld()) ? 1 : 0;
}

COMMLOG_EXPORT void Uninit() { module::Uninit(); }

COMMLOG_EXPORT uint8_t ShowCommForm() { return module::ShowCommForm(platform::RealWorld()) ? 1 : 0; }

COMMLOG_EXPORT void SetLogNum(uint8_t enabled, int32_t count) { module::SetLogNum(enabled != 0, count); }
