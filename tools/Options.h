// The command line of commlog-dump.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "logformat/Filter.h"

namespace dumptool {

enum class Format { Text, List, Csv, CsvHeader, CsvRows, Json };

// Entry indexes from first to last, both included.
struct EntryRange {
    uint64_t first = 0;
    uint64_t last = UINT64_MAX;
};

struct FieldTest {
    std::string name;  // compared without regard to ASCII case
    std::string value;
};

// Which packets are printed: those for which every test given holds, or
// with invert those for which not all of them do.
struct FilterSpec {
    std::vector<std::string> functions;  // functions= values, joined: one pattern of any
    std::vector<FieldTest> fields;
    std::vector<std::string> greps;  // each must occur
    bool ignoreCase = false;         // for greps, A to Z only
    std::optional<EntryRange> entries;
    bool errors = false;
    std::vector<logformat::Filter> expressions;  // each must match
    bool invert = false;
};

struct Options {
    Format format = Format::Text;
    bool showSecrets = false;
    bool hex = false;
    FilterSpec filter;
    bool count = false;              // the number of matching packets only
    bool stats = false;              // a table per function number
    std::vector<std::string> files;  // "-" is standard input
};

struct ParsedArgs {
    Options options;
    bool help = false;
    bool version = false;
    std::string error;  // a usage error when not empty
    // What follows the error line: the caret lines under a bad expression,
    // or else the pointer to --help.
    std::string errorDetail;
};

// args without the program name.
ParsedArgs ParseArgs(const std::vector<std::string>& args);

const char* UsageText();

// Parses "A-B", "A", "A-" or "-B"; nullopt when malformed or A > B.
std::optional<EntryRange> ParseEntryRange(const std::string& text);

}  // namespace dumptool
