#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

#include "platform/StringGrid.h"

namespace {

// A shape whose cells cannot be had leaves the grid as it was, and every
// reset the views were told of is also ended.
TEST(StringGrid, FailedResizeLeavesTheGridAndItsViewsAsTheyWere) {
    platform::StringGrid grid;
    grid.SetShape(3, 5);
    grid.SetFixedRows(1);
    grid.SetCells(2, 4, "kept");
    int begun = 0;
    int ended = 0;
    QObject::connect(grid.model(), &QAbstractItemModel::modelAboutToBeReset, [&] { ++begun; });
    QObject::connect(grid.model(), &QAbstractItemModel::modelReset, [&] { ++ended; });
    const int huge = std::numeric_limits<int>::max();
    EXPECT_ANY_THROW(grid.SetShape(huge, huge));
    EXPECT_EQ(begun, ended);
    EXPECT_EQ(grid.ColCount(), 3);
    EXPECT_EQ(grid.RowCount(), 5);
    EXPECT_EQ(grid.model()->rowCount(), 4);
    EXPECT_EQ(grid.Cells(2, 4), "kept");
    grid.SetShape(4, 6);
    EXPECT_EQ(begun, ended);
    EXPECT_EQ(grid.model()->columnCount(), 4);
    EXPECT_EQ(grid.Cells(2, 4), "kept");
}

}  // namespace
