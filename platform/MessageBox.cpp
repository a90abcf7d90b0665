#include "platform/MessageBox.h"

#include <QMessageBox>
#include <QPointer>

#include "platform/Text.h"

namespace platform {

namespace {

QMessageBox::Icon IconOf(unsigned flags) {
    switch (flags & 0xF0) {
        case kIconError:
            return QMessageBox::Critical;
        case kIconWarning:
            return QMessageBox::Warning;
        case kIconInformation:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

}  // namespace

void ShowQtMessageBox(QWidget* owner, const std::string& text, const std::string& caption, unsigned flags) {
    // On the heap and watched: the box runs its own event loop, in which
    // the host may free the owner, and the box with it.
    const QPointer<QMessageBox> box =
        new QMessageBox(IconOf(flags), ToQ(caption), ToQ(text), QMessageBox::Ok, owner);
    box->setObjectName("commlogMessageBox");
    box->exec();
    delete box.data();
}

}  // namespace platform
