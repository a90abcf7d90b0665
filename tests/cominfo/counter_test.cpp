#include "FormFixture.h"

namespace {

// Capture skips sizing countpos while the window is hidden; whatever it
// holds must fit its text once the window is on screen.
class CounterTest : public FormTest {
protected:
    bool FitsItsText() const { return form->countpos->size() == form->countpos->sizeHint(); }
};

TEST_F(CounterTest, TextWrittenWhileHiddenIsSizedWhenShown) {
    form->FCurIndex = 123455;
    for (int fn : {1, 2, 3}) Capture(Packet(fn));
    EXPECT_EQ(Text(form->countpos), "123456/3");
    Show();
    EXPECT_EQ(Text(form->countpos), "3 / 3");
    EXPECT_TRUE(FitsItsText());
}

TEST_F(CounterTest, ClearedWhileHiddenIsSizedWhenShownEmpty) {
    Show();
    form->atutoroll->setChecked(false);
    form->FCurIndex = 123455;
    Capture(Packet(1));
    ASSERT_TRUE(FitsItsText());
    form->hide();
    form->clearbtnClick();
    Show();
    EXPECT_EQ(Text(form->countpos), "0 / 0");
    EXPECT_TRUE(FitsItsText());
}

TEST_F(CounterTest, VisibleWindowSizesEachNewText) {
    Show();
    form->atutoroll->setChecked(false);
    form->FCurIndex = 99998;
    Capture(Packet(1));
    EXPECT_EQ(Text(form->countpos), "99999/1");
    EXPECT_TRUE(FitsItsText());
    form->FCurIndex = 0;
    Capture(Packet(2));
    EXPECT_EQ(Text(form->countpos), "1/2");
    EXPECT_TRUE(FitsItsText());
}

}  // namespace
