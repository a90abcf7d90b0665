// A bound on a nested event loop that a test expects something else to
// end (a dialog's exec(), a click that opens a box): past the bound, the
// test fails naming what did not happen, and every modal window is closed
// so that the loop returns and the test goes on to report.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>
#include <string>
#include <utility>

namespace support {

class ModalBound {
public:
    // expected: what should have ended the loop, as the failure says it.
    explicit ModalBound(std::string expected, int milliseconds = 10000)
        : expected_(std::move(expected)), milliseconds_(milliseconds) {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            ADD_FAILURE() << expected_ << ": a modal window was still open after " << milliseconds_ << " ms";
            CloseEveryModal();
        });
        timer_.start(milliseconds_);
    }
    ModalBound(const ModalBound&) = delete;
    ModalBound& operator=(const ModalBound&) = delete;

    static void CloseEveryModal() {
        for (int i = 0; i < 10; ++i) {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) return;
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        }
    }

private:
    std::string expected_;
    int milliseconds_;
    QTimer timer_;
};

}  // namespace support
