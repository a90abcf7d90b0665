// Sizes labels to their texts as QLabel::adjustSize does, remembering the
// size each text took: measuring a text lays it out and shapes it, some
// 10 us, while the values a label shows repeat (function numbers, lengths,
// marks). A label's remembered sizes are dropped when its font or screen
// changes.
//
// A label keeps the size it was fitted to as its fixed size (minimum and
// maximum): a label of free size tells its parent of every new text with a
// posted layout request, which wakes the event loop once per shown record
// for a parent that has no layout to redo. Before a text is measured anew
// the label gets back the minimum and maximum it had of its own.
#pragma once

#include <QFont>
#include <QHash>
#include <QSize>
#include <QString>
#include <unordered_map>

class QLabel;
class QScreen;

namespace platform {

class LabelSizer {
public:
    void Fit(QLabel& label);

private:
    struct Sizes {
        QFont font;
        const QScreen* screen = nullptr;
        QHash<QString, QSize> byText;
        QString fitted;  // the text the label was last sized to
        QSize ownMinimum, ownMaximum;
    };
    static void Pin(QLabel& label, QSize size);
    std::unordered_map<const QLabel*, Sizes> labels_;
};

}  // namespace platform
