#include "host/app/HostWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <limits>

namespace host {

HostWindow::HostWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName("commlogHost");
    setWindowTitle("commlog-host");
    auto* central = new QWidget(this);
    auto* grid = new QGridLayout(central);

    showLog_ = new QPushButton("Show log", central);
    showLog_->setObjectName("showLog");
    capture_ = new QCheckBox("Capture", central);
    capture_->setObjectName("capture");
    capacity_ = new QSpinBox(central);
    capacity_->setObjectName("capacity");
    capacity_->setRange(1, std::numeric_limits<int>::max());
    capacity_->setKeyboardTracking(false);
    language_ = new QComboBox(central);
    language_->setObjectName("language");
    language_->addItem("中文", "zh");
    language_->addItem("English", "en");
    pause_ = new QPushButton("Pause feed", central);
    pause_->setObjectName("pauseFeed");
    pause_->setCheckable(true);
    status_ = new QLabel(central);
    status_->setObjectName("status");

    grid->addWidget(showLog_, 0, 0);
    grid->addWidget(capture_, 0, 1);
    grid->addWidget(new QLabel("Capacity", central), 0, 2);
    grid->addWidget(capacity_, 0, 3);
    grid->addWidget(pause_, 1, 0);
    grid->addWidget(new QLabel("Language", central), 1, 2);
    grid->addWidget(language_, 1, 3);
    grid->addWidget(status_, 2, 0, 1, 4);
    setCentralWidget(central);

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
    if (index >= 0) language_->setCurrentIndex(index);
}

void HostWindow::SetPaused(bool paused) {
    const QSignalBlocker block(pause_);
    pause_->setChecked(paused);
    pause_->setText(paused ? "Resume feed" : "Pause feed");
}

void HostWindow::SetStatus(const QString& text) {
    status_->setText(text);
}

void HostWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    emit closed();
}

}  // namespace host
