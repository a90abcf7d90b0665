#include <QAccessible>

#include "FormFixture.h"
#include "platform/CounterLabel.h"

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

// Assistive technology reads the counter's text as its name whenever it
// asks, hidden or shown, though the counter tells of a new text only when
// assistive technology is active (never here: no bridge to it offscreen).
TEST_F(CounterTest, AssistiveTechnologyReadsEachTextAsTheCountersName) {
    auto nameRead = [&] {
        return QAccessible::queryAccessibleInterface(&Label("countpos"))
            ->text(QAccessible::Name)
            .toStdString();
    };
    EXPECT_EQ(nameRead(), "0 / 0");
    for (int fn : {1, 2, 3}) {
        Capture(Packet(fn));
        EXPECT_EQ(nameRead(), Text("countpos"));
    }
    EXPECT_EQ(Text("countpos"), "1/3");
    Show();
    EXPECT_EQ(nameRead(), "1 / 3");
    Capture(Packet(4));
    EXPECT_EQ(nameRead(), "4 / 4");
}

}  // namespace

namespace {

// The whole counter is on screen at every size the store can reach: it
// stays at its place, keeps out of the buttons' way and inside the
// toolbar, and each of its lines fits the label in the font it is drawn in.
class CounterRoomTest : public FormTest {
protected:
    QLabel& Counter() const { return Label("countpos"); }

    void ExpectWholeAndInItsRoom(const QString& text) {
        QLabel& counter = Counter();
        ASSERT_EQ(counter.text(), text);
        const QRect at = counter.geometry();
        EXPECT_EQ(at.topLeft(), QPoint(57, 11)) << text.toStdString();
        EXPECT_LE(at.right(), Get("headbtn").geometry().left() - 1) << text.toStdString();
        const QWidget& toolbar = Get("pnl2");
        EXPECT_LE(counter.mapTo(&toolbar, QPoint(0, at.height())).y(), toolbar.height())
            << text.toStdString();

        const auto& fitted = dynamic_cast<const platform::CounterLabel&>(counter);
        const QStringList lines = fitted.Lines();
        QString joined = lines.join(QString());
        QString unspaced = text;
        EXPECT_EQ(joined.remove(u' '), unspaced.remove(u' ')) << "nothing of the text left out";
        const QFontMetrics metrics(fitted.LinesFont());
        for (const QString& line : lines)
            EXPECT_LE(metrics.horizontalAdvance(line), at.width()) << line.toStdString();
        EXPECT_LE(metrics.height() + (lines.size() - 1) * metrics.lineSpacing(), at.height());
        EXPECT_GE(fitted.LinesFont().pixelSize(), 6) << text.toStdString();

        // What the window shows where the counter is, is the counter alone.
        const QImage shown = form->grab(QRect(counter.mapTo(form.get(), QPoint()), at.size())).toImage();
        const QImage alone = counter.grab().toImage();
        EXPECT_TRUE(shown.convertToFormat(QImage::Format_RGB32) ==
                    alone.convertToFormat(QImage::Format_RGB32))
            << text.toStdString();
    }
};

TEST_F(CounterRoomTest, CountsOfOneFourAndSevenDigitsAreShownWhole) {
    RebindWithout("TX7CommDataUnpacker");  // only the store and the counter
    form->SetMaxRecords(2000000);
    const std::vector<uint8_t> packet{1};
    int32_t stored = 0;
    for (const int32_t count : {1, 1000, 1000000}) {
        // Stored while hidden, as fast as capture goes; then shown.
        form->hide();
        for (; stored < count; ++stored) Capture(packet);
        Show();
        form->lastbtnClick();
        ExpectWholeAndInItsRoom(QString("%1 / %1").arg(count));
        AutoRoll().setChecked(false);
        Capture(packet);
        ++stored;
        ExpectWholeAndInItsRoom(QString("%1/%2").arg(count).arg(stored));
        AutoRoll().setChecked(true);
    }
}

// Beyond what a test can store: the largest texts the counter can hold.
TEST_F(CounterRoomTest, TheLargestCountersAreShownWhole) {
    Show();
    QLabel& counter = Counter();
    for (const char* text : {"2147483647 / 2147483647", "2147483647/2147483647", "1/2147483647"}) {
        counter.setText(text);
        counter.adjustSize();
        ExpectWholeAndInItsRoom(text);
    }
}

}  // namespace
