#include "cominfo/list/RecordTable.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>

namespace {

// A cell is its background and one line of text, cut at the cell's edge:
// the style's own drawing lays each text out twice to elide it, which costs
// more than the rest of a frame.
class CellDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette::ColorGroup group =
            option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
        const QVariant background = index.data(Qt::BackgroundRole);
        if (selected)
            painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
        else if (background.isValid())
            painter->fillRect(option.rect, background.value<QColor>());
        const QString text = index.data(Qt::DisplayRole).toString();
        if (text.isEmpty()) return;
        const QVariant align = index.data(Qt::TextAlignmentRole);
        const auto flags = static_cast<int>(align.isValid() ? align.value<Qt::Alignment>()
                                                            : Qt::AlignLeft | Qt::AlignVCenter);
        painter->save();
        painter->setClipRect(option.rect);
        painter->setPen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(option.rect.adjusted(4, 0, -4, 0), flags | Qt::TextSingleLine, text);
        painter->restore();
    }
};

}  // namespace

RecordTable::RecordTable(QWidget* parent) : QTableView(parent) { setItemDelegate(new CellDelegate(this)); }

bool RecordTable::event(QEvent* e) {
    // The view would take Ctrl+C as a shortcut of its own.
    if (e->type() == QEvent::ShortcutOverride && takes_ && takes_(static_cast<const QKeyEvent&>(*e))) {
        e->accept();
        return true;
    }
    return QTableView::event(e);
}

// Focus coming to a view without a current row makes one current but leaves
// it unselected; here the current row is shown in the log window, and the
// keys act on the selection, so it is selected as well. The row is the one
// focusRow_ names (the record already shown), else the first.
void RecordTable::focusInEvent(QFocusEvent* e) {
    focusing_ = true;
    QTableView::focusInEvent(e);
    focusing_ = false;
    const QModelIndex current = currentIndex();
    if (current.isValid() && !selectionModel()->hasSelection())
        selectionModel()->select(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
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
    if (focusing_ && !currentIndex().isValid() && focusRow_) {
        const QModelIndex row = model()->index(focusRow_(), column);
        if (row.isValid()) return row;
    }
    if (action == MoveHome) return model()->index(0, column);
    if (action == MoveEnd) return model()->index(model()->rowCount() - 1, column);
    return QTableView::moveCursor(action, modifiers);
}

// Ctrl with a move key would move the current row alone, away from the
// selected one; here the current row is the record the log window shows,
// so the highlight goes with it.
QItemSelectionModel::SelectionFlags RecordTable::selectionCommand(const QModelIndex& index,
                                                                  const QEvent* event) const {
    const QItemSelectionModel::SelectionFlags flags = QTableView::selectionCommand(index, event);
    if (flags == QItemSelectionModel::NoUpdate && event && event->type() == QEvent::KeyPress)
        return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    return flags;
}

void RecordTable::verticalScrollbarValueChanged(int /*value*/) {}
