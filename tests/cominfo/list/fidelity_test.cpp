// With the record list never opened, the log window makes exactly the calls
// on the translator and the unpackers that it made before the list existed:
// the scenario's calls, argument by argument, against those recorded from
// the window as it was before (fidelity_calls.txt).
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "WindowMessage.h"
#include "cominfo/TfrmComminfo.h"
#include "support/CallRecorder.h"
#include "support/Controls.h"
#include "support/FakeHost.h"
#include "support/FakeWorld.h"
#include "support/ScriptableUnpackers.h"

namespace {

// Host, translator and unpacker recorders all write to the one calls list, so the order of calls
// between them is checked as well as their arguments. The test adds its step markers to the same
// list.
class Fidelity : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the form is given the pool, so every unpacker the form asks for comes
        // wrapped. Each recorder owns the scripted unpacker it forwards to.
        host.pool.factory = [this](std::string_view name) -> IPoolObject* {
            IPoolObject* made = script.Make(name);
            if (name == "TX7CommDataUnpacker")
                return new support::RecordingHeader(
                    std::unique_ptr<IX7CommDataUnpacker>(static_cast<IX7CommDataUnpacker*>(made)), calls);
            // The recorder's label is four characters of the name, from the second on. A name the
            // script makes nothing for gives null, unrecorded.
            if (made)
                return new support::RecordingBody(
                    std::unique_ptr<IBizUnpacker>(static_cast<IBizUnpacker*>(made)),
                    std::string(name.substr(1, 4)), calls);
            return nullptr;
        };
        form = std::make_unique<TfrmComminfo>(nullptr, world);
        form->BindObjectPool(&host.pool, &translator);
        form->SetLogEnabled(true);
        form->SetAutoRoll(true);
    }

    void Capture(const std::vector<uint8_t>& bytes) {
        form->AddPacket(bytes.data(), static_cast<int32_t>(bytes.size()));
    }
    // The packet mark follows from the function number: request and answer of function 100 both
    // carry 140, with the same sender mark.
    std::vector<uint8_t> Packet(int32_t fn, bool response, std::vector<uint8_t> body,
                                std::vector<uint8_t> other = {}) {
        fake::ScriptedPacket p;
        p.functionNo = fn;
        p.response = response;
        p.senderMark = 3;
        p.packetMark = 40 + fn;
        p.body = std::move(body);
        p.otherBody = std::move(other);
        return script.AddPacket(p);
    }
    std::vector<uint8_t> Body(uint8_t first, const char* name, Variant value) {
        fake::ScriptedBody body;
        body.fields = {{name, 'S', 0}, {"password", 'S', 0}};
        body.rows = {{value, Variant("secret")}};
        return script.AddBody(first, body);
    }
    void Click(const char* name) {
        QTest::mouseClick(&support::Control<QWidget>(*form, name), Qt::LeftButton);
    }

    // An unreadable file gives an empty list, not an error; the test checks for that before it
    // compares.
    std::vector<std::string> Expected() const {
        const char* root = std::getenv("COMMLOG_SOURCE_DIR");
        std::ifstream in(std::string(root ? root : ".") + "/tests/cominfo/list/fidelity_calls.txt");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    // Declared before the recorders that refer to it, so it is destroyed after them; form comes
    // last and goes first, while all it was bound to still exists.
    support::CallLog calls;
    fake::Host host;
    support::RecordingTranslator translator{host.translator, calls};
    fake::Script script;
    fake::World world;
    std::unique_ptr<TfrmComminfo> form;
};

// Capture hidden and shown, every way of showing, the other body, the
// language change, a trim and a clear.
TEST_F(Fidelity, CallsAreThoseOfTheWindowBeforeTheList) {
    const auto request = Packet(100, false, Body('A', "acct", Variant("1001")));
    const auto answer = Packet(100, true, Body('!', "qty", Variant(5)), Body('B', "extra", Variant("x")));
    const auto file = Packet(9999, false, {1, 2, 3});
    // Markers must match lines of the expected file too, so a difference can be traced to its
    // step.
    calls.push_back("-- capture, hidden");
    Capture(request);
    Capture(answer);
    Capture(file);
    calls.push_back("-- show");
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    calls.push_back("-- navigation");
    Click("headbtn");
    Click("downbtn");
    calls.push_back("-- switch");
    Click("Switchbtn");
    calls.push_back("-- capture, shown");
    Capture(request);
    calls.push_back("-- language change");
    // sendEvent returns only once the event is handled, so its calls land before the next marker.
    platform::WindowMessage message(0x0412);
    QApplication::sendEvent(form.get(), &message);
    calls.push_back("-- trim");
    // Four packets have been captured by now, so a limit of 2 forces a trim.
    form->SetMaxRecords(2);
    calls.push_back("-- clear");
    Click("clearbtn");
    // Recorded under the clear marker: the first capture into the emptied window.
    Capture(answer);
    const std::vector<std::string> expected = Expected();
    ASSERT_FALSE(expected.empty()) << "fidelity_calls.txt not found";
    EXPECT_EQ(calls, expected);
}

}  // namespace
