// Function-number patterns whose packets stay out of the log, read from
// "filter_log.ini", section "options", key "functions". In a pattern "?" is
// exactly one character; every other character, "*" included, is itself.
#pragma once

#include <string>
#include <vector>

#include "logformat/FunctionPatterns.h"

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
    const std::vector<std::string>& Functions() const { return FFunctions.Entries(); }

private:
    // The sorted list and its lookups, shared with commlog-dump's --function.
    logformat::FunctionPatterns FFunctions;
};
