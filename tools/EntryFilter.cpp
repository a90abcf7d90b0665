#include "tools/EntryFilter.h"

#include <algorithm>
#include <charconv>

#include "codec/PacketCodec.h"
#include "logformat/AsciiCase.h"
#include "tools/DumpRecord.h"
#include "tools/PrintedTexts.h"

namespace dumptool {

namespace {

// Some row of table has value in a field named name; a masked field never
// has, so that a filter cannot be used to guess a password.
// The first such row.
std::optional<size_t> RowWithValue(const std::optional<BodyTable>& table, const FieldTest& test) {
    if (!table) return std::nullopt;
    std::optional<size_t> found;
    std::string scratch;
    for (size_t c = 0; c < table->FieldCount(); ++c) {
        if (table->Masked(c) || !logformat::EqualsIgnoreCase(table->FieldName(c), test.name)) continue;
        for (size_t r = 0; r < table->RowCount() && (!found || r < *found); ++r)
            if (table->Cell(r, c, scratch) == test.value) found = r;
    }
    return found;
}

}  // namespace

EntryFilter::EntryFilter(const FilterSpec& spec, bool showSecrets, bool findRows)
    : spec_(spec), options_{showSecrets}, findRows_(findRows) {
    if (!spec_.functions.empty()) {
        std::string joined;
        for (const std::string& list : spec_.functions) (joined += list) += ',';
        functions_ = logformat::FunctionPatterns::FromValue(joined);
    }
    if (spec_.ignoreCase)
        for (std::string& text : spec_.greps) text = logformat::AsciiLower(text);
}

bool EntryFilter::PassesBeforeDecoding(const logformat::Entry& entry) const {
    if (spec_.entries && (entry.index < spec_.entries->first || entry.index > spec_.entries->last))
        return false;
    if (functions_) {
        const std::optional<int32_t> function = codec::PeekFunctionNo(entry.bytes.data(), entry.bytes.size());
        if (!function || !MatchesFunction(*function)) return false;
    }
    if (spec_.expressions.empty()) return true;
    const PeekedRecord peeked(entry);
    return std::none_of(spec_.expressions.begin(), spec_.expressions.end(), [&](const logformat::Filter& f) {
        return f.Evaluate(peeked, options_) == logformat::FilterVerdict::Fails;
    });
}

bool EntryFilter::MatchesFunction(int32_t function) const {
    // The longest int32_t, -2147483648, takes 11 characters, so to_chars cannot run out of room.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, function).ptr;
    return functions_->Matches(std::string_view(digits, static_cast<size_t>(end - digits)));
}

// An expression is decoded for as it goes, cheap fields first, unless it
// reads bodies and nothing that could settle it before them.
Depth EntryFilter::Needs() const {
    if (spec_.errors || !spec_.fields.empty() || !spec_.greps.empty()) return Depth::Bodies;
    const bool bodiesFirst =
        std::any_of(spec_.expressions.begin(), spec_.expressions.end(), [](const auto& f) {
            const logformat::FilterNeeds& needs = f.Needs();
            return (needs.bodies || needs.text) && !needs.header;
        });
    if (bodiesFirst) return Depth::Bodies;
    return functions_ ? Depth::Header : Depth::None;
}

bool EntryFilter::Passes(DecodedEntry& entry, EntryDecoder& decoder) const {
    if (functions_ && !(entry.header && MatchesFunction(entry.header->FunctionNo))) return false;
    if (spec_.errors && entry.decoded && entry.header && entry.header->ErrorNo == 0) return false;
    // A packet that fails matched no row, whatever its field tests found:
    // with --invert the list shows it as it shows any other.
    std::optional<DecodedEntry::Row> fieldRow;
    if (!PassesFields(entry, fieldRow) || !PassesGrep(entry)) return false;
    if (!spec_.expressions.empty()) {
        DumpRecord record(entry, decoder);
        const auto matches = [&] {
            return std::all_of(spec_.expressions.begin(), spec_.expressions.end(),
                               [&](const logformat::Filter& f) { return f.Matches(record, options_); });
        };
        if (!matches()) return false;
        if (findRows_ && !fieldRow) fieldRow = RowAlone(entry, record, matches);
    }
    entry.matchedRow = fieldRow;
    return true;
}

// The first row that meets the expressions with the rest of the bodies
// left out, when they read bodies at all.
template <class Matches>
std::optional<DecodedEntry::Row> EntryFilter::RowAlone(const DecodedEntry& entry, DumpRecord& record,
                                                       Matches&& matches) const {
    const bool readsBodies = std::any_of(spec_.expressions.begin(), spec_.expressions.end(),
                                         [](const logformat::Filter& f) { return f.Needs().bodies; });
    if (!readsBodies) return std::nullopt;
    for (const bool other : {false, true}) {
        const std::optional<BodyTable>& table = other ? entry.otherBody : entry.body;
        for (size_t r = 0; table && r < table->RowCount(); ++r) {
            record.LimitTo({other, r});
            if (matches()) return DecodedEntry::Row{other, r};
        }
    }
    return std::nullopt;
}

// The row the first test found is the one the list shows.
bool EntryFilter::PassesFields(const DecodedEntry& entry, std::optional<DecodedEntry::Row>& found) const {
    for (const FieldTest& test : spec_.fields) {
        std::optional<DecodedEntry::Row> row;
        if (const auto r = RowWithValue(entry.body, test))
            row = DecodedEntry::Row{false, *r};
        else if (const auto o = RowWithValue(entry.otherBody, test))
            row = DecodedEntry::Row{true, *o};
        if (!row) return false;
        if (!found) found = row;
    }
    return true;
}

// Each text must occur in one of the printed texts, not all in the same.
bool EntryFilter::PassesGrep(const DecodedEntry& entry) const {
    if (spec_.greps.empty()) return true;
    std::vector<uint8_t> found(spec_.greps.size(), 0);
    size_t missing = found.size();
    std::string lowered;
    return AnyPrintedText(entry, [&](std::string_view printed) {
        if (spec_.ignoreCase) {
            lowered = logformat::AsciiLower(printed);
            printed = lowered;
        }
        for (size_t g = 0; g < found.size(); ++g) {
            if (found[g] || printed.find(spec_.greps[g]) == std::string::npos) continue;
            found[g] = 1;
            --missing;
        }
        return missing == 0;
    });
}

}  // namespace dumptool
