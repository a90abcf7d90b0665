// The filter language of the record list and commlog-dump: parse an
// expression once, test records against it, print it back. The grammar and
// its rules are in docs/filter-language.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "logformat/FilterRecord.h"

namespace logformat {

// Why an expression did not parse. column counts characters from 1; it is
// one past the last character when the expression ended too soon.
struct FilterError {
    size_t column = 0;
    std::string message;  // "expected a value after '=='"

    // "expected a value after '==' at column 12"
    std::string Text() const;
    // The expression (control characters shown as blanks) on one line and
    // a "^" under the column on the next, both ending in a newline. width
    // gives the terminal columns of one printable character (two for a
    // wide one, none for a combining mark); without it each takes one.
    std::string CaretLines(std::string_view expression,
                           size_t (*width)(std::string_view character) = nullptr) const;
};

// What evaluating a filter may ask a record for, so a reader can decode
// only that much beforehand.
struct FilterNeeds {
    bool header = false;  // a header field (or request, response, decoded)
    bool bodies = false;  // body., other. or any.
    bool text = false;    // a bare quoted text or the text field
    bool list = false;    // time, latency, answered or marked
};

enum class FilterVerdict : uint8_t { Fails, Passes, Unknown };

struct FilterOptions {
    // Masked body fields compare as their values (commlog-dump's
    // --show-secrets); otherwise they are absent.
    bool showSecrets = false;
};

struct FilterParse;

class Filter {
public:
    // Copies share the compiled expression, which never changes; a filter
    // moved from may only be assigned to.
    Filter(const Filter&) = default;
    Filter& operator=(const Filter&) = default;
    Filter(Filter&&) noexcept = default;
    Filter& operator=(Filter&&) noexcept = default;
    ~Filter();

    bool Matches(const FilterRecord& record, const FilterOptions& options = {}) const;
    // Unknown only for a partial record whose known fields do not settle
    // it; what it settles, the full record gives too.
    FilterVerdict Evaluate(const FilterRecord& record, const FilterOptions& options = {}) const;

    const FilterNeeds& Needs() const;
    // The expression in one canonical spelling, which parses to the same
    // filter.
    std::string Print() const;

    struct Program;

private:
    friend FilterParse ParseFilter(std::string_view text);
    explicit Filter(std::shared_ptr<const Program> program);
    std::shared_ptr<const Program> program_;
};

struct FilterParse {
    std::optional<Filter> filter;  // when the text parsed
    FilterError error;             // otherwise
};

// A blank text is an error too: callers that show everything for an empty
// filter check for it first.
FilterParse ParseFilter(std::string_view text);

// For building expressions from other input (a command line's shorthands):
// text as a quoted value of the language, and a regular expression that
// matches text literally.
std::string QuoteFilterText(std::string_view text);
std::string LiteralFilterRegex(std::string_view text);

// Limits that keep any input cheap to parse and evaluate.
inline constexpr size_t kFilterMaxLength = 65536;  // bytes of expression
inline constexpr size_t kFilterMaxDepth = 100;     // nested parentheses and nots
inline constexpr size_t kFilterMaxRegexes = 64;
inline constexpr int64_t kFilterRegexMemory = 1 << 20;  // bytes per regular expression

}  // namespace logformat
