#include "platform/LabelSizer.h"

#include <QLabel>
#include <QWindow>

namespace platform {

namespace {
// Enough for the values of busy traffic; beyond it a label starts afresh.
constexpr qsizetype kTextsPerLabel = 512;
}  // namespace

void LabelSizer::Pin(QLabel& label, QSize size) {
    if (label.minimumSize() != size || label.maximumSize() != size) label.setFixedSize(size);
}

void LabelSizer::Fit(QLabel& label) {
    const auto [slot, first] = labels_.try_emplace(&label);
    Sizes& sizes = slot->second;
    if (first) {
        sizes.ownMinimum = label.minimumSize();
        sizes.ownMaximum = label.maximumSize();
    }
    const QWindow* window = label.window()->windowHandle();
    const QScreen* screen = window ? window->screen() : nullptr;
    // A font set anew, even an equal one, starts afresh: comparing copies is cheap.
    if (!sizes.font.isCopyOf(label.font()) || sizes.screen != screen) {
        sizes.byText.clear();
        sizes.font = label.font();
        sizes.screen = screen;
    }
    const QString& text = label.text();
    const auto known = sizes.byText.constFind(text);
    if (known != sizes.byText.constEnd()) {
        // Sized to this text already: nothing to do, as adjustSize would find.
        if (sizes.fitted == text && label.size() == *known) return;
        Pin(label, *known);
    } else {
        label.setMinimumSize(sizes.ownMinimum);
        label.setMaximumSize(sizes.ownMaximum);
        label.adjustSize();
        if (sizes.byText.size() >= kTextsPerLabel) sizes.byText.clear();
        sizes.byText.insert(text, label.size());
        Pin(label, label.size());
    }
    sizes.fitted = text;
}

}  // namespace platform
