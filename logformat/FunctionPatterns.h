// Function-number patterns as a "functions" value lists them: separated by
// "," or ";" (and by any code 1 to 32), spaces removed first. In a pattern
// "?" is exactly one character; every other character, "*" included, is
// itself. The log's capture filter and commlog-dump's --function share it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace logformat {

class FunctionPatterns {
public:
    // An empty list, which matches nothing.
    FunctionPatterns() = default;
    // The patterns of one value; throws only std::bad_alloc.
    static FunctionPatterns FromValue(std::string_view value);

    // True when a pattern matches text, the decimal text of a function number:
    // an entry equal to it without regard to ASCII case, or one that
    // WildcardEquals it.
    bool Matches(std::string_view text) const;
    // entry against text: same length, and each of entry's characters equal
    // to text's (letter case counts) or "?".
    static bool WildcardEquals(std::string_view entry, std::string_view text);

    // Ascending by ASCII case-folded byte order, each entry once regardless
    // of case (the first spelling read is kept).
    const std::vector<std::string>& Entries() const { return entries_; }
    bool Empty() const { return entries_.empty(); }

private:
    // A text of up to 16 bytes without a NUL, lowered, big-endian and zero
    // padded: comparing keys orders them as comparing the lowered texts.
    __extension__ typedef unsigned __int128 ShortKey;
    static std::optional<ShortKey> ShortKeyOf(std::string_view text);
    bool HasExact(std::string_view text) const;

    std::vector<std::string> entries_;
    // Lookups over entries_, in its sorted order: the lowered entries as
    // short keys or, when longer or holding a NUL, as texts; and the entries
    // holding a "?", the only ones a wildcard comparison can match that the
    // exact lookup has not.
    std::vector<ShortKey> shortKeys_;
    std::vector<std::string> longKeys_;
    std::vector<std::string> wildcards_;
};

}  // namespace logformat
