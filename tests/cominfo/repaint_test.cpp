#include <QElapsedTimer>
#include <QScreen>

#include "FormFixture.h"
#include "platform/FramePacer.h"

namespace {

// A visible window with auto-roll on holds the new record when AddPacket
// returns; the screen follows with the next frame, one frame per refresh
// however many records arrive, and after the last one it shows what the
// window holds: the same as the window rendered afresh.
class RepaintTest : public FormTest {
protected:
    QImage OnScreen(QWidget* w) const {
        const QPoint at = w->mapTo(form.get(), QPoint(0, 0));
        return form->screen()
            ->grabWindow(form->winId(), at.x(), at.y(), w->width(), w->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    // Counts the paint events a widget receives.
    class PaintCounter : public QObject {
    public:
        PaintCounter(QWidget* w, int& count) : count_(count) { w->installEventFilter(this); }
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++count_;
            return false;
        }

    private:
        int& count_;
    };
    QImage Rendered(QWidget* w) const { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    std::vector<uint8_t> Table(int32_t fn, const std::string& value) {
        fake::ScriptedBody body;
        body.fields = {{"a"}, {"b"}};
        body.rows = {{Variant(value), Variant(fn)}, {Variant("x"), Variant("y")}};
        fake::ScriptedPacket p;
        p.functionNo = fn;
        p.body = script.AddBody('B', body);
        return Packet(p);
    }
};

TEST_F(RepaintTest, BurstIsDrawnOncePerFrameEndingWithItsNewestRecord) {
    Show();
    const auto* pacer = form->findChild<platform::FramePacer*>();
    ASSERT_NE(pacer, nullptr);
    Capture(Table(1, "first"));
    QTest::qWait(3 * pacer->IntervalMs());

    int gridPaints = 0;
    PaintCounter counter(Grid().viewport(), gridPaints);
    QElapsedTimer clock;
    clock.start();
    constexpr int kBurst = 200;
    for (int i = 1; i <= kBurst; ++i) {
        Capture(Table(22222, "value " + std::to_string(i)));
        // The host runs its event loop between packets.
        QApplication::processEvents();
    }
    // The state is the newest record's at once.
    EXPECT_EQ(Cell(1, 1), "value " + std::to_string(kBurst));
    EXPECT_EQ(Text("countpos"), "10 / 10");
    // QTRY_* report to QtTest, not to gtest: a wait of gtest's own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pacer->FrameHeld(); }, 10 * pacer->IntervalMs()))
        << "the held frame was not let through within ten intervals";
    QApplication::processEvents();
    const qint64 frames = clock.elapsed() / pacer->IntervalMs() + 2;
    EXPECT_LE(gridPaints, frames) << "in " << clock.elapsed() << " ms";
    EXPECT_GE(gridPaints, 1);
    const std::vector<QWidget*> drawn = {&Grid(), &Get<QGroupBox>("RzGroupBox1"), &Label("countpos")};
    for (QWidget* w : drawn) EXPECT_EQ(OnScreen(w), Rendered(w)) << w->objectName().toStdString();
}

}  // namespace
