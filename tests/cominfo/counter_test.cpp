#include "FormFixture.h"

namespace {

// Capture skips sizing countpos while the window is hidden; whatever it
// holds must fit its text once the window is on screen.
class CounterTest : public FormTest {
protected:
    bool FitsItsText() const { return Label("countpos").size() == Label("countpos").sizeHint(); }
};

TEST_F(CounterTest, TextWrittenWhileHiddenIsSizedWhenShown) {
    form->SetCurIndex(123455);
    for (int fn : {1, 2, 3}) Capture(Packet(fn));
    EXPECT_EQ(Text("countpos"), "123456/3");
    Show();
    EXPECT_EQ(Text("countpos"), "3 / 3");
    EXPECT_TRUE(FitsItsText());
}

TEST_F(CounterTest, ClearedWhileHiddenIsSizedWhenShownEmpty) {
    Show();
    AutoRoll().setChecked(false);
    form->SetCurIndex(123455);
    Capture(Packet(1));
    ASSERT_TRUE(FitsItsText());
    form->hide();
    form->clearbtnClick();
    Show();
    EXPECT_EQ(Text("countpos"), "0 / 0");
    EXPECT_TRUE(FitsItsText());
}

TEST_F(CounterTest, VisibleWindowSizesEachNewText) {
    Show();
    AutoRoll().setChecked(false);
    form->SetCurIndex(99998);
    Capture(Packet(1));
    EXPECT_EQ(Text("countpos"), "99999/1");
    EXPECT_TRUE(FitsItsText());
    form->SetCurIndex(0);
    Capture(Packet(2));
    EXPECT_EQ(Text("countpos"), "1/2");
    EXPECT_TRUE(FitsItsText());
}

}  // namespace
