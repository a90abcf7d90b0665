// The width of the grid's columns when a body table is shown or the window
// is resized.
#pragma once

namespace logformat {

constexpr int kMinColumnWidth = 80;

// The window's outer width shared by the columns, but never narrower than
// kMinColumnWidth; no columns count as one.
constexpr int ColumnWidth(int outerWidth, int columnCount) {
    const int w = outerWidth / (columnCount > 1 ? columnCount : 1);
    return w < kMinColumnWidth ? kMinColumnWidth : w;
}

}  // namespace logformat
