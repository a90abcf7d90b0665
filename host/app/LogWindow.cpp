#include "host/app/LogWindow.h"

#include <QApplication>
#include <QWidget>

namespace host {

namespace {

QWidget* FindTopLevel(QLatin1String name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name) return w;
    return nullptr;
}

}  // namespace

QWidget* FindLogWindow() { return FindTopLevel(QLatin1String("frmComminfo")); }

QWidget* FindListWindow() { return FindTopLevel(QLatin1String("frmRecordList")); }

QWidget* FindControl(QWidget* window, const std::string& name) {
    if (!window) return nullptr;
    const QString wanted = QString::fromStdString(name);
    // findChildren also descends into child dialogs; window() sorts out their controls.
    for (QWidget* w : window->findChildren<QWidget*>(wanted))
        if (w->window() == window) return w;
    return nullptr;
}

}  // namespace host
