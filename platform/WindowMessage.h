// Window messages (a message id, two parameters and a result) as a Qt event,
// so a host can announce a language change (0x0412) or a settings change
// (0x001A) to its top-level windows. Header only: hosts include it as is.
#pragma once

#include <QEvent>
#include <cstdint>

namespace platform {

class WindowMessage : public QEvent {
public:
    // One fixed event type, the same in every module of the process.
    static constexpr QEvent::Type kType = static_cast<QEvent::Type>(QEvent::User + 0x412);

    static constexpr uint32_t kLanguageChanged = 0x0412;
    static constexpr uint32_t kSettingChange = 0x001A;

    WindowMessage(uint32_t message, intptr_t wParam = 0, intptr_t lParam = 0)
        : QEvent(kType), Msg(message), WParam(wParam), LParam(lParam) {}

    uint32_t Msg;
    intptr_t WParam;
    intptr_t LParam;
    intptr_t Result = 0;
};

}  // namespace platform
