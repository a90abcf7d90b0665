#include "cominfo/list/RecordTable.h"

#include <QKeyEvent>
#include <QPointer>

bool RecordTable::event(QEvent* e) {
    // The view would take Ctrl+C as a shortcut of its own.
    if (e->type() == QEvent::ShortcutOverride && takes_ && takes_(static_cast<const QKeyEvent&>(*e))) {
        e->accept();
        return true;
    }
    return QTableView::event(e);
}

void RecordTable::keyPressEvent(QKeyEvent* e) {
    if (takes_ && takes_(*e)) {
        const QPointer<RecordTable> alive(this);
        handler_(*e);
        if (alive) e->accept();
        return;
    }
    QTableView::keyPressEvent(e);
}

QModelIndex RecordTable::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const int column = std::max(currentIndex().column(), 0);
    if (action == MoveHome) return model()->index(0, column);
    if (action == MoveEnd) return model()->index(model()->rowCount() - 1, column);
    return QTableView::moveCursor(action, modifiers);
}
