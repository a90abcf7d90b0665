// Module-level state behind the exports: the one window and the translator.
#pragma once

#include <QPointer>
#include <cstdint>
#include <string>

#include "X7SDK.h"
#include "cominfo/TfrmComminfo.h"
#include "i18n.h"
#include "platform/OutsideWorld.h"

class QWidget;

namespace module {

// Null until Init creates the window; guarded, so a window freed with its
// owner is never used again.
extern QPointer<TfrmComminfo> frmComminfo;
extern ITranslator* GTranslator;

// The access switch that unlocks the log.
inline constexpr const char* kNetTapSwitch = "-NetTap";

// True when an argument of the process, as world tells them, equals sw,
// ignoring letter case.
bool HasCmdSwitch(const std::string& sw, platform::OutsideWorld& world);

// The packet callback handed to the comm service.
void OnCommData(const void* data, int32_t length, int32_t tag);

// The entry points behind the exports. The world reads the command line
// and shows the boxes; the window made by Init keeps Init's world for its
// life, so it must outlive the window (Exports.cpp gives the real one).
bool Init(QWidget* owner, IServiceRegistry* host, platform::OutsideWorld& world);
void Uninit();
bool ShowCommForm(platform::OutsideWorld& world);
void SetLogNum(bool enabled, int32_t count);

}  // namespace module
