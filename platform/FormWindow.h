// A top-level window of the plug-in's own, read by assistive technology as
// a window: Qt reads one whose class is QWidget's own as a bare client
// area, which screen readers call a filler and do not announce as a window.
#pragma once

#include <QWidget>

#include "platform/AccessibleFactory.h"

namespace platform {

class FormWindow : public QWidget {
public:
    // A window (Qt::Window) parented to owner, which may be null.
    explicit FormWindow(QWidget* owner);

private:
    AccessibleFactoryUse accessible_;
};

}  // namespace platform
