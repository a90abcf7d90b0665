// Message boxes with the flag values of the original platform.
#pragma once

#include <string>

class QWidget;

namespace platform {

enum MessageFlags : unsigned {
    kIconError = 0x10,
    kIconWarning = 0x30,
    kIconInformation = 0x40,
};

// Where message boxes go; the default shows a real QMessageBox.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void Show(QWidget* owner, const std::string& text, const std::string& caption,
                      unsigned flags) = 0;
};

// Shows a modal box with one OK button and the icon named by flags. The box
// runs an event loop of its own; when the owner is freed during it, the box
// closes with it and this returns. Callers must not touch the owner after
// this returns without checking it still exists.
void ShowMessage(QWidget* owner, const std::string& text, const std::string& caption, unsigned flags);

// Swaps the sink, for tests; null restores the real box. Answers the old one.
MessageSink* SetMessageSink(MessageSink* sink);

}  // namespace platform
