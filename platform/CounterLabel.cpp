#include "platform/CounterLabel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Below this the digits are no longer told apart on screen.
constexpr int kSmallestPixels = 6;

// The label's font at the given pixel size, whichever unit it was set in.
QFont Sized(const QFont& basis, int pixels) {
    QFont font = basis;
    font.setPixelSize(pixels);
    return font;
}

int PixelsOf(const QFont& font) {
    if (font.pixelSize() > 0) return font.pixelSize();
    return std::max(kSmallestPixels, static_cast<int>(std::lround(QFontMetricsF(font).height())));
}

QSize Extent(const QStringList& lines, const QFont& font) {
    const QFontMetrics metrics(font);
    int width = 0;
    for (const QString& line : lines) width = std::max(width, metrics.horizontalAdvance(line));
    const auto count = static_cast<int>(lines.size());
    return {width, metrics.height() + (count - 1) * metrics.lineSpacing()};
}

bool Within(const QSize& size, const QSize& room) {
    return size.width() <= room.width() && size.height() <= room.height();
}

// "12 / 345" as "12 /" and "345"; a text without a slash stays whole.
QStringList Broken(const QString& text) {
    const qsizetype slash = text.lastIndexOf(u'/');
    if (slash < 0) return {text};
    return {text.left(slash + 1).trimmed(), text.mid(slash + 1).trimmed()};
}

// The label as assistive technology sees it: static text named by its text.
class CounterAccessible : public QAccessibleWidget {
public:
    explicit CounterAccessible(CounterLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}
    QString text(QAccessible::Text which) const override {
        if (which == QAccessible::Name) return static_cast<const QLabel*>(widget())->text();
        return QAccessibleWidget::text(which);
    }
};

QAccessibleInterface* MakeAccessible(const QString&, QObject* object) {
    auto* label = dynamic_cast<CounterLabel*>(object);
    return label ? new CounterAccessible(label) : nullptr;
}

}  // namespace

CounterLabel::CounterLabel(QWidget* parent) : QLabel(parent), accessible_(MakeAccessible) {
    setAccessibleName(QStringLiteral("counter"));
    // Digits and a slash are never markup: no text need be scanned for it.
    setTextFormat(Qt::PlainText);
}

void CounterLabel::SetText(const QString& text) {
    if (!AccessibilityListening()) {
        setText(text);
        return;
    }
    if (text == this->text()) return;
    setText(text);
    QAccessibleEvent changed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

void CounterLabel::SetRoom(const QSize& room) {
    room_ = room;
    updateGeometry();
    update();
}

const CounterLabel::Fit& CounterLabel::Fitted() const {
    if (fit_.text == text() && fit_.basis == font() && fit_.room == room_ && !fit_.lines.isEmpty())
        return fit_;
    Fit fit;
    fit.text = text();
    fit.basis = font();
    fit.room = room_;
    fit.lines = {fit.text};
    fit.font = fit.basis;
    fit.size = QLabel::sizeHint();  // measures the text once; a fitting text needs no more
    if (!room_.isEmpty() && !Within(fit.size, room_)) {
        fit.plain = false;
        fit.lines = Broken(fit.text);
        // The largest size that fits, or the smallest there is.
        for (int pixels = PixelsOf(fit.basis); pixels >= kSmallestPixels; --pixels) {
            fit.font = Sized(fit.basis, pixels);
            fit.size = Extent(fit.lines, fit.font);
            if (Within(fit.size, room_)) break;
        }
    }
    fit_ = std::move(fit);
    return fit_;
}

QSize CounterLabel::sizeHint() const { return Fitted().size; }

void CounterLabel::paintEvent(QPaintEvent* event) {
    const Fit& fit = Fitted();
    if (fit.plain) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setFont(fit.font);
    const QFontMetrics metrics(fit.font);
    QRect line(0, 0, width(), metrics.height());
    for (const QString& text : fit.lines) {
        style()->drawItemText(&painter, line, Qt::AlignLeft | Qt::AlignTop, palette(), isEnabled(), text,
                              foregroundRole());
        line.translate(0, metrics.lineSpacing());
    }
}

}  // namespace platform
