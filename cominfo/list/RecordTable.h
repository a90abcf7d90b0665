// The record list's table view: rows, not cells, are what Home and End,
// the arrows and the Page keys move between, and the list's own keys (copy,
// save, marks) reach the list before the view's own copy of a cell.
#pragma once

#include <QTableView>
#include <functional>

class QKeyEvent;

class RecordTable final : public QTableView {
public:
    // Answers whether it took the key.
    using KeyHandler = std::function<bool(const QKeyEvent&)>;
    // True for the keys the handler takes: the view leaves them alone.
    using KeyTest = std::function<bool(const QKeyEvent&)>;

    // Draws its cells with a delegate of its own (RecordTable.cpp).
    explicit RecordTable(QWidget* parent);
    void SetKeys(KeyTest takes, KeyHandler handler) {
        takes_ = std::move(takes);
        handler_ = std::move(handler);
    }
    // The row focus makes current when there is none (-1: the first).
    void SetFocusRow(std::function<int()> row) { focusRow_ = std::move(row); }

protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
    // The view's own asks the display server where the pointer is, at every
    // change of the scroll position, to move the hover highlight: a round
    // trip with each captured record. The highlight follows the next move
    // of the pointer instead.
    void verticalScrollbarValueChanged(int value) override;

private:
    KeyTest takes_;
    KeyHandler handler_;
    std::function<int()> focusRow_;
    bool focusing_ = false;
};
