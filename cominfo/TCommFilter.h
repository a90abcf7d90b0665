// Function-number patterns whose packets stay out of the log, read from
// "filter_log.ini", section "options", key "functions". In a pattern "?" is
// exactly one character; every other character, "*" included, is itself.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TCommFilter {
public:
    // Loads the default file beside the running executable.
    TCommFilter();
    // Loads the given file instead (a blank path is the default file).
    explicit TCommFilter(const std::string& path);
    virtual ~TCommFilter();
    TCommFilter(const TCommFilter&) = delete;
    TCommFilter& operator=(const TCommFilter&) = delete;

    // A blank path (only blanks and control characters) means
    // ExecutableDirectory() + "filter_log.ini". A missing or unreadable file,
    // a missing key or a blank value leave the list as it is.
    void LoadFromIni(const std::string& path);
    // Replaces the list with the patterns in one "functions" value: split at
    // "," ";" and every code 1 to 32, spaces removed first. A blank value
    // leaves the list as it is.
    void LoadFromValue(const std::string& value);

    // True when a pattern matches text, the decimal text of a function number.
    bool Matches(const std::string& text) const;
    // entry against text: same length, and each of entry's characters equal
    // to text's (letter case counts) or "?".
    bool WildcardEquals(const std::string& entry, const std::string& text) const;

    // Ascending by ASCII case-folded byte order, each entry once regardless
    // of case (the first spelling read is kept).
    const std::vector<std::string>& Functions() const { return FFunctions; }

private:
    // Builds the lookups below from entries; throws only std::bad_alloc.
    void Index(const std::vector<std::string>& entries);

    std::vector<std::string> FFunctions;
    // A lowered entry of up to 16 bytes without a NUL, big-endian and zero
    // padded: comparing keys orders them as comparing the texts.
    using ShortKey = unsigned __int128;
    static std::optional<ShortKey> ShortKeyOf(std::string_view lowered);
    bool HasExact(const std::string& text) const;

    // Lookups over FFunctions, in its sorted order: the lowered entries as
    // short keys or, when longer or holding a NUL, as texts; and the entries
    // holding a "?", the only ones a wildcard comparison can match that the
    // exact lookup has not.
    std::vector<ShortKey> FShortKeys;
    std::vector<std::string> FLongKeys;
    std::vector<std::string> FWildcards;
};
