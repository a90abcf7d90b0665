// A label for a "position / count" text that keeps within the room it is
// given. A text that fits on one line is shown as any label shows it; a
// longer one is set in two lines, broken after its slash, and in a smaller
// size of the label's font when even that is too wide or too tall. The
// label's text stays as it was set: only the drawing differs.
//
// Assistive technology reads its text as its name, as for any label, and
// hears of a new text only when it is listening. QLabel tells it of every
// new text itself, whether anything listens or not, unless the label has
// an accessible name of its own; that telling costs more than the rest of
// setText, and a counter is rewritten with every captured packet. So this
// label carries a name of its own that nothing reads (its accessible
// interface answers the text), and SetText tells only when assistive
// technology is active.
#pragma once

#include <QFont>
#include <QLabel>
#include <QSize>
#include <QStringList>

#include "platform/AccessibleFactory.h"

namespace platform {

class CounterLabel : public QLabel {
public:
    explicit CounterLabel(QWidget* parent);
    CounterLabel(const CounterLabel&) = delete;
    CounterLabel& operator=(const CounterLabel&) = delete;

    // QLabel::setText, telling assistive technology when it listens.
    void SetText(const QString& text);

    // The most the label may take from its top-left corner; an empty room
    // leaves it a plain label.
    void SetRoom(const QSize& room);

    // The lines as drawn (their text without the break's blanks) and the font.
    QStringList Lines() const { return Fitted().lines; }
    QFont LinesFont() const { return Fitted().font; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Fit {
        QString text;  // what it was fitted for, with the font and room below
        QFont basis;
        QSize room;
        QStringList lines;
        QFont font;
        QSize size;
        bool plain = true;  // one line in the label's own font: QLabel draws it
    };
    const Fit& Fitted() const;

    AccessibleFactoryUse accessible_;
    QSize room_;
    mutable Fit fit_;
};

}  // namespace platform
