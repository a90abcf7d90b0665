#include <algorithm>

#include "logformat/FilterTree.h"

namespace logformat {

void FilterSet::Index() {
    ranges.clear();
    texts.clear();
    std::vector<Range> all;
    for (const Member& member : members) {
        if (member.isText)
            texts.push_back(member.text);
        else
            all.push_back(member.range);
    }
    std::sort(texts.begin(), texts.end());
    std::sort(all.begin(), all.end(), [](const Range& a, const Range& b) { return a.low < b.low; });
    for (const Range& range : all) {
        if (!ranges.empty() && range.low <= ranges.back().high)
            ranges.back().high = std::max(ranges.back().high, range.high);
        else
            ranges.push_back(range);
    }
}

bool FilterSet::Has(double number) const {
    // The last range starting at or below number.
    const auto after = std::upper_bound(ranges.begin(), ranges.end(), number,
                                        [](double n, const Range& r) { return n < r.low; });
    return after != ranges.begin() && number <= std::prev(after)->high;
}

bool FilterSet::Has(std::string_view text) const {
    return std::binary_search(texts.begin(), texts.end(), text);
}

}  // namespace logformat
