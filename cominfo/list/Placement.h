// Where the record list opens, beside the log window, so that both can be
// seen at once.
#pragma once

#include <QRect>

namespace recordlist {

// Narrower than this a side is no room for the list: its first columns
// would not show. The table scrolls sideways for the rest.
inline constexpr int kMinListWidth = 360;
// Lower than this the room below the log window would show no rows.
inline constexpr int kMinListHeight = 160;

// The list's frame of size wanted, next to owner's frame within available:
// on the wider free side, as wide as that side allows; with no side wide
// enough, below the owner; with no room there either, to its right, else
// its left, else as far right as the screen goes.
QRect PlaceBeside(const QRect& owner, const QSize& wanted, const QRect& available);

}  // namespace recordlist
