#include <algorithm>

#include "FormFixture.h"
#include "support/HeapUsage.h"

namespace {

fake::ScriptedBody Table(std::vector<fake::ScriptedField> fields, std::vector<std::vector<Variant>> rows) {
    fake::ScriptedBody body;
    body.fields = std::move(fields);
    body.rows = std::move(rows);
    return body;
}

class DisplayTest : public FormTest {
protected:
    // The first byte is what selects the body unpacker, so callers pass it apart from the table.
    // The script remembers the body and hands its table back when the bytes are opened.
    std::vector<uint8_t> BodyPacket(uint8_t first, const fake::ScriptedBody& body, int32_t fn = 1) {
        fake::ScriptedPacket p;
        p.functionNo = fn;
        p.body = script.AddBody(first, body);
        return Packet(p);
    }
    // Shows the only record, as a repaint does.
    void ShowOnly(const std::vector<uint8_t>& packet) {
        // Emptying first leaves one record, and since the index is clamped for showing, that
        // record is displayed whatever index an earlier step left.
        form->EmptyStore();
        Capture(packet);
        form->FormPaint();
    }
    std::vector<std::string> Row(int r) const {
        std::vector<std::string> out;
        for (int c = 0; c < Grid().ColCount(); ++c) out.push_back(Cell(c, r));
        return out;
    }
    // Row 0 is checked as well, so a grid that still shows column titles does not count as empty.
    bool GridEmpty() const {
        for (int r = 0; r < Grid().RowCount(); ++r)
            for (int c = 0; c < Grid().ColCount(); ++c)
                if (!Cell(c, r).empty()) return false;
        return true;
    }
};

TEST_F(DisplayTest, IndexIsClampedForShowingOnly) {
    for (int fn = 1; fn <= 5; ++fn) Capture(Packet(fn));
    // Five records are stored, so index 7 shows the fifth and -1 the first. CurIndex itself keeps
    // the 7, as the clamp is not written back.
    form->SetCurIndex(7);
    form->FormPaint();
    EXPECT_EQ(Text("functionedt"), "5");
    EXPECT_EQ(Text("countpos"), "5 / 5");
    EXPECT_EQ(form->CurIndex(), 7);
    form->SetCurIndex(-1);
    form->FormPaint();
    EXPECT_EQ(Text("functionedt"), "1");
    EXPECT_EQ(Text("countpos"), "1 / 5");
}

TEST_F(DisplayTest, FirstByteChoosesTheBodyUnpacker) {
    const fake::ScriptedBody body = Table({{"a"}}, {{Variant("x")}});
    // The tested bytes from 0x21 to 0x2F open with Biz2. Their neighbours 0x20 and 0x30 pin both
    // ends of the range, and 0xA1 shows that the high bit is not ignored.
    for (auto [first, kind] : std::vector<std::pair<uint8_t, std::string>>{{0x21, "Biz2"},
                                                                           {0x2F, "Biz2"},
                                                                           {0x28, "Biz2"},
                                                                           {0x20, "Biz1"},
                                                                           {0x30, "Biz1"},
                                                                           {0xA1, "Biz1"},
                                                                           {0x00, "Biz1"},
                                                                           {0xFF, "Biz1"}}) {
        // Cleared on each pass so the last entry comes from this display and not from the one
        // before.
        script.log.clear();
        ShowOnly(BodyPacket(first, body));
        EXPECT_EQ(script.log.back(), "Open:" + kind) << int(first);
        EXPECT_EQ(Cell(1, 1), "x");
    }
}

TEST_F(DisplayTest, MissingBodyUnpackerLeavesTheGridEmpty) {
    // Only the body unpacker is missing, so the header is still read and functionedt shows 77.
    RebindWithout("TBiz2Unpacker");
    ShowOnly(BodyPacket(0x21, Table({{"a"}}, {{Variant("x")}}), 77));
    EXPECT_EQ(Text("functionedt"), "77");
    EXPECT_TRUE(GridEmpty());
}

TEST_F(DisplayTest, BodyTableShape) {
    ShowOnly(BodyPacket(
        '0', Table({{"id", 'I'}, {"name"}, {"price", 'F'}}, {{Variant(1), Variant("abc"), Variant(2.5)},
                                                             {Variant(2), Variant("de"), Variant(0.25)}})));
    // Three fields and the "No." column make four columns. Two records need three grid rows with
    // the header, yet the grid has nine, and rows 3 to 8 stay blank.
    EXPECT_EQ(Grid().ColCount(), 4);
    EXPECT_EQ(Grid().RowCount(), 9);
    EXPECT_EQ(Grid().FixedRows(), 1);
    EXPECT_EQ(Row(0), (std::vector<std::string>{"No.", "id", "name", "price"}));
    EXPECT_EQ(Row(1), (std::vector<std::string>{"1", "1", "abc", "2.5"}));
    EXPECT_EQ(Row(2), (std::vector<std::string>{"2", "2", "de", "0.25"}));
    for (int r = 3; r < 9; ++r) EXPECT_EQ(Row(r), std::vector<std::string>(4)) << r;
}

TEST_F(DisplayTest, ManyRowsGetOneGridRowEach) {
    fake::ScriptedBody body = Table({{"n", 'I'}}, {});
    for (int i = 0; i < 500; ++i) body.rows.push_back({Variant(i)});
    ShowOnly(BodyPacket('0', body));
    EXPECT_EQ(Grid().RowCount(), 501);
    // Column 0 numbers the rows from 1 while the values start at 0, so grid row 500 is numbered
    // 500 and holds 499.
    EXPECT_EQ(Cell(0, 500), "500");
    EXPECT_EQ(Cell(1, 500), "499");
}

TEST_F(DisplayTest, ColumnWidthFollowsTheFieldCount) {
    std::vector<fake::ScriptedField> five(5, fake::ScriptedField{"f"});
    ShowOnly(BodyPacket('0', Table(five, {})));
    // Five fields make six columns, and 776 / 6 rounds down to 129, 776 being the full width seen
    // in FileDataShowsItsSize. Twelve fields make thirteen columns, which would get 59 each, but
    // the width is 80.
    EXPECT_EQ(Grid().DefaultColWidth(), 129);
    std::vector<fake::ScriptedField> twelve(12, fake::ScriptedField{"f"});
    ShowOnly(BodyPacket('0', Table(twelve, {})));
    EXPECT_EQ(Grid().DefaultColWidth(), 80);
}

TEST_F(DisplayTest, MaskedFieldNames) {
    struct Case {
        const char* name;
        char type;
        bool masked;
    };
    // The masked names end in password or pwd, in differing case. "password_x" only contains the
    // word and stays readable. Type 'R' shows its size instead of its value, even under a name
    // that would be masked.
    const Case cases[] = {{"Fund_Password", 'S', true},   {"FUNDPWD", 'S', true},
                          {"sCustPwd", 'S', true},        {"SCUSTPWD", 'S', true},
                          {"urgent_password", 'S', true}, {"password_x", 'S', false},
                          {"pass", 'S', false},           {"", 'S', false},
                          {"password", 'R', false}};
    std::vector<fake::ScriptedField> fields;
    std::vector<Variant> row;
    for (const Case& c : cases) {
        // Every field gets size 17, so a 17 in the grid can only come from the branch for type
        // 'R'.
        fields.push_back({c.name, c.type, 17});
        row.push_back(Variant("secret"));
    }
    ShowOnly(BodyPacket('0', Table(fields, {row})));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const std::string expected = c.type == 'R' ? "17" : c.masked ? "******" : "secret";
        // Cell columns are one ahead of the cases because of the "No." column. Masking touches the
        // value only, and the column title keeps the real name.
        EXPECT_EQ(Cell(static_cast<int>(i) + 1, 1), expected) << "'" << c.name << "'";
        EXPECT_EQ(Cell(static_cast<int>(i) + 1, 0), c.name);
    }
}

// The next record brings other columns of the same lengths in the same
// places: each column is looked up, and masked, by the name it has now.
TEST_F(DisplayTest, ColumnsAreLookedUpAndMaskedByTheNamesOfTheRecordShown) {
    const auto first =
        BodyPacket('0', Table({{"password", 'S'}, {"quantity", 'S'}}, {{Variant("one"), Variant("7")}}));
    const auto second =
        BodyPacket('0', Table({{"quantity", 'S'}, {"password", 'S'}}, {{Variant("8"), Variant("two")}}));
    for (const auto& [packet, expected] : {std::pair{first, std::vector<std::string>{"1", "******", "7"}},
                                           std::pair{second, std::vector<std::string>{"1", "8", "******"}},
                                           std::pair{first, std::vector<std::string>{"1", "******", "7"}}}) {
        ShowOnly(packet);
        EXPECT_EQ(Row(1), expected);
    }
}

TEST_F(DisplayTest, HeaderLabels) {
    fake::ScriptedPacket p;
    p.functionNo = -12;
    p.senderMark = 3;
    p.returnCode = -1;
    p.packetMark = 99;
    p.response = true;
    // Both byte values have the high bit set, so they tell unsigned from signed reading: 0xC8 must
    // show as 200, not -56, and 0xFF as 255, not -1.
    p.priority = 0xC8;
    p.language = 0xFF;
    p.livingTime = 30;
    p.errorNo = 7;
    p.errorInfo = "bad <b>thing</b>";
    p.systemNo = 2;
    p.headerLength = 64;
    p.bizLength = 1;  // and no body bytes: the header values stay
    ShowOnly(Packet(p));
    EXPECT_EQ(Text("typeedt"), "应答");
    EXPECT_EQ(Text("functionedt"), "-12");
    EXPECT_EQ(Text("senderedt"), "3");
    EXPECT_EQ(Text("retrun_codeedt"), "-1");
    EXPECT_EQ(Text("pbsedt"), "99");
    EXPECT_EQ(Text("proedt"), "200");
    EXPECT_EQ(Text("langedt"), "255");
    EXPECT_EQ(Text("livingedt"), "30");
    EXPECT_EQ(Text("edterrno"), "7");
    EXPECT_EQ(Text("edterrinfo"), "bad <b>thing</b>");
    // Plain text format keeps the tags in the message as typed characters. Otherwise the label
    // could take them for markup and hide them.
    EXPECT_EQ(Label("edterrinfo").textFormat(), Qt::PlainText);
    EXPECT_EQ(Text("lblsystemno"), "2");
    EXPECT_EQ(Text("lengthedt"), "64");
    EXPECT_EQ(Text("ar_codeedt"), "1");

    p.response = false;
    // Set after the first display, so the new word shows that the type text is translated again on
    // each display.
    host.translator.translations["Request"] = "Req";
    ShowOnly(Packet(p));
    EXPECT_EQ(Text("typeedt"), "Req");
}

TEST_F(DisplayTest, BodyReplacesLengthsAndErrorText) {
    fake::ScriptedBody body = Table({{"a"}}, {{Variant("x")}});
    body.errorInfo = Variant("from body");
    fake::ScriptedPacket p;
    p.headerLength = 10;
    p.errorInfo = "from header";
    p.body = script.AddBody('0', body);
    p.bizLength = 5;
    // Kept in a variable because lengthedt must show the size of the whole packet once there is a
    // body, in place of the header's 10.
    const std::vector<uint8_t> bytes = Packet(p);
    ShowOnly(bytes);
    EXPECT_EQ(Text("lengthedt"), std::to_string(bytes.size()));
    EXPECT_EQ(Text("edterrinfo"), "from body");
    EXPECT_EQ(Text("ar_codeedt"), "5");
}

TEST_F(DisplayTest, ArTextSplitsAtTheFirstHash) {
    struct Case {
        std::string ar, group, id;
    };
    // Without a hash the whole text is the id. The last two cases pass a length of 5 so the zero
    // byte is part of the string: each half ends at its zero, and the split comes first, or
    // "a\0b#9" would lose its 9.
    for (const Case& c : {Case{"grp#12", "grp", "12"}, Case{"a#b#c", "a", "b#c"}, Case{"#7", "", "7"},
                          Case{"abc", "", "abc"}, Case{"", "", ""}, Case{std::string("g#1\0x", 5), "g", "1"},
                          Case{std::string("a\0b#9", 5), "a", "9"}}) {
        fake::ScriptedPacket p;
        p.arInfo = c.ar;
        ShowOnly(Packet(p));
        EXPECT_EQ(Text("edtarnm"), c.group) << c.ar;
        EXPECT_EQ(Text("edtarno"), c.id) << c.ar;
    }
}

TEST_F(DisplayTest, FileDataShowsItsSize) {
    fake::ScriptedPacket p;
    p.functionNo = 9999;
    // A first byte of 0x30 would normally open with Biz1, so the absence of any "Open:" entry
    // below shows that function 9999 bypasses the body unpackers.
    p.body.assign(300, 0x30);
    ShowOnly(Packet(p));
    EXPECT_EQ(Grid().ColCount(), 2);
    EXPECT_EQ(Grid().RowCount(), 2);
    EXPECT_EQ(Cell(0, 0), "FileSize");
    EXPECT_EQ(Cell(0, 1), "300");
    EXPECT_EQ(Grid().DefaultColWidth(), 776);
    EXPECT_EQ(std::count_if(script.log.begin(), script.log.end(),
                            [](const std::string& call) { return call.rfind("Open:", 0) == 0; }),
              0);
}

TEST_F(DisplayTest, FailedUnpackShowsTheLabelsOnly) {
    fake::ScriptedPacket p;
    p.unpackOk = false;
    p.functionNo = 5;
    // The body is readable, so an empty grid means that it was not opened after the header failed.
    p.body = script.AddBody('0', Table({{"a"}}, {{Variant("x")}}));
    ShowOnly(Packet(p));
    EXPECT_EQ(Text("countpos"), "1 / 1");
    EXPECT_TRUE(GridEmpty());
}

TEST_F(DisplayTest, WithoutHeaderUnpackerOnlyTheCounterChanges) {
    // Shown while the header unpacker still exists. Its 5 must remain in functionedt later, when
    // record 6 is current but cannot be read.
    ShowOnly(Packet(5));
    RebindWithout("TX7CommDataUnpacker");
    Capture(Packet(6));
    form->SetCurIndex(1);
    form->FormPaint();
    EXPECT_EQ(Text("countpos"), "2 / 2");
    EXPECT_EQ(Text("functionedt"), "5");
}

TEST_F(DisplayTest, OtherBodyBehindTheSwitchButton) {
    fake::ScriptedPacket p;
    p.body = script.AddBody('0', Table({{"main"}}, {{Variant("m")}}));
    // The '!' is 0x21, so this body opens with the other unpacker than the main one, and the
    // switch has to choose again by first byte.
    p.otherBody = script.AddBody('!', Table({{"other"}, {"more"}}, {{Variant("o"), Variant("p")}}));
    const std::vector<uint8_t> withOther = Packet(p);
    ShowOnly(Packet(5));
    EXPECT_FALSE(Button("Switchbtn").isEnabled());
    ShowOnly(withOther);
    EXPECT_TRUE(Button("Switchbtn").isEnabled());
    form->SwitchbtnClick();
    EXPECT_FALSE(Button("Switchbtn").isEnabled());
    EXPECT_EQ(Row(0), (std::vector<std::string>{"No.", "other", "more"}));
    EXPECT_EQ(Cell(1, 1), "o");
    EXPECT_EQ(Text("ar_codeedt"), std::to_string(p.otherBody.size()));
    // A repaint goes back to the main body and enables the button again, so the switch lasts only
    // until the next display.
    form->FormPaint();
    EXPECT_TRUE(Button("Switchbtn").isEnabled());
    EXPECT_EQ(Cell(1, 0), "main");
}

TEST_F(DisplayTest, OtherBodyStaysTheShownRecordsAfterNewCaptures) {
    fake::ScriptedPacket p;
    p.functionNo = 11;
    p.otherBody = script.AddBody('0', Table({{"other"}}, {{Variant("mine")}}));
    // Auto roll is off and the window hidden, so the captures below do not display another record.
    AutoRoll().setChecked(false);
    ShowOnly(Packet(p));
    ASSERT_TRUE(Button("Switchbtn").isEnabled());
    form->SetMaxRecords(2);
    form->SetCurIndex(0);
    // With room for two, only 23 and 24 remain. The switch must work from what the display kept of
    // record 11, since its place in the store is gone.
    for (int fn = 20; fn < 25; ++fn) Capture(Packet(fn));  // evicts the shown record too
    form->SwitchbtnClick();
    EXPECT_EQ(Text("functionedt"), "11");
    EXPECT_EQ(Cell(1, 0), "other");
    EXPECT_EQ(Cell(1, 1), "mine");
}

TEST_F(DisplayTest, OtherBodyWithNoRowsLeavesTheGridEmpty) {
    fake::ScriptedPacket p;
    p.functionNo = 8;
    p.otherBody = script.AddBody('0', Table({{"other"}}, {}));
    ShowOnly(Packet(p));
    form->SwitchbtnClick();
    // No titles appear either: a body without rows leaves the header row blank too.
    EXPECT_TRUE(GridEmpty());
    EXPECT_EQ(Text("countpos"), "1 / 1");
    EXPECT_EQ(Text("functionedt"), "8");
}

TEST_F(DisplayTest, OtherBodyOfFileDataShowsTheMainBodySize) {
    fake::ScriptedPacket p;
    p.functionNo = 9999;
    p.body.assign(40, 1);
    p.otherBody = script.AddBody('0', Table({{"name"}}, {{Variant("file.txt")}}));
    ShowOnly(Packet(p));
    form->SwitchbtnClick();
    // The other body is opened, but the grid still reports the 40 bytes of the main body and none
    // of the other body's fields.
    EXPECT_EQ(script.log.back(), "Open:Biz1");
    EXPECT_EQ(Cell(0, 0), "FileSize");
    EXPECT_EQ(Cell(0, 1), "40");
}

TEST_F(DisplayTest, DroppedExceptions) {
    fake::ScriptedPacket throwing;
    throwing.functionNo = 3;
    // The failure happens while the other body is fetched during display. The labels stay filled
    // and the record just counts as having no other body.
    throwing.otherBodyThrows = true;
    ShowOnly(Packet(throwing));
    EXPECT_FALSE(Button("Switchbtn").isEnabled());
    EXPECT_EQ(Text("functionedt"), "3");

    fake::ScriptedBody failing = Table({{"a"}}, {{Variant("x")}});
    // Here the fetch works and the opening fails, inside the switch handler. That too is dropped
    // without a message, unlike the same failure in a main body in the next test.
    failing.throwOnOpen = true;
    fake::ScriptedPacket p;
    p.otherBody = script.AddBody('0', failing);
    ShowOnly(Packet(p));
    EXPECT_NO_THROW(form->SwitchbtnClick());
    EXPECT_TRUE(GridEmpty());
    EXPECT_TRUE(world.messages.empty());
}

TEST_F(DisplayTest, OtherExceptionsStopTheDisplayAndReachTheErrorBox) {
    fake::ScriptedBody failing =
        Table({{"a"}, {"b"}}, {{Variant("1"), Variant("2")}, {Variant("3"), Variant("4")}});
    // Rows count from 0, so the first row is written before the second one throws. The grid keeps
    // it: cell (1, 1) holds "1" and cell (1, 2) stays blank.
    failing.throwAtRow = 1;
    fake::ScriptedPacket p;
    p.functionNo = 4;
    p.body = script.AddBody('0', failing);
    Capture(Packet(p));
    Show();
    // Showing the window already paints the failing record, so messages from that are removed and
    // the one counted below comes from the click.
    world.messages.clear();
    Click("headbtn");
    ASSERT_EQ(world.messages.size(), 1u);
    EXPECT_EQ(world.messages[0].flags, platform::kIconError);
    EXPECT_EQ(world.messages[0].text, "field value failed");
    EXPECT_EQ(Text("functionedt"), "4");
    EXPECT_EQ(Cell(1, 1), "1");
    EXPECT_EQ(Cell(1, 2), "");

    failing.throwAtRow = -1;
    failing.throwOnOpen = true;
    p.body = script.AddBody('0', failing);
    p.functionNo = 6;
    Capture(Packet(p));
    // In a visible window with auto roll on, the capture displays the new record by itself, so its
    // messages are removed as well.
    world.messages.clear();
    Click("lastbtn");
    ASSERT_EQ(world.messages.size(), 1u);
    EXPECT_EQ(world.messages[0].text, "body open failed");
    EXPECT_EQ(Text("functionedt"), "6");
    EXPECT_TRUE(form->isVisible());
}

// A body unpacker may report any count; the largest ones used to wrap
// around in the column and row counts.
TEST_F(DisplayTest, CountsNoTableCanHoldAreAnErrorNotAWrap) {
    // An unset count leaves the table's own. INT32_MAX - 1 fields plus the "No." column is exactly
    // INT32_MAX, which still fits an int, so the limit on cells has to catch it and not only an
    // overflow check.
    const struct {
        std::optional<int32_t> fields, rows;
    } cases[] = {
        {INT32_MAX, std::nullopt},
        {std::nullopt, INT32_MAX},
        {INT32_MAX, INT32_MAX},
        {INT32_MAX - 1, 1},
    };
    Show();
    AutoRoll().setChecked(false);  // shown by the click alone
    for (const auto& c : cases) {
        fake::ScriptedBody body = Table({{"a"}}, {{Variant("1")}});
        body.reportedFields = c.fields;
        body.reportedRows = c.rows;
        world.messages.clear();
        // Leaves the new record as the only one, so headbtn is certain to show it.
        form->EmptyStore();
        Capture(BodyPacket('0', body, 7));
        Click("headbtn");  // through the handler's error guard, as an operator does
        ASSERT_EQ(world.messages.size(), 1u) << c.fields.value_or(-1) << " x " << c.rows.value_or(-1);
        EXPECT_EQ(world.messages[0].flags, platform::kIconError);
        EXPECT_NE(world.messages[0].text.find("too large to show"), std::string::npos)
            << world.messages[0].text;
        EXPECT_EQ(Text("functionedt"), "7");
        // Multiplied as size_t because the product of two int counts could itself overflow.
        EXPECT_LE(static_cast<size_t>(Grid().ColCount()) * static_cast<size_t>(Grid().RowCount()),
                  platform::StringGridModel::kMaxCells);
    }
    Capture(BodyPacket('0', Table({{"a"}}, {{Variant("1")}})));
    Click("lastbtn");
    // Still the one message from the last case: after the errors, an ordinary record displays
    // normally in the same grid.
    EXPECT_EQ(world.messages.size(), 1u);
    EXPECT_EQ(Row(1), (std::vector<std::string>{"1", "1"}));
}

TEST_F(DisplayTest, EmptyEntryIsShownWithoutReadingIt) {
    Capture(Packet(5));
    // Puts a 5 in functionedt first, so the blank expected later shows that an empty entry clears
    // the labels instead of leaving the old ones.
    form->FormPaint();
    form->SetRecordAllocator([](size_t) -> void* { return nullptr; });
    Capture(Packet(6));
    form->SetRecordAllocator(nullptr);
    form->SetCurIndex(1);
    form->FormPaint();
    EXPECT_EQ(Text("countpos"), "2 / 2");
    EXPECT_EQ(Text("functionedt"), "");
    EXPECT_FALSE(Button("Switchbtn").isEnabled());
    EXPECT_TRUE(GridEmpty());
}

TEST_F(DisplayTest, ResetDisplayBlanksEverything) {
    ShowOnly(BodyPacket('0', Table({{"a"}}, {{Variant("x")}}), 9));
    // A non-zero index, so the 0 expected after the reset is a real change.
    form->SetCurIndex(3);
    form->ResetDisplay();
    EXPECT_EQ(Text("countpos"), "0 / 0");
    EXPECT_EQ(form->CurIndex(), 0);
    for (QLabel* label : {&Label("typeedt"), &Label("pbsedt"), &Label("senderedt"), &Label("functionedt"),
                          &Label("proedt"), &Label("livingedt"), &Label("langedt"), &Label("lengthedt"),
                          &Label("retrun_codeedt"), &Label("ar_codeedt"), &Label("edterrno"),
                          &Label("edterrinfo"), &Label("edtarnm"), &Label("edtarno"), &Label("lblsystemno")})
        EXPECT_EQ(Text(label), "") << label->objectName().toStdString();
    EXPECT_TRUE(GridEmpty());
}

TEST_F(DisplayTest, HiddenWindowIsNotPainted) {
    Capture(Packet(1));
    // Taken after the capture, which may unpack the header for the filter, so only unpacking by
    // the click would change the count.
    const int unpacks = script.unpacks;
    form->headbtnClick();
    EXPECT_EQ(script.unpacks, unpacks);
    EXPECT_EQ(Text("functionedt"), "");
    Show();
    EXPECT_EQ(Text("functionedt"), "1");  // showing paints
}

// The window's resize repaints it: the file-size layout takes the new
// width, not the resize rule's half of it; a hidden window is not painted.
TEST_F(DisplayTest, ResizeOfTheShownWindowShowsTheRecordAgain) {
    fake::ScriptedPacket p;
    p.functionNo = 9999;
    p.body.assign(300, 0x30);
    Capture(Packet(p));
    // Read before the first resize, which happens while hidden and must not unpack anything.
    const int unpacks = script.unpacks;
    form->resize(form->width() + 120, form->height());
    EXPECT_EQ(script.unpacks, unpacks);
    Show();
    form->resize(form->width() + 120, form->height());
    const int frame = form->frameGeometry().width() - form->geometry().width();
    // The column takes the window width plus the frame, and 8 stands in where the platform reports
    // no frame width.
    EXPECT_EQ(Grid().DefaultColWidth(), form->width() + (frame > 0 ? frame : 8));
    EXPECT_EQ(Cell(0, 1), "300");
}

// The highest heap in use while the grid changes shape, sampled as the
// model's reset begins (old and new cells both held) and ends.
class HeapPeak {
public:
    explicit HeapPeak(QAbstractItemModel* model) {
        for (auto signal : {&QAbstractItemModel::modelAboutToBeReset, &QAbstractItemModel::modelReset})
            connections_.push_back(QObject::connect(model, signal, [this] { Sample(); }));
        // A first sample at construction, so Max has a real value even if the model is never
        // reset.
        Sample();
    }
    ~HeapPeak() {
        // The grid's model outlives this object and the lambdas hold this. Left connected, a later
        // reset would write into a destroyed object.
        for (const QMetaObject::Connection& c : connections_) QObject::disconnect(c);
    }
    size_t Max() const { return max_; }

private:
    void Sample() { max_ = std::max(max_, support::LiveHeapBytes()); }
    size_t max_ = 0;
    std::vector<QMetaObject::Connection> connections_;
};

// Tall then wide and wide then tall: the grid never holds one record's
// rows by the other's columns, whose cells would take hundreds of MB here.
TEST_F(DisplayTest, TableMemoryFollowsTheRecordShown) {
    auto body = [](int rows, int fields) {
        fake::ScriptedBody b;
        for (int f = 0; f < fields; ++f) b.fields.push_back({"f" + std::to_string(f)});
        b.rows.assign(static_cast<size_t>(rows),
                      std::vector<Variant>(static_cast<size_t>(fields), Variant("v")));
        return b;
    };
    // Both packets are built before measuring, so the script's own copies of the tables are not
    // counted as growth.
    const std::vector<uint8_t> tall = BodyPacket('0', body(5000, 1));
    const std::vector<uint8_t> wide = BodyPacket('0', body(1, 1000));
    constexpr size_t kBound = 8u << 20;  // both tables together take under 1 MB
    // Both orders are needed: setting rows before columns passes through the large shape in one
    // direction only. That shape would be 5001 by 1001, about 5 million cells, against 9009 and
    // 10002 for the two real grids.
    for (const auto& [first, second] : {std::pair{&tall, &wide}, std::pair{&wide, &tall}}) {
        ShowOnly(*first);
        // Measured with the first table on show, so the difference is what the change of shape
        // adds at its highest sampled point.
        const size_t before = support::LiveHeapBytes();
        HeapPeak peak(Grid().model());
        ShowOnly(*second);
        EXPECT_LT(peak.Max() - before, kBound) << (first == &tall ? "tall then wide" : "wide then tall");
        EXPECT_EQ(Grid().ColCount() * Grid().RowCount(), first == &tall ? 1001 * 9 : 2 * 5001);
    }
}

}  // namespace
