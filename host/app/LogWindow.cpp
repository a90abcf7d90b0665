/*
 * Looks widgets up by object name afresh on each call, keeping no pointers.
 */
#include "host/app/LogWindow.h"

#include <QApplication>
#include <QWidget>

namespace host {

QWidget* FindLogWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmComminfo")) return w;
    return nullptr;
}

QWidget* FindControl(QWidget* window, const std::string& name) {
    if (!window) return nullptr;
    const QString wanted = QString::fromStdString(name);
    // findChildren also descends into child dialogs; window() sorts out their controls.
    for (QWidget* w : window->findChildren<QWidget*>(wanted))
        if (w->window() == window) return w;
    return nullptr;
}

}  // namespace host
