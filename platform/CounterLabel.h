// A label for a "position / count" text that keeps within the room it is
// given. A text that fits on one line is shown as any label shows it; a
// longer one is set in two lines, broken after its slash, and in a smaller
// size of the label's font when even that is too wide or too tall. The
// label's text stays as it was set: only the drawing differs.
#pragma once

#include <QFont>
#include <QLabel>
#include <QSize>
#include <QStringList>

namespace platform {

class CounterLabel : public QLabel {
public:
    explicit CounterLabel(QWidget* parent);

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

    QSize room_;
    mutable Fit fit_;
};

}  // namespace platform
