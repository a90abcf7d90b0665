// Window messages (a message id, two parameters and a result) as a Qt event,
// so a host can announce a language change (0x0412) or a settings change
// (0x001A) to its top-level windows. Header only; it needs Qt6::Core.
//
// Who sends it: the host, on the user-interface thread, after its translator
// answers in the new language (or after its settings changed). It sends the
// event synchronously to each top-level window, e.g.
//     for (QWidget* w : QApplication::topLevelWidgets()) {
//         platform::WindowMessage m(platform::WindowMessage::kLanguageChanged);
//         QCoreApplication::sendEvent(w, &m);
//     }
// What the plug-in answers: its log window rebuilds its captions through the
// translator on kLanguageChanged (Result stays 0) and sets Result to 1 on
// kSettingChange; other windows ignore the event. Result is read after
// sendEvent returns; a posted event (postEvent, heap-allocated, owned by Qt)
// reaches the window too, but its Result is lost. The event may be sent at
// any time between Init and Uninit, also while the log window is hidden.
//
// The namespace is part of the contract: hosts name platform::WindowMessage.
#pragma once

#include <QEvent>
#include <cstdint>

namespace platform {

class WindowMessage : public QEvent {
public:
    // One fixed event type, the same in every module of the process; a host
    // must not use it for events of its own.
    static constexpr QEvent::Type kType = static_cast<QEvent::Type>(QEvent::User + 0x412);

    static constexpr uint32_t kLanguageChanged = 0x0412;
    static constexpr uint32_t kSettingChange = 0x001A;

    WindowMessage(uint32_t message, intptr_t wParam = 0, intptr_t lParam = 0)
        : QEvent(kType), Msg(message), WParam(wParam), LParam(lParam) {}

    uint32_t Msg;         // message id, kLanguageChanged or kSettingChange
    intptr_t WParam;      // unused by the log window
    intptr_t LParam;      // unused by the log window
    intptr_t Result = 0;  // the handler's answer; 0 when nobody handled it
};

}  // namespace platform
