// A frame drawn over whichever control of one window holds the keyboard
// focus, so that buttons, check boxes, edit boxes and the grid all show it
// the same way, whatever their style draws (or does not draw) itself.
#pragma once

#include <QColor>
#include <QFocusFrame>
#include <QPointer>

namespace platform {

// A QFocusFrame, so that assistive technology does not list it as a
// control, but drawn on the control's own edge rather than around it: the
// controls of a form sit close together and at the window's edges.
class FocusFrame final : public QFocusFrame {
public:
    FocusFrame(QWidget* window, const QColor& colour, int lineWidth);

    // The control the frame is on, or null.
    QWidget* Target() const { return target_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Follow(QWidget* focused);

    QWidget* window_;
    QColor colour_;
    int lineWidth_;
    QPointer<QWidget> target_;
};

}  // namespace platform
