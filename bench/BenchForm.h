// A log window wired to the reference unpackers, as Init leaves it, minus
// the host: capture on, auto-roll checked, window hidden.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "codec/PacketCodec.h"
#include "cominfo/TfrmComminfo.h"
#include "platform/OutsideWorld.h"
#include "support/LendingPool.h"

namespace bench {

struct FormOptions {
    bool headerUnpacker = true;
    bool bodyUnpackers = true;
    // The filter's "functions" value; empty leaves the filter without patterns.
    std::string filterPatterns;
};

// The window's world: message boxes are swallowed and the last one
// remembered, for the save command; the save dialog and the command line are
// the real ones.
class MessageCatcher final : public platform::OutsideWorld {
public:
    void ShowMessage(QWidget*, const std::string& text, const std::string&, unsigned) override {
        last = text;
        ++count;
    }
    std::unique_ptr<platform::SaveDialog> MakeSaveDialog(QWidget* parent, const std::string& qtFilter,
                                                         const std::string& defaultSuffix) override {
        return platform::RealWorld().MakeSaveDialog(parent, qtFilter, defaultSuffix);
    }
    std::vector<std::string> CommandLineArguments() override {
        return platform::RealWorld().CommandLineArguments();
    }
    std::string last;
    int count = 0;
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
    void Capture(const uint8_t* packet, size_t size) { form_->AddPacket(packet, static_cast<int32_t>(size)); }
    // Shows the window and waits until it is exposed; false if it never is.
    bool Show();
    // The boxes the window showed.
    MessageCatcher& Messages() { return messages_; }

private:
    MessageCatcher messages_;
    std::unique_ptr<IX7CommDataUnpacker> header_;
    std::unique_ptr<IBizUnpacker> biz1_;
    std::unique_ptr<IBizUnpacker> biz2_;
    std::unique_ptr<support::LendingPool> pool_;
    std::unique_ptr<TfrmComminfo> form_;
};

}  // namespace bench
