#include "tools/EntryFilter.h"

#include <algorithm>
#include <charconv>

#include "codec/PacketCodec.h"
#include "logformat/AsciiCase.h"
#include "tools/TextEscapes.h"

namespace dumptool {

namespace {

bool SameName(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// Some row of table has value in a field named name; a masked field never
// has, so that a filter cannot be used to guess a password.
// The first such row.
std::optional<size_t> RowWithValue(const std::optional<BodyTable>& table, const FieldTest& test) {
    if (!table) return std::nullopt;
    std::optional<size_t> found;
    std::string scratch;
    for (size_t c = 0; c < table->FieldCount(); ++c) {
        if (table->Masked(c) || !SameName(table->FieldName(c), test.name)) continue;
        for (size_t r = 0; r < table->RowCount() && (!found || r < *found); ++r)
            if (table->Cell(r, c, scratch) == test.value) found = r;
    }
    return found;
}

}  // namespace

EntryFilter::EntryFilter(const FilterSpec& spec) : spec_(spec) {
    if (!spec_.functions.empty()) {
        std::string joined;
        for (const std::string& list : spec_.functions) (joined += list) += ',';
        functions_ = logformat::FunctionPatterns::FromValue(joined);
    }
    if (spec_.ignoreCase)
        for (std::string& text : spec_.greps) text = logformat::AsciiLower(text);
}

// Every grep text not yet found that occurs in value as printed is marked found.
void EntryFilter::Search(std::string_view value, std::vector<uint8_t>& found, std::string& printed) const {
    printed.clear();
    AppendPrintable(printed, value);
    if (spec_.ignoreCase)
        for (char& c : printed) c = logformat::LowerAscii(c);
    for (size_t g = 0; g < spec_.greps.size(); ++g)
        if (!found[g] && printed.find(spec_.greps[g]) != std::string::npos) found[g] = 1;
}

bool EntryFilter::PassesBeforeDecoding(const logformat::Entry& entry) const {
    if (spec_.entries && (entry.index < spec_.entries->first || entry.index > spec_.entries->last))
        return false;
    if (!functions_) return true;
    const std::optional<int32_t> function = codec::PeekFunctionNo(entry.bytes.data(), entry.bytes.size());
    return function && MatchesFunction(*function);
}

bool EntryFilter::MatchesFunction(int32_t function) const {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, function).ptr;
    return functions_->Matches(std::string_view(digits, static_cast<size_t>(end - digits)));
}

Depth EntryFilter::Needs() const {
    if (spec_.errors || !spec_.fields.empty() || !spec_.greps.empty()) return Depth::Bodies;
    return functions_ ? Depth::Header : Depth::None;
}

bool EntryFilter::Passes(DecodedEntry& entry) const {
    if (functions_ && !(entry.header && MatchesFunction(entry.header->FunctionNo))) return false;
    if (spec_.errors && entry.decoded && entry.header && entry.header->ErrorNo == 0) return false;
    return PassesFields(entry) && PassesGrep(entry);
}

// The row the first test found is the one the list shows.
bool EntryFilter::PassesFields(DecodedEntry& entry) const {
    for (const FieldTest& test : spec_.fields) {
        std::optional<DecodedEntry::Row> row;
        if (const auto r = RowWithValue(entry.body, test))
            row = DecodedEntry::Row{false, *r};
        else if (const auto o = RowWithValue(entry.otherBody, test))
            row = DecodedEntry::Row{true, *o};
        if (!row) return false;
        if (!entry.matchedRow) entry.matchedRow = row;
    }
    return true;
}

bool EntryFilter::PassesGrep(const DecodedEntry& entry) const {
    if (spec_.greps.empty()) return true;
    std::vector<uint8_t> found(spec_.greps.size(), 0);
    const auto all = [&] {
        return std::all_of(found.begin(), found.end(), [](uint8_t f) { return f != 0; });
    };
    std::string printed, scratch;
    if (entry.header)
        for (const HeaderItem& item : HeaderItems(*entry.header)) Search(item.text, found, printed);
    for (const std::optional<BodyTable>* table : {&entry.body, &entry.otherBody}) {
        if (!*table) continue;
        for (size_t r = 0; r < (*table)->RowCount(); ++r)
            for (size_t c = 0; c < (*table)->FieldCount(); ++c) {
                if (all()) return true;
                Search((*table)->Cell(r, c, scratch), found, printed);
            }
    }
    return all();
}

}  // namespace dumptool
