/*
 * Shows a table of cells in a Qt table view, counting rows in two ways: grid rows include the
 * fixed ones, while model rows start below the header. Changes of shape go through Reshape, which
 * lets the model reset and then restores the selection and current row that a reset drops. Changes
 * of content only ask for a redraw, once until the next paint. Painting runs from the cell
 * delegate and the header to PaintCell, which prefers the owner's handler to plain text.
 */
#include "platform/StringGrid.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

#include "platform/Text.h"

namespace platform {

namespace {}  // namespace

// A model reset whose end is announced however its body is left.
class StringGridModel::ResetScope {
public:
    explicit ResetScope(StringGridModel& model) : model_(model) { model_.beginResetModel(); }
    ~ResetScope() { model_.endResetModel(); }
    ResetScope(const ResetScope&) = delete;
    ResetScope& operator=(const ResetScope&) = delete;

private:
    StringGridModel& model_;
};

namespace {

// Cells are painted by the grid's draw-cell handler, never by the style.
class CellDelegate final : public QStyledItemDelegate {
public:
    explicit CellDelegate(StringGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        CellState state;
        state.Selected = option.state & QStyle::State_Selected;
        state.Focused = option.state & QStyle::State_HasFocus;
        // Only one fixed row moves into the header. With FixedRows 2, model row 0 is grid row 1,
        // which is below 2 and so still painted as fixed.
        const int row = index.row() + grid_->Model().HeaderRows();
        state.Fixed = row < grid_->FixedRows();
        painter->save();
        // The plain base colour is used for selected cells too; the handler learns of the
        // selection through state.
        painter->fillRect(option.rect, option.palette.base());
        grid_->PaintCell(*painter, index.column(), row, option.rect, state);
        painter->restore();
    }

private:
    StringGrid* grid_;
};

// The header row: fixed row 0, drawn by the same handler.
class FixedRowHeader final : public QHeaderView {
public:
    explicit FixedRowHeader(StringGrid* grid) : QHeaderView(Qt::Horizontal, grid), grid_(grid) {}

protected:
    void paintSection(QPainter* painter, const QRect& rect, int section) const override {
        if (!rect.isValid()) return;
        CellState state;
        state.Fixed = true;
        painter->save();
        painter->fillRect(rect, palette().button());
        // section is the model's column, not its place on screen, so a column the user has moved
        // keeps its own heading.
        grid_->PaintCell(*painter, section, 0, rect, state);
        painter->setPen(palette().mid().color());
        // Drawn after the cell, so a handler that fills the whole rectangle does not cover the
        // border.
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        painter->restore();
    }

private:
    StringGrid* grid_;
};

}  // namespace

void StringGridModel::Resize(int cols, int rows) {
    cols = std::max(cols, 0);
    rows = std::max(rows, 0);
    if (cols == cols_ && rows == rows_) return;
    // Everything that can throw happens before the reset begins.
    const size_t cells = static_cast<size_t>(cols) * static_cast<size_t>(rows);
    // For example, 20,000 columns by 20,000 rows make 400,000,000 cells, above the limit of
    // 268,435,456. The product is taken in size_t because it can pass the range of int.
    if (cells > kMaxCells)
        throw std::length_error("a table of " + std::to_string(cols) + " columns by " + std::to_string(rows) +
                                " rows is too large to show");
    GridCells next(cells);
    const int keepCols = std::min(cols, cols_);
    const int keepRows = std::min(rows, rows_);
    ResetScope reset(*this);
    next.TakeTexts(cells_);
    // Offsets depend on the column count, so cells move one by one: going from 3 columns to 5, the
    // cell at column 2, row 1 moves from offset 5 to offset 7.
    for (int r = 0; r < keepRows; ++r)
        for (int c = 0; c < keepCols; ++c)
            next.Adopt(static_cast<size_t>(r) * static_cast<size_t>(cols) + static_cast<size_t>(c), cells_,
                       Offset(c, r));
    next.AdoptionDone();
    // cols_ keeps its old value until here because Offset reads it to find the source cells. Cells
    // and counts must agree before reset leaves scope, when the views ask for them again.
    cells_ = std::move(next);
    cols_ = cols;
    rows_ = rows;
}

void StringGridModel::SetFixedRows(int fixed) {
    fixed = std::max(fixed, 0);
    if (fixed == fixedRows_) return;
    // Going from 0 to 1 makes grid row 0 the header and shifts each model row by one, so indexes
    // the views hold no longer fit.
    ResetScope reset(*this);
    fixedRows_ = fixed;
}

std::string StringGridModel::Cell(int col, int row) const {
    if (col < 0 || row < 0 || col >= cols_ || row >= rows_) return {};
    return cells_.Text(Offset(col, row));
}

void StringGridModel::ClearCells() { cells_.Clear(); }

int StringGridModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells have no children. The lower bound matters for an empty
    // grid with a fixed row, where 0 - 1 would give -1.
    return parent.isValid() ? 0 : std::max(rows_ - HeaderRows(), 0);
}

int StringGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : cols_; }

QVariant StringGridModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    return ToQ(Cell(index.column(), index.row() + HeaderRows()));
}

QVariant StringGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal && HeaderRows() > 0) return ToQ(Cell(section, 0));
    return {};
}

StringGrid::StringGrid(QWidget* parent) : QTableView(parent) {
    setModel(&model_);
    setHorizontalHeader(new FixedRowHeader(this));
    setItemDelegate(new CellDelegate(this));
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The style's own minimum would otherwise hold back the small sizes the setters accept, down
    // to 1 pixel; the same goes for the column header below.
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setMinimumSectionSize(1);
    setWordWrap(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setShowGrid(true);
    SetDefaultRowHeight(defaultRowHeight_);
    SyncProperties();
    // Qt calls slots in the order they were connected. Connecting after the model and header are
    // in place means the header has its new sections before their widths are set.
    connect(&model_, &QAbstractItemModel::modelReset, this, [this] { ApplyColumnWidths(); });
}

// Selection and current row are saved as grid rows, since the change may alter the number of
// header rows. With one fixed row and rows 7 to 9 selected, shrinking from 10 rows to 6 clamps
// both ends to row 5, which alone stays selected.
template <class Change>
void StringGrid::Reshape(Change&& change) {
    const GridRect selected = Selection();
    const QModelIndex current = currentIndex();
    const int currentRow = current.isValid() ? current.row() + model_.HeaderRows() : -1;
    const QSize before(model_.ColCount(), model_.RowCount());
    const int fixedBefore = model_.FixedRows();
    change();
    // The model does not reset when its shape stays the same, so the selection is still in place.
    if (before == QSize(model_.ColCount(), model_.RowCount()) && fixedBefore == model_.FixedRows()) return;
    SyncProperties();
    const int header = model_.HeaderRows();
    const int last = model_.RowCount() - 1;
    // No row is left below the header; std::clamp also requires that its lower bound not exceed
    // the upper.
    if (last < header) return;
    auto clamp = [&](int row) { return std::clamp(row, header, last); };
    if (selected.Bottom >= selected.Top) {
        GridRect kept = selected;
        kept.Top = clamp(selected.Top);
        kept.Bottom = clamp(selected.Bottom);
        SetSelection(kept);
    }
    // SetSelection has made the top selected row current. This puts the current row back where it
    // was, in column 0, and NoUpdate leaves the selection alone.
    if (currentRow >= 0 && model_.ColCount() > 0)
        selectionModel()->setCurrentIndex(model_.index(clamp(currentRow) - header, 0),
                                          QItemSelectionModel::NoUpdate);
}

void StringGrid::SetColCount(int cols) { SetShape(cols, model_.RowCount()); }

void StringGrid::SetRowCount(int rows) { SetShape(model_.ColCount(), rows); }

void StringGrid::SetShape(int cols, int rows) {
    // A record of the same shape as the last one costs nothing here.
    if (std::max(cols, 0) == model_.ColCount() && std::max(rows, 0) == model_.RowCount()) return;
    Reshape([&] { model_.Resize(cols, rows); });
}

void StringGrid::SetFixedRows(int fixed) {
    if (std::max(fixed, 0) == model_.FixedRows()) return;
    Reshape([&] { model_.SetFixedRows(fixed); });
}

void StringGrid::SyncProperties() {
    // Hosts and tools read the grid's shape without knowing this class. A
    // property is looked up by name and its change sent as an event, so
    // only changed ones are set.
    const std::array<int, 4> now = {model_.ColCount(), model_.RowCount(), model_.FixedRows(),
                                    defaultColWidth_};
    // In the same order as the values in now and synced_, which are matched by index.
    static constexpr std::array<const char*, 4> kNames = {"ColCount", "RowCount", "FixedRows",
                                                          "DefaultColWidth"};
    // synced_ starts as zeros, so without the flag a count that is 0 at first would not be set as
    // a property.
    for (size_t i = 0; i < now.size(); ++i)
        if (!propertiesSynced_ || synced_[i] != now[i]) setProperty(kNames[i], now[i]);
    synced_ = now;
    propertiesSynced_ = true;
}

void StringGrid::SetDefaultColWidth(int width) {
    defaultColWidth_ = std::max(width, 1);
    ApplyColumnWidths();
    SyncProperties();
}

void StringGrid::SetDefaultRowHeight(int height) {
    defaultRowHeight_ = std::max(height, 1);
    verticalHeader()->setDefaultSectionSize(defaultRowHeight_);
    horizontalHeader()->setFixedHeight(defaultRowHeight_);
}

// Widths the user has dragged are overwritten too, after a model reset as well as after
// SetDefaultColWidth.
void StringGrid::ApplyColumnWidths() {
    // Every record sets the widths again; a section already as wide is left
    // alone, since a resize tells the views and relays them out.
    QHeaderView* header = horizontalHeader();
    if (header->defaultSectionSize() != defaultColWidth_) header->setDefaultSectionSize(defaultColWidth_);
    for (int c = 0; c < model_.ColCount(); ++c)
        if (header->sectionSize(c) != defaultColWidth_) header->resizeSection(c, defaultColWidth_);
}

void StringGrid::SetCells(int col, int row, std::string text) {
    model_.SetCell(col, row, Variant(std::move(text)));
    ContentChanged();
}

void StringGrid::ClearCells() {
    model_.ClearCells();
    ContentChanged();
}

// Writing a cell sends no dataChanged signal, so this request is what brings new content to the
// screen. The header has a viewport of its own and needs a separate update, since it shows grid
// row 0.
void StringGrid::RequestRedraw() {
    updatePending_ = true;
    viewport()->update();
    horizontalHeader()->viewport()->update();
}

void StringGrid::paintEvent(QPaintEvent* event) {
    // Cleared before painting, so that a cell changed while the handlers draw asks for another
    // redraw.
    updatePending_ = false;
    QTableView::paintEvent(event);
}

GridRect StringGrid::Selection() const {
    GridRect rect;
    rect.Left = 0;
    rect.Right = model_.ColCount() - 1;
    const QItemSelectionModel* selection = selectionModel();
    if (!selection) return rect;
    int top = -1;
    int bottom = -1;
    // The selection may be held as several ranges in no set order; the result spans them all.
    // Model rows 5 to 6 and 2 to 3 give 2 to 6, which below a header are grid rows 3 to 7.
    for (const QItemSelectionRange& range : selection->selection()) {
        if (top < 0 || range.top() < top) top = range.top();
        if (range.bottom() > bottom) bottom = range.bottom();
    }
    // Nothing is selected: with a header this gives Top 1 and Bottom 0, which Reshape and
    // SetSelection both take as empty.
    if (top < 0) {
        rect.Top = model_.HeaderRows();
        rect.Bottom = rect.Top - 1;
        return rect;
    }
    rect.Top = top + model_.HeaderRows();
    rect.Bottom = bottom + model_.HeaderRows();
    return rect;
}

void StringGrid::SetSelection(const GridRect& rect) {
    QItemSelectionModel* selection = selectionModel();
    selection->clearSelection();
    const int header = model_.HeaderRows();
    // Only the rows of rect count; Left and Right are ignored and whole rows selected. Below a
    // header, grid rows 0 to 3 become model rows 0 to 2. An empty rect just clears the selection.
    const int top = std::max(rect.Top - header, 0);
    const int bottom = std::min(rect.Bottom - header, model_.rowCount() - 1);
    if (bottom < top || model_.ColCount() == 0) return;
    QItemSelection range(model_.index(top, 0), model_.index(bottom, model_.ColCount() - 1));
    selection->select(range, QItemSelectionModel::Select);
    selection->setCurrentIndex(model_.index(top, 0), QItemSelectionModel::NoUpdate);
}

std::vector<int> StringGrid::DisplayedColumns() const {
    const QHeaderView* header = horizontalHeader();
    std::vector<int> columns;
    columns.reserve(static_cast<size_t>(model_.ColCount()));
    for (int position = 0; position < model_.ColCount(); ++position) {
        // With three columns and the last dragged to the front, the result is 2, 0, 1.
        // logicalIndex gives -1 where the header has no such section; the position then stands in,
        // so the list keeps ColCount entries.
        const int logical = header->logicalIndex(position);
        columns.push_back(logical >= 0 ? logical : position);
    }
    return columns;
}

void StringGrid::PaintCell(QPainter& painter, int col, int row, const QRect& rect, CellState state) const {
    // row is a grid row here. A handler replaces the default drawing entirely, so the cell's text
    // is not built unless the handler asks for it.
    if (drawCell_) {
        drawCell_(painter, col, row, rect, state);
        return;
    }
    painter.drawText(rect.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, ToQ(Cells(col, row)));
}

void StringGrid::keyPressEvent(QKeyEvent* event) {
    // The handler may run an event loop in which this grid is destroyed; the pointer then turns
    // null, and no member may be touched.
    const QPointer<StringGrid> alive(this);
    if (keyDown_) keyDown_(event->key(), event->modifiers());
    if (!alive) return;  // freed with its window under an error box
    // The key goes on to the grid as usual, except the view's own copy of
    // the current cell, which would overwrite what the handler copied.
    if (event->matches(QKeySequence::Copy)) {
        event->accept();
        return;
    }
    // The handler ran first, so on an arrow key it saw the selection as it was before the move.
    QTableView::keyPressEvent(event);
}

}  // namespace platform
