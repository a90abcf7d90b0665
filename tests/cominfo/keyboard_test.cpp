// The window without a mouse: the Tab chain, keys on the controls and in
// the grid.
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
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
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get())) << "the window was not activated in 5 s";
        ASSERT_TRUE(Button("Switchbtn").isEnabled());
    }
    std::string Focused() const {
        QWidget* w = QApplication::focusWidget();
        return w ? w->objectName().toStdString() : "(none)";
    }
    void Press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, mods);
    }
};

// Walks the ring once each way and compares the whole path. Eleven names need eleven presses,
// which gives twelve entries: mvbtn stands at both ends.
TEST_F(KeyboardTest, TabRunsThroughTheRegionsInTheFormsOrderAndLeavesTheGrid) {
    // The toolbar's right-hand panel first, then the rest of the toolbar,
    // the grid last; the panels in between hold nothing that takes focus.
    const std::vector<std::string> chain = {"mvbtn",     "savebtn",   "clearbtn",   "moveto",
                                            "Switchbtn", "headbtn",   "upbtn",      "downbtn",
                                            "lastbtn",   "atutoroll", "StringGrid1"};
    Button("mvbtn").setFocus(Qt::TabFocusReason);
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
        // Qt reports Shift+Tab as Key_Backtab with Shift held, not as Key_Tab.
        Press(Qt::Key_Backtab, Qt::ShiftModifier);
        backward.push_back(Focused());
    }
    // As mvbtn is at both ends, the reversed list still starts where the backward walk starts:
    // mvbtn, StringGrid1, atutoroll and so on, back to mvbtn.
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(backward, expected);
}

// The middle of each edge of the control, as the window draws it.
std::vector<QColor> EdgeColours(QWidget* window, QWidget* control) {
    // Grabs the window, not the control, so the pixels include whatever its parents and neighbours
    // draw there.
    const QImage image = window->grab().toImage();
    const QRect r(control->mapTo(window, QPoint(0, 0)), control->size());
    const QPoint centre = r.center();
    std::vector<QColor> out;
    // QRect's right() and bottom() are the last pixels inside, so the four points lie on the
    // control itself. They are multiplied by the device pixel ratio because the image is in
    // physical pixels.
    for (const QPoint& p : {QPoint(centre.x(), r.top()), QPoint(centre.x(), r.bottom()),
                            QPoint(r.left(), centre.y()), QPoint(r.right(), centre.y())})
        out.push_back(image.pixelColor(p * image.devicePixelRatio()));
    return out;
}

TEST_F(KeyboardTest, EveryControlThatTakesTheFocusShowsAFrame) {
    const QColor frame(255, 128, 0);
    // The grid is also last in the list, so it is tested both as the control that has lost the
    // focus and as the one that has it.
    QWidget* previous = &Grid();
    for (QWidget* control : std::initializer_list<QWidget*>{
             &Button("mvbtn"), &Button("savebtn"), &Button("clearbtn"), &JumpBox(), &Button("Switchbtn"),
             &Button("headbtn"), &Button("upbtn"), &Button("downbtn"), &Button("lastbtn"), &AutoRoll(),
             &Grid()}) {
        control->setFocus(Qt::TabFocusReason);
        const std::string name = control->objectName().toStdString();
        ASSERT_TRUE(control->hasFocus()) << name;
        for (const QColor& c : EdgeColours(form.get(), control)) EXPECT_EQ(c, frame) << name;
        for (const QColor& c : EdgeColours(form.get(), previous))
            EXPECT_NE(c, frame) << previous->objectName().toStdString() << " after the focus left it";
        previous = control;
    }
}

TEST_F(KeyboardTest, ReturnOrEnterInTheJumpBoxJumpsAsTheButtonDoes) {
    // With the packet from SetUp this makes five records, so "99" is clamped to index 4 and "x",
    // which is no number, goes to index 0. The position label counts from one: "2" gives index 1
    // and "2 / 5".
    for (int fn = 2; fn <= 5; ++fn) Capture(Packet(fn));
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* text;
        int32_t index;
    };
    for (const Case& c :
         {Case{Qt::Key_Return, Qt::NoModifier, "2", 1}, Case{Qt::Key_Enter, Qt::KeypadModifier, "4", 3},
          Case{Qt::Key_Return, Qt::NoModifier, "x", 0}, Case{Qt::Key_Enter, Qt::KeypadModifier, "99", 4}}) {
        JumpBox().setFocus();
        JumpBox().setText(c.text);
        Press(c.key, c.mods);
        EXPECT_EQ(form->CurIndex(), c.index) << c.text;
        EXPECT_EQ(Text("countpos"), std::to_string(c.index + 1) + " / 5") << c.text;
        EXPECT_EQ(Focused(), "moveto");
    }
}

TEST_F(KeyboardTest, SpaceWorksTheButtonsAndTheCheckBox) {
    for (int fn = 2; fn <= 5; ++fn) Capture(Packet(fn));
    struct Case {
        const char* button;
        int32_t index;
    };
    // Each case starts where the one before ended: first 0, down 1, last 4, up 3. Changing their
    // order changes the expected indexes.
    for (const Case& c : {Case{"headbtn", 0}, Case{"downbtn", 1}, Case{"lastbtn", 4}, Case{"upbtn", 3}}) {
        Button(c.button).setFocus(Qt::TabFocusReason);
        Press(Qt::Key_Space);
        EXPECT_EQ(form->CurIndex(), c.index) << c.button;
    }
    AutoRoll().setFocus(Qt::TabFocusReason);
    Press(Qt::Key_Space);
    // The box starts out checked, so the first Space clears it and the second sets it again.
    EXPECT_FALSE(AutoRoll().isChecked());
    Press(Qt::Key_Space);
    EXPECT_TRUE(AutoRoll().isChecked());
    Button("clearbtn").setFocus(Qt::TabFocusReason);
    Press(Qt::Key_Space);
    EXPECT_EQ(Text("countpos"), "0 / 0");
}

// Space on the switch button shows the other body and leaves the focus on
// the grid that shows it: disabled, the button would pass the focus on to
// headbtn, and the next Space would jump to the first record.
TEST_F(KeyboardTest, SpaceOnTheSwitchButtonLeavesTheFocusOnTheOtherBody) {
    Button("Switchbtn").setFocus(Qt::TabFocusReason);
    Press(Qt::Key_Space);
    EXPECT_FALSE(Button("Switchbtn").isEnabled());
    EXPECT_EQ(Cell(1, 0), "other");
    EXPECT_EQ(Focused(), "StringGrid1");
    Press(Qt::Key_Space);
    EXPECT_EQ(Cell(1, 0), "other") << "a second Space moved off the other body";
}

TEST_F(KeyboardTest, ArrowsAndShiftArrowsSelectRowsThatCtrlCCopies) {
    Grid().setFocus(Qt::TabFocusReason);
    // Grid row 0 is the fixed header, so Ctrl+Home lands on row 1. Down moves to row 2, and
    // Shift+Down extends the selection to rows 2 to 3.
    Press(Qt::Key_Home, Qt::ControlModifier);
    Press(Qt::Key_Down);
    Press(Qt::Key_Down, Qt::ShiftModifier);
    const platform::GridRect selection = Grid().Selection();
    EXPECT_EQ(selection.Top, 2);
    EXPECT_EQ(selection.Bottom, 3);
    QGuiApplication::clipboard()->clear();
    Press(Qt::Key_C, Qt::ControlModifier);
    // A copied row is the row number and then the fields, with a comma after each cell, the last
    // one too, and CR LF at the end.
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "2,b,2,\r\n3,c,3,\r\n");
    // Row 2 is the anchor: the first Shift+Up shrinks the selection from 2-3 to 2-2, the second
    // extends it upwards to 1-2.
    Press(Qt::Key_Up, Qt::ShiftModifier);
    Press(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(Grid().Selection().Top, 1);
    EXPECT_EQ(Grid().Selection().Bottom, 2);
}

}  // namespace
