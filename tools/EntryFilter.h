// The filters of commlog-dump, all of which a packet must pass. Cheap tests
// come first: the entry index and a first look at the function number need
// no decoding, the function number itself the header, fields and text the
// bodies.
#pragma once

#include <optional>

#include "logformat/FunctionPatterns.h"
#include "tools/DecodedEntry.h"
#include "tools/EntryDecoder.h"
#include "tools/Options.h"

namespace dumptool {
class DumpRecord;
}

namespace dumptool {

class EntryFilter {
public:
    // showSecrets: masked fields are compared as their values. findRows:
    // note the row that a body-field expression matched, for the list.
    EntryFilter(const FilterSpec& spec, bool showSecrets, bool findRows = false);

    // The tests that need no decoding: the entry index, and the function
    // number where the packet holds one (the decoding confirms it).
    bool PassesBeforeDecoding(const logformat::Entry& entry) const;
    // The decoding the remaining tests need.
    Depth Needs() const;
    // Every test but the index; entry is decoded at least to Needs(), and
    // deeper through decoder where an expression asks. The row that a
    // field test found is noted in entry.
    bool Passes(DecodedEntry& entry, EntryDecoder& decoder) const;
    // Whether the packets that fail are the ones wanted.
    bool Inverted() const { return spec_.invert; }

private:
    bool MatchesFunction(int32_t function) const;
    bool PassesFields(const DecodedEntry& entry, std::optional<DecodedEntry::Row>& found) const;
    bool PassesGrep(const DecodedEntry& entry) const;
    FilterSpec spec_;
    std::optional<logformat::FunctionPatterns> functions_;
    template <class Matches>
    std::optional<DecodedEntry::Row> RowAlone(const DecodedEntry& entry, DumpRecord& record,
                                              Matches&& matches) const;

    logformat::FilterOptions options_;
    bool findRows_;
};

}  // namespace dumptool
