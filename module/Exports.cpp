// The four exported functions: C linkage, one-byte truth values.
#include <cstdint>

#include "module/Module.h"

#define COMMLOG_EXPORT extern "C" __attribute__((visibility("default")))

COMMLOG_EXPORT uint8_t Init(QWidget* owner, IServiceRegistry* host) {
    return module::Init(owner, host) ? 1 : 0;
}

COMMLOG_EXPORT void Uninit() { module::Uninit(); }

COMMLOG_EXPORT uint8_t ShowCommForm() { return module::ShowCommForm() ? 1 : 0; }

COMMLOG_EXPORT void SetLogNum(uint8_t enabled, int32_t count) { module::SetLogNum(enabled != 0, count); }
