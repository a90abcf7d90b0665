// Where the record list opens: beside the log window on the wider free
// side, narrowed to it; else below; else overlapping as little as the
// screen allows.
#include "cominfo/list/Placement.h"

#include <gtest/gtest.h>

namespace {

// The cases fill these fields by position, so their order matters.
struct Case {
    const char* what;
    QRect owner;
    QSize wanted;
    QRect available;
    QRect expected;
};

// Compares as text so that a failure prints position and size, such as "1344,0 576x420".
std::string Str(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

TEST(ListPlacement, OpensBesideTheLogWindowWhereTheRoomIs) {
    const QRect fullHd(0, 0, 1920, 1080);
    // First case: the log window ends at 576 + 768 = 1344, leaving 1920 - 1344 = 576 on the right
    // and the same on the left; the tie goes right. Sitting low, the list moves up to 1080 - 420 =
    // 660. In the last case the list would start at the log window's left edge, but is moved left
    // until its 1252 px end at the screen's right edge.
    const Case cases[] = {
        {"a centred log window: the right side, narrowed to its 576 px", QRect(576, 0, 768, 424),
         QSize(1252, 420), fullHd, QRect(1344, 0, 576, 420)},
        {"the left side when it is the wider", QRect(1000, 100, 768, 424), QSize(1252, 420), fullHd,
         QRect(0, 100, 1000, 420)},
        {"a list that fits keeps its width", QRect(100, 100, 768, 424), QSize(900, 420), fullHd,
         QRect(868, 100, 900, 420)},
        {"kept on the screen when the log window sits low", QRect(576, 900, 768, 424), QSize(1252, 420),
         fullHd, QRect(1344, 660, 576, 420)},
        {"within the available room, not the whole screen", QRect(500, 200, 768, 424), QSize(1252, 420),
         QRect(100, 30, 1820, 1050), QRect(1268, 200, 652, 420)},
        {"no side has the minimum: below, as high as the room there", QRect(16, 0, 768, 424),
         QSize(1252, 420), QRect(0, 0, 800, 600), QRect(0, 424, 800, 176)},
        {"no room below either: right, else left, else as far right as it goes", QRect(0, 0, 768, 500),
         QSize(784, 420), QRect(0, 0, 800, 600), QRect(16, 0, 784, 420)},
        {"one pixel short of the minimum on each side: below",
         QRect(recordlist::kMinListWidth - 1, 0, 801, 300), QSize(1252, 420),
         QRect(0, 0, 801 + 2 * (recordlist::kMinListWidth - 1), 1080), QRect(267, 300, 1252, 420)},
    };
    for (const Case& c : cases) {
        const QRect got = recordlist::PlaceBeside(c.owner, c.wanted, c.available);
        EXPECT_EQ(Str(got), Str(c.expected)) << c.what;
        // Holds for every case whatever its expected rectangle says, so a wrong table entry off
        // the screen fails too.
        EXPECT_TRUE(c.available.contains(got)) << c.what << ": off the available room";
    }
}

}  // namespace
