// The grid's compact cells answer the text a Variant of the same value
// gives, for every kind of value, through every way the grid is read.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/GridCells.h"
#include "platform/StringGrid.h"

namespace {

using namespace std::string_literals;

std::vector<Variant> EveryKind() {
    return {
        Variant(),
        Variant(0),
        Variant(-1),
        Variant(int64_t{1} << 40),
        Variant(std::numeric_limits<int64_t>::min()),
        Variant(std::numeric_limits<int64_t>::max()),
        Variant(0.0),
        Variant(-0.0),
        Variant(0.1),
        Variant(-123.456),
        Variant(1e300),
        Variant(std::numeric_limits<double>::denorm_min()),
        Variant(std::numeric_limits<double>::infinity()),
        Variant(std::nan("")),
        Variant(""),
        Variant("a"),
        Variant("******"),
        Variant("14 bytes......"),   // the longest kept in the cell
        Variant("15 bytes......."),  // the shortest kept beside it
        Variant("\xff\xfe not UTF-8 \xc3"),
        Variant("nul\0inside"s),
        Variant(std::string(100000, 'x')),
    };
}

std::string Describe(const Variant& v) {
    return (v.IsInteger() ? "integer "
            : v.IsFloat() ? "float "
            : v.IsText()  ? "text "
                          : "null ") +
           v.ToText().substr(0, 20);
}

TEST(GridCells, EveryKindReadsBackAsItsVariant) {
    const std::vector<Variant> values = EveryKind();
    platform::GridCells cells(values.size());
    for (size_t i = 0; i < values.size(); ++i) cells.Set(i, values[i]);
    for (size_t i = 0; i < values.size(); ++i) {
        const Variant& v = values[i];
        const Variant back = cells.Get(i);
        EXPECT_EQ(cells.Text(i), v.ToText()) << Describe(v);
        EXPECT_EQ(back.ToText(), v.ToText()) << Describe(v);
        EXPECT_EQ(back.IsNull(), v.IsNull()) << Describe(v);
        EXPECT_EQ(back.IsInteger(), v.IsInteger()) << Describe(v);
        EXPECT_EQ(back.IsFloat(), v.IsFloat()) << Describe(v);
        EXPECT_EQ(back.IsText(), v.IsText()) << Describe(v);
    }
    cells.Clear();
    for (size_t i = 0; i < values.size(); ++i) EXPECT_TRUE(cells.Get(i).IsNull()) << i;
}

// Cells overwritten with long texts again and again: the buffer those live
// in is compacted now and then, and every cell keeps its own text.
TEST(GridCells, OverwrittenLongTextsStayTheirCells) {
    constexpr size_t kCells = 64;
    platform::GridCells cells(kCells);
    auto text = [](size_t cell, int round) {
        return std::string(1000 + cell, static_cast<char>('a' + (cell + static_cast<size_t>(round)) % 26));
    };
    for (int round = 0; round < 40; ++round)
        for (size_t i = 0; i < kCells; ++i) {
            if (i % 5 == 0 && round % 2 == 1)
                cells.Set(i, Variant(round));
            else
                cells.Set(i, Variant(text(i, round)));
        }
    for (size_t i = 0; i < kCells; ++i) EXPECT_EQ(cells.Text(i), i % 5 == 0 ? "39" : text(i, 39)) << i;
}

// The grid reads its cells through Cells(), the model's data() and its
// header, the same text in each; a change of shape keeps what fits, long
// texts too.
TEST(GridCells, TheGridShowsEachValueAsItsText) {
    const std::vector<Variant> values = EveryKind();
    const int cols = static_cast<int>(values.size());
    platform::StringGrid grid;
    grid.SetShape(cols, 3);
    grid.SetFixedRows(1);
    for (int c = 0; c < cols; ++c) {
        grid.SetCellValue(c, 0, values[static_cast<size_t>(c)]);
        grid.SetRowValues(c, 1, &values[static_cast<size_t>(c)], 1);
    }
    grid.SetRowValues(0, 2, values.data(), values.size() + 5);  // what reaches past the grid is left
    const QAbstractItemModel& model = *grid.model();
    for (int c = 0; c < cols; ++c) {
        const Variant& v = values[static_cast<size_t>(c)];
        const QString text = QString::fromUtf8(v.ToText().data(), static_cast<qsizetype>(v.ToText().size()));
        EXPECT_EQ(grid.Cells(c, 0), v.ToText()) << Describe(v);
        EXPECT_EQ(grid.Cells(c, 1), v.ToText()) << Describe(v);
        EXPECT_EQ(grid.Cells(c, 2), v.ToText()) << Describe(v);
        EXPECT_EQ(model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), text) << Describe(v);
        EXPECT_EQ(model.data(model.index(0, c), Qt::DisplayRole).toString(), text) << Describe(v);
    }
    grid.SetShape(cols + 1, 2);
    for (int c = 0; c < cols; ++c) EXPECT_EQ(grid.Cells(c, 1), values[static_cast<size_t>(c)].ToText()) << c;
    EXPECT_EQ(grid.Cells(cols, 1), "");
    grid.ClearCells();
    EXPECT_EQ(grid.Cells(cols - 1, 1), "");
}

}  // namespace
