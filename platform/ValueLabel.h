// A label that shows a value beside the caption label that says what it
// is. Assistive technology reads it as the caption and the value ("功能号
// 403") and an empty one as empty; Qt would read a nameless label in a group
// box by the group's title. The name is made when asked, from the two
// labels' texts as they are then: a new value costs nothing more than
// QLabel's own, and a caption in another language is read at once.
#pragma once

#include <QLabel>
#include <QPointer>

#include "platform/AccessibleFactory.h"

namespace platform {

class ValueLabel : public QLabel {
public:
    explicit ValueLabel(QWidget* parent);

    // The label that says what the value is; without one the value alone
    // is read.
    void SetCaption(const QLabel* caption) { caption_ = caption; }
    // The caption as read: its text without the colon.
    QString Caption() const;
    static QString WithoutColon(QString caption);
    // "caption value", the value alone without a caption, empty without a value.
    QString AccessibleName() const;

private:
    AccessibleFactoryUse accessible_;
    QPointer<const QLabel> caption_;
};

}  // namespace platform
