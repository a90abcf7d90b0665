#include <QScreen>

#include "FormFixture.h"

namespace {

// A visible window with auto-roll on must be drawn with the new record
// before AddPacket returns: what the screen holds then, with no event
// processed since, equals the window rendered afresh.
class RepaintTest : public FormTest {
protected:
    QImage OnScreen(QWidget* w) const {
        const QPoint at = w->mapTo(form.get(), QPoint(0, 0));
        return form->screen()->grabWindow(form->winId(), at.x(), at.y(), w->width(), w->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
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

TEST_F(RepaintTest, CaptureLeavesTheNewRecordOnScreen) {
    Show();
    Capture(Table(1, "first"));
    QApplication::processEvents();
    Capture(Table(22222, "second value"));
    EXPECT_EQ(Cell(1, 1), "second value");
    const std::vector<QWidget*> drawn = {form->StringGrid1, form->RzGroupBox1, form->countpos};
    for (QWidget* w : drawn)
        EXPECT_EQ(OnScreen(w), Rendered(w)) << w->objectName().toStdString();
}

}  // namespace
