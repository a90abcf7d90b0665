// The plug-in's exported functions, for hosts that load libcominfo.so with
// dlopen. Truth values are one byte; any non-zero byte means true.
#pragma once

#include <cstdint>

#include "X7SDK.h"

class QWidget;

extern "C" {
// Binds the services and creates the hidden log window. owner may be null.
using InitFn = uint8_t (*)(QWidget* owner, IServiceRegistry* host);
// Unregisters the callback, hands the unpackers back, frees the window.
using UninitFn = void (*)();
// Shows the log window; true when it is visible afterwards.
using ShowCommFormFn = uint8_t (*)();
// Capture on or off, and the record capacity (below 1 means 10).
using SetLogNumFn = void (*)(uint8_t enabled, int32_t count);
}
