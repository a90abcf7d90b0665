/*
 * Drives the log window through its buttons, jump box and grid, and checks which record becomes
 * current, what is painted and what Ctrl+C puts on the clipboard. The current index counts from
 * zero while the jump box and the position label count from one. Captured packets go into the
 * store, and the tests call FormPaint() before they read what a new packet shows; the navigation
 * buttons refresh the display themselves. The copy tests build on the navigation fixture and add a
 * record with a password column.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>

#include "FormFixture.h"

namespace {

class NavigationTest : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        // With auto roll on, each packet captured while the window is visible would move the index
        // to the newest record. Off, only the test itself moves it.
        AutoRoll().setChecked(false);
        Show();
    }
    void Fill(int count) {
        // The function number equals the record's position counted from one, so the text of
        // functionedt tells which record is painted: index 2 shows "3".
        for (int fn = 1; fn <= count; ++fn) Capture(Packet(fn));
    }
    void JumpTo(const std::string& text) {
        JumpBox().setText(QString::fromStdString(text));
        Click("mvbtn");
    }
};

TEST_F(NavigationTest, EmptyStoreBounds) {
    struct Case {
        const char* button;
        int32_t expected;
    };
    // With no records, going first or up ends at 0, while down, last and jump end at -1, one below
    // the count of zero. The label reads "0 / 0" in both cases.
    for (const Case& c : {Case{"headbtn", 0}, Case{"upbtn", 0}, Case{"downbtn", -1}, Case{"lastbtn", -1},
                          Case{"mvbtn", -1}}) {
        // Undoes the -1 that an earlier case may have left, so each button starts from the same
        // index.
        form->SetCurIndex(0);
        Click(c.button);
        EXPECT_EQ(form->CurIndex(), c.expected) << c.button;
        EXPECT_EQ(Text("countpos"), "0 / 0");
    }
}

TEST_F(NavigationTest, PacketAfterAnEmptyStoreJump) {
    Click("lastbtn");
    ASSERT_EQ(form->CurIndex(), -1);
    Capture(Packet(42));
    // The new packet does not correct the index, yet painting already shows the first record. The
    // next click on down brings the index from -1 to 0.
    EXPECT_EQ(form->CurIndex(), -1);
    form->FormPaint();
    EXPECT_EQ(Text("functionedt"), "42");
    Click("downbtn");
    EXPECT_EQ(form->CurIndex(), 0);
    EXPECT_EQ(Text("functionedt"), "42");
}

TEST_F(NavigationTest, ButtonsMoveAndRepaintAtOnce) {
    // Filling leaves the index at 0. Of four records the last is index 3, where down has no
    // effect; up then gives index 2, shown as "3 / 4".
    Fill(4);
    Click("lastbtn");
    EXPECT_EQ(form->CurIndex(), 3);
    EXPECT_EQ(Text("functionedt"), "4");
    Click("downbtn");
    EXPECT_EQ(form->CurIndex(), 3);
    Click("upbtn");
    EXPECT_EQ(Text("functionedt"), "3");
    EXPECT_EQ(Text("countpos"), "3 / 4");
    Click("headbtn");
    EXPECT_EQ(form->CurIndex(), 0);
    Click("upbtn");
    EXPECT_EQ(form->CurIndex(), 0);
    EXPECT_EQ(Text("functionedt"), "1");
    form->SetCurIndex(9);  // up has no upper bound
    Click("upbtn");
    EXPECT_EQ(form->CurIndex(), 8);
}

TEST_F(NavigationTest, JumpTexts) {
    Fill(10);
    struct Case {
        std::string text;
        int32_t index;
    };
    // Numbers out of range go to the nearest end, and blanks around a number and a plus sign are
    // accepted. Text that is no decimal number goes to the first record, as does 99999999999,
    // which does not fit in 32 bits, while 2147483647 still fits and goes to the last.
    for (const Case& c :
         {Case{"3", 2}, Case{"0", 0}, Case{"-5", 0}, Case{"", 0}, Case{"abc", 0}, Case{"11", 9},
          Case{"2147483647", 9}, Case{"-2147483648", 0}, Case{"99999999999", 0}, Case{" 4 ", 3},
          Case{"+5", 4}, Case{"0x3", 0}, Case{"3a", 0}, Case{"1e2", 0}}) {
        // No case expects index 5, so a jump that did nothing would be noticed.
        form->SetCurIndex(5);
        JumpTo(c.text);
        EXPECT_EQ(form->CurIndex(), c.index) << "'" << c.text << "'";
        // The typed text stays as it was; it is not replaced by the position reached.
        EXPECT_EQ(JumpBox().text().toStdString(), c.text);
    }
    JumpTo("3");
    EXPECT_EQ(Text("functionedt"), "3");
}

TEST_F(NavigationTest, ClearEmptiesAndBlanks) {
    form->SetMaxRecords(7);
    Fill(3);
    Click("lastbtn");
    // Taken before clearing and compared afterwards: clearing must leave this button as it is,
    // whichever state that was.
    const bool switchState = Button("Switchbtn").isEnabled();
    Click("clearbtn");
    EXPECT_EQ(form->Records().Count(), 0);
    EXPECT_EQ(form->CurIndex(), 0);
    EXPECT_EQ(Text("countpos"), "0 / 0");
    EXPECT_EQ(Text("functionedt"), "");
    EXPECT_EQ(form->MaxRecords(), 7);
    EXPECT_TRUE(form->LogEnabled());
    EXPECT_EQ(Button("Switchbtn").isEnabled(), switchState);

    Click("clearbtn");  // on an empty store too
    EXPECT_EQ(Text("countpos"), "0 / 0");

    Capture(Packet(8));
    EXPECT_EQ(form->CurIndex(), 0);
    form->FormPaint();
    EXPECT_EQ(Text("countpos"), "1 / 1");
    EXPECT_EQ(Text("functionedt"), "8");
}

TEST_F(NavigationTest, AutoRollFollowsOnlyWhenVisible) {
    AutoRoll().setChecked(true);
    Fill(3);
    EXPECT_EQ(form->CurIndex(), 2);
    form->hide();
    Capture(Packet(4));
    // The fourth record is stored while the window is hidden, so the index stays at 2 although
    // auto roll is on.
    EXPECT_EQ(form->CurIndex(), 2);
}

class CopyTest : public NavigationTest {
protected:
    void SetUp() override {
        NavigationTest::SetUp();
        fake::ScriptedBody body;
        body.fields = {{"a"}, {"password"}};
        // One value contains a comma, to show that copying adds no quotes, and the second field is
        // one that the grid displays as stars.
        body.rows = {
            {Variant("1"), Variant("s1")}, {Variant("2,x"), Variant("s2")}, {Variant("3"), Variant("s3")}};
        fake::ScriptedPacket p;
        p.body = script.AddBody('0', body);
        Capture(Packet(p));
        form->FormPaint();
        // A known text, so that a key which copies nothing can be told from one that copies an
        // empty text.
        QGuiApplication::clipboard()->setText("untouched");
    }
    std::string Clipboard() const { return QGuiApplication::clipboard()->text().toStdString(); }
    void Press(Qt::KeyboardModifiers modifiers) { QTest::keyClick(&Grid(), Qt::Key_C, modifiers); }
};

TEST_F(CopyTest, CtrlCCopiesSelectedRowsAsDisplayed) {
    // The numbers are left, top, right and bottom, with the header as row 0. Only column 0 is
    // selected here, yet the copy holds the full rows.
    Grid().SetSelection({0, 1, 0, 2});
    Press(Qt::ControlModifier);
    EXPECT_EQ(Clipboard(), "1,1,******,\r\n2,2,x,******,\r\n");
}

TEST_F(CopyTest, OtherCombinationsLeaveTheClipboard) {
    Grid().SetSelection({0, 1, 0, 1});
    for (Qt::KeyboardModifiers m : {Qt::KeyboardModifiers(Qt::NoModifier),
                                    Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier),
                                    Qt::KeyboardModifiers(Qt::ControlModifier | Qt::AltModifier),
                                    Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
        Press(m);
        EXPECT_EQ(Clipboard(), "untouched") << int(m);
    }
    QTest::keyClick(&Grid(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Clipboard(), "untouched");
}

TEST_F(CopyTest, EmptySelectionCopiesEmptyText) {
    Grid().clearSelection();
    Press(Qt::ControlModifier);
    // Ctrl+C without a selection still writes to the clipboard: the earlier text is gone, not
    // kept.
    EXPECT_EQ(Clipboard(), "");
}

TEST_F(CopyTest, MouseSelectedRowsAreCopied) {
    QTableView* view = &Grid();
    // The model's rows leave out the header and count from zero, so model row 1 is the grid's row
    // 2. The two clicks therefore copy rows 2 and 3.
    const QRect first = view->visualRect(view->model()->index(1, 0));
    const QRect second = view->visualRect(view->model()->index(2, 1));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, first.center());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ShiftModifier, second.center());
    Press(Qt::ControlModifier);
    EXPECT_EQ(Clipboard(), "2,2,x,******,\r\n3,3,******,\r\n");
}

TEST_F(CopyTest, CopyFollowsTheColumnsAsDisplayed) {
    // The password column dragged to the left edge, the row number last.
    QHeaderView* header = Grid().horizontalHeader();
    // Both arguments are positions on screen. From number, a, password the first move gives
    // password, number, a, and the second gives password, a, number.
    header->moveSection(2, 0);
    header->moveSection(1, 2);
    Grid().SetSelection({0, 1, 0, 2});
    Press(Qt::ControlModifier);
    EXPECT_EQ(Clipboard(), "******,1,1,\r\n******,2,x,2,\r\n");
}

// A body of rows x fields whose cell (field f, row r) reads "r.f".
fake::ScriptedBody GridBody(int rows, int fields) {
    fake::ScriptedBody body;
    for (int f = 0; f < fields; ++f) body.fields.push_back({"f" + std::to_string(f)});
    // Rows count from one to match the grid's row number column, fields from zero, so row 2 of a
    // body with two fields is copied as "2,2.0,2.1,".
    for (int r = 1; r <= rows; ++r) {
        body.rows.emplace_back();
        for (int f = 0; f < fields; ++f)
            body.rows.back().emplace_back(std::to_string(r) + "." + std::to_string(f));
    }
    return body;
}

// The selection survives a record of another shape, clamped to its rows.
TEST_F(CopyTest, SelectionSurvivesANewRecord) {
    struct Case {
        int rowsBefore, fieldsBefore, top, bottom, rowsAfter, fieldsAfter;
        std::string copied;
    };
    // Rows 3 to 12 over ten new rows are cut to 3 to 10. Rows 20 to 25 over three new rows leave a
    // single blank row, whose two empty cells, number and field, each keep their comma. Rows 7 and
    // 8 lie past the first record's three rows and are filled only by the second.
    for (const Case& c : {
             Case{3, 2, 1, 2, 2, 3, "1,1.0,1.1,1.2,\r\n2,2.0,2.1,2.2,\r\n"},  // wider
             Case{3, 2, 7, 8, 30, 1, "7,7.0,\r\n8,8.0,\r\n"},                 // taller
             Case{30, 2, 20, 25, 3, 1, ",,\r\n"},                             // beyond the new rows
             Case{30, 1, 3, 12, 10, 1,
                  "3,3.0,\r\n4,4.0,\r\n5,5.0,\r\n6,6.0,\r\n7,7.0,\r\n8,8.0,\r\n"
                  "9,9.0,\r\n10,10.0,\r\n"},
         }) {
        // Auto roll is off, so the index would stay on an older record. Emptying the store makes
        // the packet captured next the one that is painted.
        form->EmptyStore();
        fake::ScriptedPacket before;
        before.body = script.AddBody('0', GridBody(c.rowsBefore, c.fieldsBefore));
        Capture(Packet(before));
        form->FormPaint();
        Grid().SetSelection({0, c.top, 0, c.bottom});
        form->EmptyStore();
        fake::ScriptedPacket after;
        after.body = script.AddBody('0', GridBody(c.rowsAfter, c.fieldsAfter));
        Capture(Packet(after));
        // Painting gives the grid its new shape. The selection was made on the old shape, before
        // this call, and has to come through it.
        form->FormPaint();
        Press(Qt::ControlModifier);
        EXPECT_EQ(Clipboard(), c.copied) << c.rowsBefore << "x" << c.fieldsBefore << " rows " << c.top << "-"
                                         << c.bottom << " then " << c.rowsAfter << "x" << c.fieldsAfter;
    }
}

}  // namespace
