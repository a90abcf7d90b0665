// Module-level state behind the exports: the one window and the translator.
#pragma once

#include <QPointer>
#include <cstdint>
#include <string>

#include "X7SDK.h"
#include "cominfo/TfrmComminfo.h"
#include "i18n.h"

class QWidget;

namespace module {

// Null until Init creates the window; guarded, so a window freed with its
// owner is never used again.
extern QPointer<TfrmComminfo> frmComminfo;
extern ITranslator* GTranslator;

// The access switch that unlocks the log.
inline constexpr const char* kNetTapSwitch = "-NetTap";

// True when an argument of the process equals Switch, ignoring letter case.
bool HasCmdSwitch(const std::string& sw);

// The packet callback handed to the comm service.
void OnCommData(const void* data, int32_t length, int32_t tag);

bool Init(QWidget* owner, IServiceRegistry* host);
void Uninit();
bool ShowCommForm();
void SetLogNum(bool enabled, int32_t count);

}  // namespace module
