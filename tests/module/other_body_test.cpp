// What Switchbtn shows once the header unpacker has moved off the record on
// display: after a second Init, a clear, or a capture with nothing kept.
// Never the other body of an unpacker handed back, nor of a cleared record.
#include <QTest>

#include "ModuleFixture.h"

namespace {

enum class Step { SecondInit, ClearThenCapture, NothingShownYet };

struct Sequence {
    const char* name;
    Step step;
    int32_t expectedFunction;  // the header on display after Switchbtn
    const char* expectedCell;  // grid cell (1, 1): the other body shown
    friend void PrintTo(const Sequence& s, std::ostream* os) { *os << s.name; }
};

class OtherBodyTest : public ModuleTest, public ::testing::WithParamInterface<Sequence> {
protected:
    std::vector<uint8_t> WithOther(int32_t functionNo, const std::string& value) {
        fake::ScriptedBody other;
        other.fields = {{"v"}};
        other.rows = {{Variant(value)}};
        fake::ScriptedPacket p;
        p.functionNo = functionNo;
        p.otherBody = script.AddBody('!', other);
        return script.AddPacket(p);
    }
};

TEST_P(OtherBodyTest, SwitchShowsOnlyWhatIsStillThere) {
    const Step step = GetParam().step;
    ASSERT_TRUE(module::Init(nullptr, &host, world));
    module::SetLogNum(true, 10);
    ASSERT_TRUE(module::ShowCommForm(world));
    auto& autoRoll = Get<QCheckBox>("atutoroll");
    autoRoll.setChecked(step != Step::NothingShownYet);
    host.comm.Deliver(WithOther(100, "first"));
    autoRoll.setChecked(false);
    switch (step) {
        case Step::SecondInit:
            ASSERT_TRUE(module::Init(nullptr, &host, world));
            break;
        case Step::ClearThenCapture:
            QTest::mouseClick(&Get<QPushButton>("clearbtn"), Qt::LeftButton);
            host.comm.Deliver(WithOther(200, "second"));
            break;
        case Step::NothingShownYet:
            break;
    }
    auto& switchButton = Get<QPushButton>("Switchbtn");
    ASSERT_TRUE(switchButton.isEnabled());
    QTest::mouseClick(&switchButton, Qt::LeftButton);
    EXPECT_EQ(Text("functionedt"), std::to_string(GetParam().expectedFunction));
    EXPECT_EQ(support::Grid(Form()).Cells(1, 1), GetParam().expectedCell);
    EXPECT_TRUE(world.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, OtherBodyTest,
    // After a second Init the kept copy is unpacked anew by the new unpacker;
    // otherwise the record the counter names is shown, header included.
    ::testing::Values(Sequence{"SecondInit", Step::SecondInit, 100, "first"},
                      Sequence{"ClearThenCapture", Step::ClearThenCapture, 200, "second"},
                      Sequence{"NothingShownYet", Step::NothingShownYet, 100, "first"}),
    [](const ::testing::TestParamInfo<Sequence>& c) { return std::string(c.param.name); });

}  // namespace
