// Parses arbitrary text as a filter. A text that fails names a column inside
// it; one that parses prints back as an expression that parses to the same
// filter (the same printed form and the same verdicts), and every verdict a
// partial record gives is one the full record agrees with.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FilterFixture.h"
#include "FuzzCheck.h"

namespace {

using filtertest::TableRecord;
using logformat::Filter;
using logformat::FilterField;
using logformat::FilterVerdict;

// The record before decoding: what is known without it, and the function
// number a first look at the bytes would give.
TableRecord Before(double entry, double length, double peeked) {
    TableRecord record;
    record.Set(FilterField::Entry, entry)
        .Set(FilterField::Length, length)
        .Peeked(FilterField::FunctionNo, peeked);
    return record;
}

void CheckVerdicts(const Filter& filter, const Filter& reparsed) {
    const TableRecord full[] = {filtertest::Request(), filtertest::Answer(), filtertest::Undecoded()};
    // The undecoded entry's bytes may still show a function number.
    const TableRecord partial[] = {Before(0, 140, 331100), Before(1, 90, 331100), Before(2, 3, 331100)};
    for (const bool secrets : {false, true}) {
        const logformat::FilterOptions options{.showSecrets = secrets};
        for (size_t i = 0; i < 3; ++i) {
            const FilterVerdict verdict = filter.Evaluate(full[i], options);
            FUZZ_REQUIRE(verdict != FilterVerdict::Unknown);
            FUZZ_REQUIRE(reparsed.Evaluate(full[i], options) == verdict);
            const FilterVerdict early = filter.Evaluate(partial[i], options);
            FUZZ_REQUIRE(early == FilterVerdict::Unknown || early == verdict);
            FUZZ_REQUIRE(!partial[i].bodiesAsked && !partial[i].textAsked);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const logformat::FilterParse parse = logformat::ParseFilter(text);
    if (!parse.filter) {
        FUZZ_REQUIRE(!parse.error.message.empty());
        for (const char c : parse.error.message)
            FUZZ_REQUIRE(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f);
        FUZZ_REQUIRE(parse.error.column >= 1 && parse.error.column <= size + 1);
        // The expression on a line of its own, no control left in it but
        // tabs, and under it the caret after a blank or tab per character.
        const std::string lines = parse.error.CaretLines(text);
        const size_t caret = lines.find('\n') + 1;
        for (size_t i = 0; i + 1 < caret; ++i)
            FUZZ_REQUIRE(static_cast<unsigned char>(lines[i]) >= 0x20 || lines[i] == '\t');
        FUZZ_REQUIRE(lines.size() - caret == parse.error.column + 1);
        FUZZ_REQUIRE(lines.find_first_not_of(" \t", caret) == caret + parse.error.column - 1);
        FUZZ_REQUIRE(lines.compare(lines.size() - 2, 2, "^\n") == 0);
        return 0;
    }
    const std::string printed = parse.filter->Print();
    const logformat::FilterParse again = logformat::ParseFilter(printed);
    FUZZ_REQUIRE(again.filter);
    FUZZ_REQUIRE(again.filter->Print() == printed);
    const logformat::FilterNeeds& a = parse.filter->Needs();
    const logformat::FilterNeeds& b = again.filter->Needs();
    FUZZ_REQUIRE(a.header == b.header && a.bodies == b.bodies && a.text == b.text && a.list == b.list);
    CheckVerdicts(*parse.filter, *again.filter);
    return 0;
}
