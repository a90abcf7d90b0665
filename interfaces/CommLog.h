// The plug-in's exported functions, for hosts that load libcominfo.so with
// dlopen (RTLD_NOW | RTLD_LOCAL) and look each one up with dlsym by its
// name: "Init", "Uninit", "ShowCommForm", "SetLogNum". They have C linkage
// and are the only symbols the library exports; a library that lacks one is
// not this plug-in. Truth values are one byte; any non-zero byte means true,
// and the plug-in answers 1 or 0.
//
// Load sequence: Init once the host's QApplication exists, then SetLogNum
// (capture is off until it says otherwise) and ShowCommForm as often as the
// host likes, Uninit last, before dlclose. After Uninit a new Init binds
// anew. All four, and the packet callback, run on the user-interface thread.
//
// The log is locked unless the host process was started with the argument
// "-NetTap" (a whole argument, any letter case). The plug-in reads the
// process's command line (/proc/self/cmdline) at each call, not the argv a
// host hands to QApplication, so the switch must be on the command line that
// started the host.
#pragma once

#include <cstdint>

#include "X7SDK.h"

class QWidget;

extern "C" {
// Init(owner, host): binds the host's services and creates the hidden log
// window. owner is the host's QWidget or null; the log window becomes a
// top-level window parented to it and is destroyed with it (letting go of
// the channel and the unpackers then), so keep the owner until Uninit or
// expect the log to end with it. host is the service registry (X7SDK.h),
// held only during the call.
// Answers true when the window exists and the services are bound. False
// when host is null or the switch is absent; then nothing was created or
// registered, although the translator was looked up and kept. A second Init
// keeps the window and its records, hands the earlier unpackers back, and
// binds the services again. An exception from a host operation passes on.
using InitFn = uint8_t (*)(QWidget* owner, IServiceRegistry* host);
// Uninit(): unregisters the packet callback, hands the unpackers back to the
// pool and frees the window with every record. Does nothing before Init, or
// when called twice. The translator stays referenced until dlclose.
using UninitFn = void (*)();
// ShowCommForm(): with the switch, shows the window (modeless) and brings it
// to the front; answers true when it is visible afterwards, false when there
// is no window (before Init or after Uninit). Without the switch, shows a
// modal warning box with one OK button and answers false once the user has
// closed it: the call blocks until then.
using ShowCommFormFn = uint8_t (*)();
// SetLogNum(enabled, count): capture on or off, and the record capacity.
// A count below 1 sets the capacity to 10 and changes nothing else. Any
// other count becomes the capacity at once: the oldest count records are
// kept, newer ones dropped. Once the log is full, each new packet evicts
// the oldest record. Does nothing, and is not remembered, without a window.
using SetLogNumFn = void (*)(uint8_t enabled, int32_t count);
}
