// Sizes labels to their texts as QLabel::adjustSize does, remembering the
// size each text took: measuring a text lays it out and shapes it, some
// 10 us, while the values a label shows repeat (function numbers, lengths,
// marks). A label's remembered sizes are dropped when its font or screen
// changes.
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
    };
    std::unordered_map<const QLabel*, Sizes> labels_;
};

}  // namespace platform
