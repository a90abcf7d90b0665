// The Time column's text: the local time of capture, milliseconds cut, not
// rounded, in the zone the process runs in, a daylight-saving change and the
// text's cache of the last second included.
#include <gtest/gtest.h>
#include <time.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "cominfo/list/TimeText.h"

namespace {

// Sets TZ for one test and puts back what was there.
class LocalZone {
public:
    explicit LocalZone(const char* zone) {
        if (const char* was = std::getenv("TZ")) was_ = was;
        Set(zone);
    }
    ~LocalZone() {
        if (was_) {
            Set(was_->c_str());
        } else {
            unsetenv("TZ");
            tzset();
        }
    }
    LocalZone(const LocalZone&) = delete;
    LocalZone& operator=(const LocalZone&) = delete;
    static void Set(const char* zone) {
        setenv("TZ", zone, 1);
        tzset();
    }

private:
    std::optional<std::string> was_;
};

TEST(TimeText, IsTheLocalTimeWithItsMillisecondsCut) {
    struct Case {
        const char* zone;
        int64_t micros;
        const char* text;
    };
    // In the order given: each second differs from the one before, and the
    // first comes back at the end, past the cache of the last second.
    const std::vector<Case> cases = {
        {"TST-8", 1'700'000'000'123'456, "06:13:20.123"},
        {"TST-8", 1'700'000'000'999'999, "06:13:20.999"},
        {"TST-8", 1'700'000'001'000'000, "06:13:21.000"},
        {"TST-8", 1'699'977'599'999'999, "23:59:59.999"},
        {"TST-8", 1'699'977'600'000'000, "00:00:00.000"},
        {"TST-8", -1, "07:59:59.999"},
        {"TST-8", 1'700'000'000'123'456, "06:13:20.123"},
        // The spring change of the zone: 01:59:59 standard, then 03:00 summer time.
        {"EST5EDT,M3.2.0,M11.1.0", 1'678'604'399'500'000, "01:59:59.500"},
        {"EST5EDT,M3.2.0,M11.1.0", 1'678'604'400'000'000, "03:00:00.000"},
    };
    const LocalZone restore(cases.front().zone);
    for (const Case& c : cases) {
        LocalZone::Set(c.zone);
        EXPECT_EQ(recordlist::TimeText(c.micros), c.text) << c.micros << " in " << c.zone;
    }
}

}  // namespace
