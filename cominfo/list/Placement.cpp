#include "cominfo/list/Placement.h"

#include <algorithm>

namespace recordlist {

namespace {

// The top that keeps a frame of height inside available, nearest to top.
int TopWithin(int top, int height, const QRect& available) {
    return std::max(available.top(), std::min(top, available.bottom() - height + 1));
}

QRect Overlapping(const QRect& owner, const QSize& wanted, const QRect& available) {
    QRect frame(owner.topRight() + QPoint(1, 0), wanted);
    if (frame.right() > available.right()) frame.moveRight(owner.left() - 1);
    if (frame.left() < available.left())
        frame.moveLeft(std::max(available.left(), available.right() - frame.width() + 1));
    frame.moveTop(TopWithin(frame.top(), frame.height(), available));
    return frame;
}

}  // namespace

QRect PlaceBeside(const QRect& owner, const QSize& wanted, const QRect& available) {
    if (!available.isValid()) return {owner.topRight() + QPoint(1, 0), wanted};
    const int left = owner.left() - available.left();
    const int right = available.right() - owner.right();
    const int side = std::max(left, right);
    if (side >= kMinListWidth) {
        const int height = std::min(wanted.height(), available.height());
        QRect frame(0, TopWithin(owner.top(), height, available), std::min(wanted.width(), side), height);
        if (right >= left)
            frame.moveLeft(owner.right() + 1);
        else
            frame.moveRight(owner.left() - 1);
        return frame;
    }
    const int below = available.bottom() - owner.bottom();
    if (below >= kMinListHeight) {
        const int width = std::min(wanted.width(), available.width());
        const int x = std::clamp(owner.left(), available.left(), available.right() - width + 1);
        return {x, owner.bottom() + 1, width, std::min(wanted.height(), below)};
    }
    return Overlapping(owner, wanted, available);
}

}  // namespace recordlist
