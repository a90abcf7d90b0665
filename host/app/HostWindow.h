// The main window of commlog-host, standing in for the client: it shows the
// log, switches capture and capacity, the language, and pauses the feed.
#pragma once

#include <QMainWindow>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace host {

class HostWindow final : public QMainWindow {
    Q_OBJECT

public:
    explicit HostWindow(QWidget* parent = nullptr);

    // Reflect the host's state without emitting the signals below.
    void SetCapture(bool on);
    void SetCapacity(int32_t count);
    void SetLanguage(const QString& code);
    void SetPaused(bool paused);
    void SetStatus(const QString& text);
    void CentreOnScreen();

signals:
    void showLogRequested();
    void captureToggled(bool on);
    void capacityChosen(int count);
    void languageChosen(const QString& code);
    void pauseToggled(bool paused);
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QPushButton* showLog_ = nullptr;
    QCheckBox* capture_ = nullptr;
    QSpinBox* capacity_ = nullptr;
    QComboBox* language_ = nullptr;
    QPushButton* pause_ = nullptr;
    QLabel* status_ = nullptr;
};

}  // namespace host
