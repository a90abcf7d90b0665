// A string grid in the vocabulary of the form: ColCount, RowCount, FixedRows,
// DefaultColWidth, Cells(c, r), Selection. Cells live in one flat vector in
// the model, never as item objects, so 100,000 rows stay cheap. A cell holds
// a value as it was decoded (text or number), and its text is built only
// when the cell is drawn, copied or read. The first fixed row is drawn as
// the header, so it stays in place while rows scroll.
#pragma once

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QTableView>
#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "X7SDK.h"
#include "platform/GridCells.h"

namespace platform {

struct GridRect {
    int Left = 0;
    int Top = 0;
    int Right = -1;
    int Bottom = -1;
};

struct CellState {
    bool Selected = false;
    bool Focused = false;
    bool Fixed = false;
};

class StringGridModel : public QAbstractTableModel {
public:
    int ColCount() const { return cols_; }
    int RowCount() const { return rows_; }
    int FixedRows() const { return fixedRows_; }
    // More cells than this (4 GiB of them) is no table anyone reads; such a
    // shape is refused before anything is allocated.
    static constexpr size_t kMaxCells = size_t{1} << 28;
    // To the new shape in one step, keeping what fits. The new cells are
    // made before the views hear of a reset, so a failure to allocate them
    // leaves the model as it was; a shape of more than kMaxCells throws
    // std::length_error.
    void Resize(int cols, int rows);
    void SetFixedRows(int fixed);

    // The cell's text: its value's ToText(); empty outside the grid.
    std::string Cell(int col, int row) const;
    void SetCell(int col, int row, const Variant& value) {
        if (col < 0 || row < 0 || col >= cols_ || row >= rows_) return;
        cells_.Set(Offset(col, row), value);
    }
    // The cell set from make()'s answer; make() runs also for a cell outside
    // the grid, so the calls it makes do not depend on the grid's shape.
    template <class Make>
    void MakeCell(int col, int row, Make&& make) {
        if (col < 0 || row < 0 || col >= cols_ || row >= rows_) {
            (void)make();
            return;
        }
        cells_.Set(Offset(col, row), make());
    }
    void ClearCells();
    // Cells col.. of row from values, as far as the grid reaches.
    void SetRow(int col, int row, const Variant* values, size_t count) {
        if (row < 0 || row >= rows_ || col < 0) return;
        const size_t end = std::min(count, static_cast<size_t>(std::max(cols_ - col, 0)));
        const size_t at = Offset(col, row);
        for (size_t i = 0; i < end; ++i) cells_.Set(at + i, values[i]);
    }

    // QAbstractTableModel, in model rows (grid rows below the header).
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Grid row of a model row and back.
    int HeaderRows() const { return fixedRows_ > 0 ? 1 : 0; }

private:
    class ResetScope;
    size_t Offset(int col, int row) const {
        return static_cast<size_t>(row) * static_cast<size_t>(cols_) + static_cast<size_t>(col);
    }

    int cols_ = 0;
    int rows_ = 0;
    int fixedRows_ = 0;
    GridCells cells_;
};

class StringGrid : public QTableView {
public:
    using DrawCellHandler =
        std::function<void(QPainter&, int col, int row, const QRect& rect, CellState state)>;
    using KeyDownHandler = std::function<void(int key, Qt::KeyboardModifiers modifiers)>;

    explicit StringGrid(QWidget* parent = nullptr);

    int ColCount() const { return model_.ColCount(); }
    void SetColCount(int cols);
    int RowCount() const { return model_.RowCount(); }
    void SetRowCount(int rows);
    // Both counts at once, so the cells never take new columns by old rows.
    void SetShape(int cols, int rows);
    int FixedRows() const { return model_.FixedRows(); }
    void SetFixedRows(int fixed);
    int DefaultColWidth() const { return defaultColWidth_; }
    void SetDefaultColWidth(int width);
    int DefaultRowHeight() const { return defaultRowHeight_; }
    void SetDefaultRowHeight(int height);

    std::string Cells(int col, int row) const { return model_.Cell(col, row); }
    void SetCells(int col, int row, std::string text);
    // A decoded value, shown as its ToText() when it is drawn or read.
    void SetCellValue(int col, int row, const Variant& value) {
        model_.SetCell(col, row, value);
        ContentChanged();
    }
    // The same, with the value answered by make().
    template <class Make>
    void MakeCellValue(int col, int row, Make&& make) {
        model_.MakeCell(col, row, std::forward<Make>(make));
        ContentChanged();
    }
    // Cells col.. of row from the first count values.
    void SetRowValues(int col, int row, const Variant* values, size_t count) {
        model_.SetRow(col, row, values, count);
        ContentChanged();
    }
    // Every cell emptied; the size stays.
    void ClearCells();

    // The selected grid rows (Top to Bottom), all columns; Bottom < Top when
    // nothing is selected. A change of the grid's shape keeps the selection,
    // moved into the new size.
    GridRect Selection() const;
    void SetSelection(const GridRect& rect);

    // The columns in the order they are displayed, after the user has moved
    // any: the model's column at each position from the left.
    std::vector<int> DisplayedColumns() const;

    void SetDrawCellHandler(DrawCellHandler handler) { drawCell_ = std::move(handler); }
    void SetKeyDownHandler(KeyDownHandler handler) { keyDown_ = std::move(handler); }

    // Paints one cell through the handler (or plainly when none is set).
    void PaintCell(QPainter& painter, int col, int row, const QRect& rect, CellState state) const;

    const StringGridModel& Model() const { return model_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void ApplyColumnWidths();
    void SyncProperties();
    // Runs a change of the model's shape and puts the selection and the
    // current row back, clamped to the rows there are now.
    template <class Change>
    void Reshape(Change&& change);
    // Coalesced: one redraw however many cells change before the next paint.
    void ContentChanged() {
        if (!updatePending_) RequestRedraw();
    }
    void RequestRedraw();

    StringGridModel model_;
    int defaultColWidth_ = 64;
    int defaultRowHeight_ = 24;
    bool updatePending_ = false;
    std::array<int, 4> synced_ = {};  // the properties as last set
    bool propertiesSynced_ = false;
    DrawCellHandler drawCell_;
    KeyDownHandler keyDown_;
};

}  // namespace platform
