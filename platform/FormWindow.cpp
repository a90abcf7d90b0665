#include "platform/FormWindow.h"

#include <QAccessibleWidget>

namespace platform {

namespace {

QAccessibleInterface* MakeAccessible(const QString&, QObject* object) {
    auto* window = dynamic_cast<FormWindow*>(object);
    return window ? new QAccessibleWidget(window, QAccessible::Window) : nullptr;
}

}  // namespace

FormWindow::FormWindow(QWidget* owner) : QWidget(owner, Qt::Window), accessible_(MakeAccessible) {}

}  // namespace platform
