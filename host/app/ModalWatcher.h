// Answers the modal windows that pop up while a script runs: message boxes
// are recorded and closed with OK; the save dialog gets the answer given by
// the last answer: action.
#pragma once

#include <QObject>
#include <QTimer>
#include <optional>
#include <string>
#include <vector>

class QFileDialog;
class QMessageBox;

namespace host {

struct RecordedMessage {
    std::string caption;
    std::string text;
    std::string icon;  // "information", "warning", "error", "question" or "none"
};

class ModalWatcher final : public QObject {
    Q_OBJECT

public:
    explicit ModalWatcher(QObject* parent = nullptr);

    // Polls for modal windows while active.
    void SetActive(bool active);
    // How the next save dialog is answered: a path to choose, or nullopt to
    // cancel it. Used once.
    void SetAnswer(std::optional<std::string> path);

    // Deals with the active modal window, if any.
    void Poll();

    const std::vector<RecordedMessage>& Messages() const { return messages_; }

private:
    void Record(QMessageBox& box);
    void Answer(QFileDialog& dialog);

    QTimer timer_;
    std::vector<RecordedMessage> messages_;
    bool hasAnswer_ = false;
    std::optional<std::string> answer_;
};

}  // namespace host
