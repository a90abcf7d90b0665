// A fitted label takes the size adjustSize gives its text, remembered or
// measured, and a text of a size it has had before costs its parent no
// layout request.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QWidget>

#include "platform/LabelSizer.h"

namespace {

// The size adjustSize gives a fresh label of the same font, minimum and
// text.
QSize AdjustedSize(const QLabel& like, const QString& text, QSize minimum = QSize(0, 0)) {
    QWidget parent;  // a window adjusts its size by rules of its own
    QLabel fresh(&parent);
    fresh.setFont(like.font());
    fresh.setMinimumSize(minimum);
    fresh.setText("-");  // an empty text measures as one set after another
    fresh.setText(text);
    fresh.adjustSize();
    return fresh.size();
}

class LayoutRequests final : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::LayoutRequest) ++count;
        return false;
    }
};

TEST(LabelSizer, EachTextGetsTheSizeAdjustSizeGivesIt) {
    QWidget parent;
    parent.resize(400, 100);
    struct Case {
        const char* name;
        QSize ownMinimum;
    };
    for (const Case& c : {Case{"free", QSize(0, 0)}, Case{"at least 90 wide", QSize(90, 0)}}) {
        auto* label = new QLabel(&parent);
        label->setMinimumSize(c.ownMinimum);
        platform::LabelSizer sizer;
        const QString texts[] = {"1", "330301", "a much longer value text", "1", "", "330301"};
        for (const QString& text : texts) {
            label->setText(text);
            sizer.Fit(*label);
            EXPECT_EQ(label->size(), AdjustedSize(*label, text, c.ownMinimum))
                << c.name << " / " << text.toStdString();
        }
        QFont bigger = label->font();
        bigger.setPointSize(bigger.pointSize() * 2);
        label->setFont(bigger);
        for (const QString& text : texts) {
            label->setText(text);
            sizer.Fit(*label);
            EXPECT_EQ(label->size(), AdjustedSize(*label, text, c.ownMinimum))
                << c.name << ", bigger font / " << text.toStdString();
        }
    }
}

TEST(LabelSizer, ATextOfAKnownSizeAsksTheParentForNoLayout) {
    QWidget parent;
    parent.resize(400, 100);
    auto* label = new QLabel(&parent);
    parent.show();
    platform::LabelSizer sizer;
    const char* texts[] = {"330300", "330301", "330302"};
    for (const char* text : texts) {
        label->setText(text);
        sizer.Fit(*label);
        ASSERT_EQ(label->size(), AdjustedSize(*label, "330300")) << "digits of one width";
    }
    QApplication::processEvents();
    LayoutRequests requests;
    parent.installEventFilter(&requests);
    for (const char* text : texts) {
        label->setText(text);
        sizer.Fit(*label);
        QApplication::processEvents();
    }
    EXPECT_EQ(requests.count, 0);
}

}  // namespace
