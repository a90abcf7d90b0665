// Records message boxes instead of showing them; installed for its lifetime.
#pragma once

#include <string>
#include <vector>

#include "platform/MessageBox.h"

namespace fake {

struct Message {
    std::string text;
    std::string caption;
    unsigned flags = 0;
};

class RecordingMessageSink final : public platform::MessageSink {
public:
    // Keeps what SetMessageSink returns and passes it back on destruction, so nested sinks must be
    // destroyed in the reverse order of their creation.
    RecordingMessageSink() : previous_(platform::SetMessageSink(this)) {}
    ~RecordingMessageSink() override { platform::SetMessageSink(previous_); }
    void Show(QWidget*, const std::string& text, const std::string& caption, unsigned flags) override {
        // Nothing blocks here, and the owner widget is not recorded.
        messages.push_back({text, caption, flags});
    }
    std::vector<Message> messages;

private:
    platform::MessageSink* previous_;
};

}  // namespace fake
