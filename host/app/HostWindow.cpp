/*
 * Builds the tool bar, the status label and the centre text, and turns changes to the controls
 * into the window's signals. State runs both ways: a user's change is emitted for others to act
 * on, while the setters write values back with the control's signals blocked, so a write cannot
 * return as a new request. The widgets belong to Qt's parent tree, which deletes them.
 */
#include "host/app/HostWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolBar>
#include <limits>

namespace host {

HostWindow::HostWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName("commlogHost");
    setWindowTitle("commlog-host");

    // Controls on a tool bar and the feed in the status bar: both stay
    // visible around the log window, which opens centred over this one.
    auto* tools = addToolBar("Host");
    tools->setObjectName("hostTools");
    tools->setMovable(false);
    showLog_ = new QPushButton("Show log", tools);
    showLog_->setObjectName("showLog");
    capture_ = new QCheckBox("Capture", tools);
    capture_->setObjectName("capture");
    capacity_ = new QSpinBox(tools);
    capacity_->setObjectName("capacity");
    // setValue clamps to this range as well, so SetCapacity(0) would show 1.
    capacity_->setRange(1, std::numeric_limits<int>::max());
    // Without this, typing 250 would emit capacityChosen for 2, 25 and 250.
    capacity_->setKeyboardTracking(false);
    capacity_->setPrefix("Capacity ");
    language_ = new QComboBox(tools);
    language_->setObjectName("language");
    // The item data is the code that languageChosen emits and SetLanguage looks up; the visible
    // label plays no part in either.
    language_->addItem("中文", "zh");
    language_->addItem("English", "en");
    pause_ = new QPushButton("Pause feed", tools);
    pause_->setObjectName("pauseFeed");
    pause_->setCheckable(true);
    for (QWidget* w : std::initializer_list<QWidget*>{showLog_, capture_, capacity_, language_, pause_}) {
        tools->addWidget(w);
        tools->addSeparator();
    }
    status_ = new QLabel(this);
    status_->setObjectName("status");
    statusBar()->addWidget(status_);

    auto* workspace =
        new QLabel("The client's workspace: packets pass through its channel to the log.", this);
    workspace->setAlignment(Qt::AlignCenter);
    workspace->setEnabled(false);
    setCentralWidget(workspace);
    resize(960, 680);

    connect(showLog_, &QPushButton::clicked, this, &HostWindow::showLogRequested);
    connect(capture_, &QCheckBox::toggled, this, &HostWindow::captureToggled);
    connect(capacity_, &QSpinBox::valueChanged, this, &HostWindow::capacityChosen);
    connect(language_, &QComboBox::currentIndexChanged, this,
            [this](int index) { emit languageChosen(language_->itemData(index).toString()); });
    connect(pause_, &QPushButton::toggled, this, [this](bool paused) {
        pause_->setText(paused ? "Resume feed" : "Pause feed");
        emit pauseToggled(paused);
    });
}

void HostWindow::CentreOnScreen() {
    // Leaves the window where it is when there is no screen. At 960 by 680 on an available area of
    // 1920 by 1040, the centres are (479, 339) and (959, 519), so it moves to (480, 180).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void HostWindow::SetCapture(bool on) {
    const QSignalBlocker block(capture_);
    capture_->setChecked(on);
}

void HostWindow::SetCapacity(int32_t count) {
    const QSignalBlocker block(capacity_);
    capacity_->setValue(count);
}

void HostWindow::SetLanguage(const QString& code) {
    const QSignalBlocker block(language_);
    const int index = language_->findData(code);
    // findData answers -1 for a code not in the list; the current choice then stays.
    if (index >= 0) language_->setCurrentIndex(index);
}

void HostWindow::SetPaused(bool paused) {
    const QSignalBlocker block(pause_);
    pause_->setChecked(paused);
    // The blocked toggled signal cannot reach the lambda that changes the caption, so it is set
    // here too.
    pause_->setText(paused ? "Resume feed" : "Pause feed");
}

void HostWindow::SetStatus(const QString& text) { status_->setText(text); }

void HostWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    emit closed();
}

}  // namespace host
