#include "logformat/FunctionPatterns.h"

#include <algorithm>

#include "logformat/AsciiCase.h"

namespace logformat {

namespace {

constexpr char kSeparator = '\x01';

// Lowered and compared as unsigned bytes, so UTF-8 sorts after ASCII.
unsigned char Folded(char c) { return static_cast<unsigned char>(LowerAscii(c)); }

bool CaseLess(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return Folded(x) < Folded(y); });
}

bool IsSplitByte(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return u >= 1 && u <= 32;
}

// Commas and semicolons both separate; spaces are dropped, so "10 01" is one
// pattern, while tabs and line breaks still separate.
std::string Prepared(std::string_view text) {
    std::string value(text);
    std::replace(value.begin(), value.end(), ',', kSeparator);
    std::replace(value.begin(), value.end(), ';', kSeparator);
    value.erase(std::remove(value.begin(), value.end(), ' '), value.end());
    return value;
}

std::vector<std::string> SplitRuns(std::string_view text) {
    std::vector<std::string> runs;
    auto it = text.begin();
    while (it != text.end()) {
        it = std::find_if_not(it, text.end(), IsSplitByte);
        auto end = std::find_if(it, text.end(), IsSplitByte);
        if (it != end) runs.emplace_back(it, end);
        it = end;
    }
    return runs;
}

// The same list as inserting each run in turn into a sorted list that
// refuses case-insensitive duplicates, in O(n log n): the stable sort keeps
// the first spelling of each group in front, and unique keeps that one.
void SortUnique(std::vector<std::string>& entries) {
    std::stable_sort(entries.begin(), entries.end(), CaseLess);
    entries.erase(std::unique(entries.begin(), entries.end(), EqualsIgnoreCase), entries.end());
}

}  // namespace

FunctionPatterns FunctionPatterns::FromValue(std::string_view value) {
    FunctionPatterns patterns;
    std::vector<std::string> entries = SplitRuns(Prepared(value));
    SortUnique(entries);
    patterns.shortKeys_.reserve(entries.size());
    for (const std::string& entry : entries) {
        if (auto key = ShortKeyOf(entry))
            patterns.shortKeys_.push_back(*key);
        else
            patterns.longKeys_.push_back(AsciiLower(entry));
        if (entry.find('?') != std::string::npos) patterns.wildcards_.push_back(entry);
    }
    // The keys are in order already: the list is sorted by its lowered
    // bytes, and zero padding keeps that order for texts without a NUL.
    patterns.entries_ = std::move(entries);
    return patterns;
}

// Lowers as it packs, so a lookup builds no text.
std::optional<FunctionPatterns::ShortKey> FunctionPatterns::ShortKeyOf(std::string_view text) {
    if (text.size() > sizeof(ShortKey) || text.find('\0') != std::string_view::npos) return std::nullopt;
    ShortKey key = 0;
    for (size_t i = 0; i < sizeof(ShortKey); ++i) key = (key << 8) | (i < text.size() ? Folded(text[i]) : 0u);
    return key;
}

bool FunctionPatterns::HasExact(std::string_view text) const {
    const std::optional<ShortKey> key = ShortKeyOf(text);
    if (!key) return std::binary_search(longKeys_.begin(), longKeys_.end(), AsciiLower(text));
    // Binary search without branches on the comparison: it narrows to the
    // last key not above the text, then tests for equality.
    const ShortKey* base = shortKeys_.data();
    size_t n = shortKeys_.size();
    if (n == 0) return false;
    while (n > 1) {
        const size_t half = n / 2;
        base = base[half] <= *key ? base + half : base;
        n -= half;
    }
    return *base == *key;
}

// An entry without "?" matches by the wildcard rule only when it equals the
// text, and then the exact lookup has answered already.
bool FunctionPatterns::Matches(std::string_view text) const {
    if (HasExact(text)) return true;
    return std::any_of(wildcards_.begin(), wildcards_.end(),
                       [&](const std::string& entry) { return WildcardEquals(entry, text); });
}

bool FunctionPatterns::WildcardEquals(std::string_view entry, std::string_view text) {
    if (entry.size() != text.size()) return false;
    for (std::size_t i = 0; i < entry.size(); ++i)
        if (entry[i] != '?' && entry[i] != text[i]) return false;
    return true;
}

}  // namespace logformat
