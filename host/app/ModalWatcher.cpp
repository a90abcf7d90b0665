/*
 * Polls Qt's active modal widget from a timer and handles it by type: message boxes are recorded
 * and confirmed, the dialog named SaveDialog1 takes the stored answer, and other windows are
 * dismissed with a note on stderr. This works while the code that opened the window is blocked,
 * because the modal event loop still delivers timeouts. SetAnswer has to come before its dialog.
 */
#include "host/app/ModalWatcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <cstdio>

namespace host {

namespace {

constexpr int kPollMs = 20;

const char* IconName(QMessageBox::Icon icon) {
    switch (icon) {
        case QMessageBox::Information:
            return "information";
        case QMessageBox::Warning:
            return "warning";
        case QMessageBox::Critical:
            return "error";
        case QMessageBox::Question:
            return "question";
        case QMessageBox::NoIcon:
            break;
    }
    return "none";
}

void Say(const std::string& text) { std::fprintf(stderr, "commlog-host: %s\n", text.c_str()); }

}  // namespace

ModalWatcher::ModalWatcher(QObject* parent) : QObject(parent) {
    timer_.setInterval(kPollMs);
    connect(&timer_, &QTimer::timeout, this, &ModalWatcher::Poll);
}

void ModalWatcher::SetActive(bool active) {
    if (active)
        timer_.start();
    else
        timer_.stop();
}

void ModalWatcher::SetAnswer(std::optional<std::string> path) {
    hasAnswer_ = true;
    answer_ = std::move(path);
}

void ModalWatcher::Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        Record(*box);
        return;
    }
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    if (dialog && dialog->objectName() == QLatin1String("SaveDialog1")) {
        Answer(*dialog);
        return;
    }
    Say("closing an unexpected modal window \"" + modal->objectName().toStdString() + "\" (" +
        modal->windowTitle().toStdString() + ")");
    if (auto* other = qobject_cast<QDialog*>(modal))
        other->reject();
    else
        modal->close();
}

void ModalWatcher::Record(QMessageBox& box) {
    messages_.push_back({box.windowTitle().toStdString(), box.text().toStdString(), IconName(box.icon())});
    // A click also runs the button's own handlers; a box without an OK button is ended with the
    // same result code.
    if (QAbstractButton* ok = box.button(QMessageBox::Ok))
        ok->click();
    else
        box.done(QMessageBox::Ok);
}

void ModalWatcher::Answer(QFileDialog& dialog) {
    if (!hasAnswer_) {
        Say("a save dialog came without an answer:PATH or answer:cancel before it; cancelled");
        dialog.reject();
        return;
    }
    // Spent before the dialog is touched, so a cancelled or failed save does not leave the answer
    // for the next dialog.
    hasAnswer_ = false;
    const std::optional<std::string> answer = std::move(answer_);
    answer_.reset();
    if (!answer) {
        dialog.reject();
        return;
    }
    // A relative path is resolved against the process's current directory, not the directory the
    // dialog happens to show.
    const QString path = QFileInfo(QString::fromStdString(*answer)).absoluteFilePath();
    // selectFile leaves the name box alone while it has the focus.
    if (QWidget* focus = dialog.focusWidget()) focus->clearFocus();
    dialog.selectFile(path);
    static_cast<QDialog&>(dialog).accept();  // public there, and it dispatches to the file dialog
    // accept leaves the dialog open when it refuses the choice; cancelling here lets the message
    // name the path.
    if (dialog.isVisible()) {
        Say("the save dialog did not take " + path.toStdString() + "; cancelled");
        dialog.reject();
    }
}

}  // namespace host
