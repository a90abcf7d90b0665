// A log window wired to the reference unpackers, as Init leaves it, minus
// the host: capture on, auto-roll checked, window hidden.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "codec/PacketCodec.h"
#include "cominfo/TfrmComminfo.h"
#include "platform/MessageBox.h"

namespace bench {

struct FormOptions {
    bool headerUnpacker = true;
    bool bodyUnpackers = true;
    // The filter's "functions" value; empty leaves the filter without patterns.
    std::string filterPatterns;
};

class BenchForm {
public:
    explicit BenchForm(const FormOptions& options = {});
    ~BenchForm();
    BenchForm(const BenchForm&) = delete;
    BenchForm& operator=(const BenchForm&) = delete;

    TfrmComminfo& Form() { return *form_; }
    void Capture(const codec::Bytes& packet) {
        form_->AddPacket(packet.data(), static_cast<int32_t>(packet.size()));
    }
    // Shows the window and waits until it is exposed; false if it never is.
    bool Show();

private:
    std::unique_ptr<IX7CommDataUnpacker> header_;
    std::unique_ptr<IBizUnpacker> biz1_;
    std::unique_ptr<IBizUnpacker> biz2_;
    std::unique_ptr<TfrmComminfo> form_;
};

// Swallows message boxes and remembers the last one, for the save command.
class MessageCatcher final : public platform::MessageSink {
public:
    MessageCatcher() : previous_(platform::SetMessageSink(this)) {}
    ~MessageCatcher() override { platform::SetMessageSink(previous_); }
    MessageCatcher(const MessageCatcher&) = delete;
    MessageCatcher& operator=(const MessageCatcher&) = delete;

    void Show(QWidget*, const std::string& text, const std::string&, unsigned) override {
        last = text;
        ++count;
    }
    std::string last;
    int count = 0;

private:
    platform::MessageSink* previous_;
};

}  // namespace bench
