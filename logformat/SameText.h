// Equal texts, compared in line: a call of memcmp, or a loop whose count
// depends on the length, for each cell of a big table costs more than the
// comparison. A table's names (and texts) differ in length from one column
// to the next, so one of 4 to 16 bytes, as most are, is compared in one step
// whatever its length (two loads from each side that may overlap), leaving
// nothing for the branch predictor to learn per column.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace logformat {

namespace detail {

template <class Word>
Word LoadWord(const char* at) {
    Word w;
    std::memcpy(&w, at, sizeof w);
    return w;
}

// The first and the last sizeof(Word) of n bytes, n from sizeof(Word) to
// twice that: together they cover all n.
template <class Word>
bool SameEnds(const char* p, const char* q, size_t n) {
    return ((LoadWord<Word>(p) ^ LoadWord<Word>(q)) |
            (LoadWord<Word>(p + n - sizeof(Word)) ^ LoadWord<Word>(q + n - sizeof(Word)))) == 0;
}

}  // namespace detail

inline bool SameText(std::string_view a, std::string_view b) {
    const size_t n = a.size();
    if (n != b.size()) return false;
    const char* p = a.data();
    const char* q = b.data();
    if (n - 8 <= 8) return detail::SameEnds<uint64_t>(p, q, n);
    if (n - 4 <= 4) return detail::SameEnds<uint32_t>(p, q, n);
    if (n < 4) {
        for (size_t i = 0; i < n; ++i)
            if (p[i] != q[i]) return false;
        return true;
    }
    // Longer than 16: eight bytes at a time, the last eight overlapping.
    for (size_t i = 0; i + 8 < n; i += 8)
        if (detail::LoadWord<uint64_t>(p + i) != detail::LoadWord<uint64_t>(q + i)) return false;
    return detail::LoadWord<uint64_t>(p + n - 8) == detail::LoadWord<uint64_t>(q + n - 8);
}

}  // namespace logformat
