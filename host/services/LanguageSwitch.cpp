/*
 * Loads a language into the translator and only then sends the change message to the top-level
 * windows, so a handler that asks for texts gets the new ones; a failed load sends nothing.
 */
#include "host/services/LanguageSwitch.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <vector>

#include "WindowMessage.h"
#include "host/services/Translator.h"

namespace host {

void BroadcastLanguageChanged() {
    // A handler may close or delete windows, so hold them weakly.
    std::vector<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets()) windows.emplace_back(w);
    for (const QPointer<QWidget>& w : windows) {
        // Null once an earlier handler has deleted this window.
        if (!w) continue;
        platform::WindowMessage message(platform::WindowMessage::kLanguageChanged);
        QCoreApplication::sendEvent(w.data(), &message);
    }
}

bool SwitchLanguage(Translator& translator, const std::string& code, std::string& error) {
    if (!translator.Load(code, error)) return false;
    BroadcastLanguageChanged();
    return true;
}

}  // namespace host
