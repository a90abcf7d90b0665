// The window without a mouse: the Tab chain, keys on the controls and in
// the grid.
#include <QClipboard>
#include <QGuiApplication>
#include <algorithm>

#include "FormFixture.h"

namespace {

class KeyboardTest : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        // Three rows of two fields and an other body, so that the grid has
        // cells to move between and Switchbtn is enabled.
        fake::ScriptedBody body;
        body.fields = {{"name"}, {"qty"}};
        body.rows = {{Variant("a"), Variant(1)}, {Variant("b"), Variant(2)}, {Variant("c"), Variant(3)}};
        fake::ScriptedPacket p;
        p.functionNo = 7;
        p.body = script.AddBody('0', body);
        fake::ScriptedBody other;
        other.fields = {{"other"}};
        other.rows = {{Variant("o")}};
        p.otherBody = script.AddBody('0', other);
        Capture(Packet(p));
        Show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        ASSERT_TRUE(form->Switchbtn->isEnabled());
    }
    std::string Focused() const {
        QWidget* w = QApplication::focusWidget();
        return w ? w->objectName().toStdString() : "(none)";
    }
    void Press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, mods);
    }
};

TEST_F(KeyboardTest, TabRunsThroughTheRegionsInTheFormsOrderAndLeavesTheGrid) {
    // The toolbar's right-hand panel first, then the rest of the toolbar,
    // the grid last; the panels in between hold nothing that takes focus.
    const std::vector<std::string> chain = {"mvbtn",   "savebtn", "clearbtn", "moveto",    "Switchbtn",  "headbtn",
                                            "upbtn",   "downbtn", "lastbtn",  "atutoroll", "StringGrid1"};
    form->mvbtn->setFocus(Qt::TabFocusReason);
    std::vector<std::string> forward{Focused()};
    for (size_t i = 0; i < chain.size(); ++i) {
        Press(Qt::Key_Tab);
        forward.push_back(Focused());
    }
    std::vector<std::string> expected = chain;
    expected.push_back("mvbtn");  // Tab in the grid leaves it, round to the start
    EXPECT_EQ(forward, expected);

    std::vector<std::string> backward{Focused()};
    for (size_t i = 0; i < chain.size(); ++i) {
        Press(Qt::Key_Backtab, Qt::ShiftModifier);
        backward.push_back(Focused());
    }
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(backward, expected);
}

}  // namespace
