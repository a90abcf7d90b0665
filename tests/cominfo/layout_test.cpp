#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QStyleOptionButton>
#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "FormFixture.h"
#include "WindowMessage.h"
#include "host/services/Translator.h"

namespace {

using LayoutTest = FormTest;

// The caption table's keys, exactly as written and in its order.
const std::vector<std::string> kCaptionKeys = {
    "comminfo",  "record",       "PacketType", "FunctionNo", "Language",  "PacketMark",
    "Priority ", "HeaderLength", "SenderMark", "LivingTime", "BizLength", "Return",
    "First",     "Pre",          "Next",       "Last",       "AutoRoll",  "SwitchTo",
    "save",      "ClearRecords", "errno",      "ARGroup ",   "ARID",      "errinfo"};

TEST_F(LayoutTest, WindowProperties) {
    EXPECT_EQ(form->objectName(), "frmComminfo");
    // This is the title before the first showing. The caption pass that runs on showing replaces
    // it with a slightly different one, which CaptionPassOnShowAndOnLanguageChange checks.
    EXPECT_EQ(form->windowTitle().toStdString(), "通讯日志");
    EXPECT_EQ(form->size(), QSize(768, 424));
    const Qt::WindowFlags flags = form->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    // Qt's minimum size leaves out the window frame, which is counted here as 8 pixels wide and 34
    // high: 624 - 8 = 616 and 392 - 34 = 358.
    EXPECT_EQ(form->minimumSize(), QSize(616, 358));  // 624 x 392 with the frame
}

TEST_F(LayoutTest, ControlsCarryTheirFormNamesAndPlaces) {
    struct Place {
        const char* name;
        QRect geometry;
    };
    // A widget's geometry is relative to its direct parent, so these figures can be compared only
    // between controls on the same panel.
    for (const Place& p : {Place{"headbtn", {117, 5, 40, 25}}, Place{"lastbtn", {261, 5, 40, 25}},
                           Place{"atutoroll", {311, 10, 70, 15}}, Place{"moveto", {4, 7, 120, 20}},
                           Place{"Switchbtn", {241, 5, 48, 25}}, Place{"edterrinfo", {261, 118, 316, 13}}}) {
        auto* w = form->findChild<QWidget*>(p.name);
        // ASSERT rather than EXPECT, because the next line dereferences the pointer.
        ASSERT_NE(w, nullptr) << p.name;
        EXPECT_EQ(w->geometry(), p.geometry) << p.name;
    }
    // Every control an outside host may look up: one child of that name, of its type.
    struct Named {
        // The meta-object lets one loop test different widget types at run time. Its cast also
        // accepts subclasses, so a control may be of a class derived from the one listed.
        const QMetaObject& type;
        std::vector<const char*> names;
    };
    for (const Named& n : {
             Named{QWidget::staticMetaObject,
                   {"pnl1", "rzpnl1", "pnl2", "rzpnl6", "rzpnl2", "rzpnl3", "rzpnl4", "rzpnl5"}},
             Named{QLabel::staticMetaObject,
                   {"RzLabel6",   "RzLabel7", "lbl1",      "lbl2",           "lbl3",         "lbl4",
                    "lbl5",       "lbl6",     "lbl7",      "lbl8",           "lbl9",         "lbl10",
                    "lbl11",      "lblerrno", "lblarnm",   "lblarno",        "lbllberrinfo", "Label1",
                    "countpos",   "typeedt",  "pbsedt",    "senderedt",      "functionedt",  "proedt",
                    "livingedt",  "langedt",  "lengthedt", "retrun_codeedt", "ar_codeedt",   "edterrno",
                    "edterrinfo", "edtarnm",  "edtarno",   "lblsystemno"}},
             Named{QPushButton::staticMetaObject,
                   {"headbtn", "upbtn", "downbtn", "lastbtn", "mvbtn", "savebtn", "Switchbtn", "clearbtn"}},
             Named{QCheckBox::staticMetaObject, {"atutoroll"}},
             Named{QLineEdit::staticMetaObject, {"moveto"}},
             Named{QGroupBox::staticMetaObject, {"RzGroupBox1"}},
             Named{QTableView::staticMetaObject, {"StringGrid1"}},
         }) {
        for (const char* name : n.names) {
            // Searches the whole tree for QObjects of any type, so a second object with the same
            // name fails the test even if it is no widget.
            const QList<QObject*> found = form->findChildren<QObject*>(name);
            ASSERT_EQ(found.size(), 1) << name;
            EXPECT_NE(n.type.cast(found.front()), nullptr) << name << " is no " << n.type.className();
        }
    }
    EXPECT_EQ(Text("savebtn"), "保存");
    EXPECT_EQ(Button("savebtn").toolTip().toStdString(), "保存主包体数据");
    EXPECT_EQ(Grid().toolTip().toStdString(), "使用Ctrl+C 复制选择的数据");
    EXPECT_EQ(Grid().ColCount(), 10);
    // The fixed header row is included: eight rows leave seven for data.
    EXPECT_EQ(Grid().RowCount(), 8);
    EXPECT_EQ(Grid().FixedRows(), 1);
    EXPECT_EQ(Grid().DefaultRowHeight(), 20);
    // This only proves that the palette holds the colour. ColoursAreDrawnNotOnlySet checks that it
    // reaches the screen.
    EXPECT_EQ(Label("countpos").palette().color(QPalette::WindowText), QColor(255, 128, 0));
    EXPECT_EQ(Label("RzLabel7").palette().color(QPalette::WindowText), QColor(0, 128, 192));
}

// True when the widget, as drawn, has a pixel close to colour.
bool Draws(QWidget* widget, const QColor& colour) {
    const QImage image = widget->grab().toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Smoothed text blends into its background and may hold no pixel of the exact colour,
            // so each channel may be off by up to 39.
            if (std::abs(c.red() - colour.red()) < 40 && std::abs(c.green() - colour.green()) < 40 &&
                std::abs(c.blue() - colour.blue()) < 40)
                return true;
        }
    return false;
}

TEST_F(LayoutTest, ColoursAreDrawnNotOnlySet) {
    Show();
    EXPECT_TRUE(Draws(&Label("countpos"), QColor(255, 128, 0)));
    EXPECT_TRUE(Draws(&Label("RzLabel7"), QColor(0, 128, 192)));
    EXPECT_EQ(Get("rzpnl1").grab().toImage().pixelColor(2, 2), QColor(Qt::white));
}

TEST_F(LayoutTest, FirstShowingCentresOverTheOwnerButStaysOnScreen) {
    QWidget owner;
    owner.setGeometry(0, 0, 100, 100);
    owner.show();
    TfrmComminfo window(&owner, world);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window)) << "the owner was not exposed in 5 s";
    const QRect screen = window.screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(window.frameGeometry().topLeft())) << window.frameGeometry().x();

    owner.setGeometry(300, 200, 200, 100);
    TfrmComminfo centred(&owner, world);
    centred.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&centred)) << "the window was not exposed in 5 s";
    const QRect expected = QRect(QPoint(), centred.frameGeometry().size())
                               .translated(owner.frameGeometry().center() -
                                           QRect(QPoint(), centred.frameGeometry().size()).center());
    ASSERT_TRUE(screen.contains(expected)) << "the screen is too small for this case";
    EXPECT_EQ(centred.frameGeometry().topLeft(), expected.topLeft());
    const QPoint placed = centred.pos();
    centred.hide();
    centred.move(placed + QPoint(5, 5));
    centred.show();  // later showings keep the last position
    EXPECT_EQ(centred.pos(), placed + QPoint(5, 5));
}

TEST_F(LayoutTest, CaptionPassOnShowAndOnLanguageChange) {
    Show();
    EXPECT_EQ(form->windowTitle().toStdString(), "通信日志");
    EXPECT_EQ(Text("lbl7"), "通讯包长度:");
    EXPECT_EQ(Text("lbl10"), "业务包长度:");
    EXPECT_EQ(Text("headbtn"), "头");
    EXPECT_EQ(form->focusWidget(), &JumpBox());

    host.translator.translations["BizLength"] = "Body length:";
    host.translator.keysAsked.clear();
    platform::WindowMessage message(0x0412);
    QApplication::sendEvent(form.get(), &message);
    EXPECT_EQ(Text("lbl7"), "包头长度:");
    EXPECT_EQ(Text("lbl10"), "Body length::");  // a translated colon still gets one
    // The caption table's keys and nothing else.
    EXPECT_EQ(host.translator.keysAsked, kCaptionKeys);
    // Never translated.
    EXPECT_EQ(Text("Switchbtn"), "切换");
    EXPECT_EQ(Text("Label1"), "系统号:");
    EXPECT_EQ(Get<QGroupBox>("RzGroupBox1").title().toStdString(), "数据信息");
}

// A translator that knows the caption table's keys and raises for any
// other, as a host's may: the window never asks it one.
class StrictTranslator final : public ITranslator {
public:
    std::string Translate(std::string_view key, std::string_view defaultText) override {
        asked.emplace_back(key);
        if (std::find(kCaptionKeys.begin(), kCaptionKeys.end(), key) == kCaptionKeys.end())
            throw std::runtime_error("no text for " + std::string(key));
        return std::string(defaultText);
    }
    std::vector<std::string> asked;
};

class StrictCaptionTest : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        form->ReleaseUnpackers();
        form->BindObjectPool(&host.pool, &strict);
    }
    StrictTranslator strict;
};

TEST_F(StrictCaptionTest, AskedTheCaptionKeysAloneItRaisesNothing) {
    Show();
    EXPECT_EQ(strict.asked, kCaptionKeys);
    EXPECT_EQ(form->focusWidget(), &JumpBox()) << "the showing stopped before the focus step";
    strict.asked.clear();
    platform::WindowMessage message(platform::WindowMessage::kLanguageChanged);
    QApplication::sendEvent(form.get(), &message);
    EXPECT_EQ(strict.asked, kCaptionKeys);
    EXPECT_TRUE(world.messages.empty()) << world.messages.front().text;
}

TEST_F(LayoutTest, LanguageChangeOnHiddenWindowKeepsTheFocus) {
    platform::WindowMessage message(0x0412);
    QApplication::sendEvent(form.get(), &message);
    EXPECT_EQ(Text("lbl1"), "记录:");
    EXPECT_FALSE(form->isVisible());
    // QWidget::focusWidget() remembers the child chosen for the focus even while the window is
    // hidden, so this shows whether the message moved it.
    EXPECT_NE(form->focusWidget(), &JumpBox());
}

TEST_F(LayoutTest, SettingChangeIsAnsweredWithOneAndNothingElse) {
    Capture(Packet(5));
    Show();
    // Read after showing, so that unpacking done for the first display is not counted. An
    // unchanged number afterwards shows that the message unpacked no packet again.
    const int unpacks = script.unpacks;
    const std::string title = form->windowTitle().toStdString();
    platform::WindowMessage message(0x001A);
    EXPECT_TRUE(QApplication::sendEvent(form.get(), &message));
    EXPECT_EQ(message.Result, 1);
    EXPECT_EQ(script.unpacks, unpacks);
    EXPECT_EQ(form->windowTitle().toStdString(), title);
}

// The expected width is outerWidth / cols in whole pixels, but not under 80: 776 / 10 = 77 becomes
// 80, 1600 / 10 stays 160, and 776 / 3 is cut to 258.
struct WidthCase {
    int outerWidth;
    int cols;
    int expected;
};

class ColumnWidthTest : public FormTest, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(ColumnWidthTest, OuterWidthOverColumnsButAtLeastEighty) {
    Grid().SetColCount(GetParam().cols);
    // resize() takes the size without the frame, so the 8 pixels of frame width come off. For 624
    // this gives 616, just the minimum width.
    form->resize(GetParam().outerWidth - 8, form->height());
    // Qt holds back the resize event of a hidden window until it is shown, so the handler is
    // called directly. The column count has to be set before this.
    form->FormResize();
    EXPECT_EQ(Grid().DefaultColWidth(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Widths, ColumnWidthTest,
                         ::testing::Values(WidthCase{776, 10, 80}, WidthCase{624, 10, 80},
                                           WidthCase{1600, 10, 160}, WidthCase{776, 3, 258}));

// Paints one cell straight into an image, without showing the window. The image starts out green,
// so a spot that the form leaves unpainted shows up as a wrong colour.
QImage PaintCell(TfrmComminfo& form, const std::string& text, platform::CellState state, int width = 60) {
    support::Grid(form).SetCells(0, 1, text);
    QImage image(width, 20, QImage::Format_RGB32);
    image.fill(Qt::green);
    QPainter painter(&image);
    form.StringGrid1DrawCell(painter, 0, 1, QRect(0, 0, width, 20), state);
    return image;
}

TEST_F(LayoutTest, CellPaintingColoursAndClipping) {
    const QColor selected(49, 106, 197);
    // The first flag of the state wins over the third: with both set the cell has the selection
    // colour, with the third alone the button colour, and with neither the base colour.
    EXPECT_EQ(PaintCell(*form, "", {true, false, true}).pixelColor(30, 2), selected);
    EXPECT_EQ(PaintCell(*form, "", {true, false, false}).pixelColor(30, 2), selected);
    EXPECT_EQ(PaintCell(*form, "", {false, false, true}).pixelColor(30, 2),
              form->palette().color(QPalette::Button));
    EXPECT_EQ(PaintCell(*form, "", {false, false, false}).pixelColor(30, 2),
              Grid().palette().color(QPalette::Base));

    // Text wider than the cell stops 4 pixels before its right edge.
    const QImage wide = PaintCell(*form, std::string(40, 'W'), {}, 60);
    const QColor background = wide.pixelColor(0, 0);
    bool inkInside = false;
    for (int x = 4; x < 56; ++x)
        for (int y = 0; y < 20; ++y) inkInside |= wide.pixelColor(x, y) != background;
    EXPECT_TRUE(inkInside);
    for (int x = 56; x < 60; ++x)
        for (int y = 0; y < 20; ++y) ASSERT_EQ(wide.pixelColor(x, y), background) << x << "," << y;
}

// Every language the host ships, by code.
std::vector<std::string> ShippedLanguages() {
    // Called while gtest sets up the parameterised tests, before any test runs. A directory that
    // does not exist makes the iterator throw at that point.
    std::vector<std::string> codes;
    for (const auto& entry : std::filesystem::directory_iterator(LanguageDir()))
        if (entry.path().extension() == ".lang") codes.push_back(entry.path().stem().string());
    // Directory order is unspecified; sorting keeps the order of the tests the same from run to
    // run.
    std::sort(codes.begin(), codes.end());
    return codes;
}

class CaptionFitTest : public FormTest, public ::testing::WithParamInterface<std::string> {
protected:
    // Room a button's or check box's text must leave at each side: the focus
    // frame and the hot frame are drawn 2 pixels deep over the control's edge.
    static constexpr int kEdge = 2;

    // "lbl3: "Function:" needs 52 px, has 48" for every caption that does not fit.
    std::vector<std::string> Overflows() const {
        // Collects every misfit instead of stopping at the first, so one run lists all captions to
        // shorten in a language.
        std::vector<std::string> out;
        auto check = [&](QWidget* control, const QString& text, int needs, int has) {
            if (needs > has)
                out.push_back(control->objectName().toStdString() + ": \"" + text.toStdString() +
                              "\" needs " + std::to_string(needs) + " px, has " + std::to_string(has));
        };
        // Captions of a fixed size, and those that size themselves up to the
        // value label beside them.
        for (QLabel* label :
             {&Label("lbl1"), &Label("lbl2"), &Label("lbl3"), &Label("lbl4"), &Label("lbl5"), &Label("lbl6"),
              &Label("lbl7"), &Label("lbl8"), &Label("lbl9"), &Label("lbl10"), &Label("lbl11")}) {
            // The width must be fixed for the next check to mean anything: a label that grew with
            // its text would always fit.
            EXPECT_EQ(label->minimumWidth(), label->maximumWidth()) << label->objectName().toStdString();
            check(label, label->text(), label->fontMetrics().horizontalAdvance(label->text()),
                  label->contentsRect().width());
        }
        // These labels may run up to one pixel before their value. One at x 10 whose text is 50
        // wide ends at 60, so the value must start at 61 or further right. Both x positions must
        // be in the same parent.
        for (auto [label, value] : {std::pair{&Label("lblerrno"), &Label("edterrno")},
                                    std::pair{&Label("lblarnm"), &Label("edtarnm")},
                                    std::pair{&Label("lblarno"), &Label("edtarno")},
                                    std::pair{&Label("lbllberrinfo"), &Label("edterrinfo")}})
            check(label, label->text(), label->x() + label->fontMetrics().horizontalAdvance(label->text()),
                  value->x() - 1);
        // The frame depth and one more pixel come off at each side, 6 in all, so a button 40 wide
        // has 34 for its text.
        for (QPushButton* button :
             {&Button("headbtn"), &Button("upbtn"), &Button("downbtn"), &Button("lastbtn"), &Button("mvbtn"),
              &Button("savebtn"), &Button("Switchbtn"), &Button("clearbtn")})
            check(button, button->text(), button->fontMetrics().horizontalAdvance(button->text()),
                  button->width() - 2 * (kEdge + 1));
        QStyleOptionButton option;
        option.initFrom(&AutoRoll());
        // The style tells how much room is left beside the box itself. Below, the edge is taken
        // off only once, for the side away from the box.
        const QRect contents =
            AutoRoll().style()->subElementRect(QStyle::SE_CheckBoxContents, &option, &AutoRoll());
        check(&AutoRoll(), AutoRoll().text(), AutoRoll().fontMetrics().horizontalAdvance(AutoRoll().text()),
              contents.width() - kEdge - 1);
        return out;
    }
};

TEST_P(CaptionFitTest, EveryCaptionFitsItsControl) {
    // Reads the real language files instead of the fixture's fake translator, so the widths
    // measured are those of the shipped texts.
    host::Translator translator(LanguageDir().string());
    std::string error;
    ASSERT_TRUE(translator.Load(GetParam(), error)) << error;
    form->ReleaseUnpackers();
    // Has to come before Show(), since the first caption pass already takes its texts from the
    // translator bound here. The pool stays the fixture's own.
    form->BindObjectPool(&host.pool, &translator);
    Show();  // the caption pass as shown ...
    // Comparing with an empty list makes gtest print each caption that does not fit, with its
    // widths.
    EXPECT_EQ(Overflows(), std::vector<std::string>{});
    platform::WindowMessage message(platform::WindowMessage::kLanguageChanged);
    QApplication::sendEvent(form.get(), &message);  // ... and after a change of language
    EXPECT_EQ(Overflows(), std::vector<std::string>{});
}

// The language code becomes part of the test's name, and gtest accepts only letters, digits and
// underscores there. A file name with a hyphen would be refused.
INSTANTIATE_TEST_SUITE_P(ShippedLanguages, CaptionFitTest, ::testing::ValuesIn(ShippedLanguages()),
                         [](const auto& test) { return test.param; });

}  // namespace
