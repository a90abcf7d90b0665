/*
 * Supplies the text that assistive technology reads for a value label. The constructor hands
 * MakeAccessible to the label's AccessibleFactoryUse member, and for a ValueLabel that function
 * answers a ValueAccessible. Each query then goes back to the label, which builds the answer from
 * its own text and the caption's, so no copy here can go stale.
 */
#include "platform/ValueLabel.h"

#include <QAccessibleWidget>

namespace platform {

namespace {

class ValueAccessible : public QAccessibleWidget {
public:
    explicit ValueAccessible(ValueLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}
    QString text(QAccessible::Text which) const override {
        const auto& label = static_cast<const ValueLabel&>(*widget());
        switch (which) {
            case QAccessible::Name:
                return label.AccessibleName();
            case QAccessible::Description:
                return label.Caption();
            case QAccessible::Value:
                return label.text();
            default:
                return QAccessibleWidget::text(which);
        }
    }
};

QAccessibleInterface* MakeAccessible(const QString&, QObject* object) {
    auto* label = dynamic_cast<ValueLabel*>(object);
    return label ? new ValueAccessible(label) : nullptr;
}

}  // namespace

ValueLabel::ValueLabel(QWidget* parent) : QLabel(parent), accessible_(MakeAccessible) {}

QString ValueLabel::Caption() const { return caption_ ? WithoutColon(caption_->text()) : QString(); }

// "Type:" names the value beside it as "Type".
QString ValueLabel::WithoutColon(QString caption) {
    // Trimmed first so that a blank after the colon does not hide it: "Type : " becomes "Type :",
    // then "Type ", then "Type". U+FF1A is the fullwidth colon.
    caption = caption.trimmed();
    if (caption.endsWith(u':') || caption.endsWith(QChar(0xFF1A))) caption.chop(1);
    return caption.trimmed();
}

QString ValueLabel::AccessibleName() const {
    const QString value = text();
    // Tested before the caption, which would otherwise be read alone.
    if (value.isEmpty()) return {};
    const QString caption = Caption();
    return caption.isEmpty() ? value : caption + u' ' + value;
}

}  // namespace platform
