/*
 * Decides which entries are printed, in two stages around the decoding. PassesBeforeDecoding drops
 * entries by index and by a function number peeked from the raw bytes; Needs says how deep the
 * rest must be decoded, and Passes tests the result. The index is tested in the first stage alone,
 * so a caller must run both.
 */
#include "tools/EntryFilter.h"

#include <algorithm>
#include <charconv>

#include "codec/PacketCodec.h"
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
bool HasFieldValue(const std::optional<BodyTable>& table, const FieldTest& test) {
    if (!table) return false;
    std::string scratch;
    for (size_t c = 0; c < table->FieldCount(); ++c) {
        // The search goes on after a column of the right name fails, so a table with names that
        // differ only in case has each of them tried.
        if (table->Masked(c) || !SameName(table->FieldName(c), test.name)) continue;
        for (size_t r = 0; r < table->RowCount(); ++r)
            if (table->Cell(r, c, scratch) == test.value) return true;
    }
    return false;
}

// Looks in the escaped form, so text must be spelled as the output shows it. printed is the
// caller's buffer, reused from value to value.
bool PrintedContains(std::string_view value, std::string_view text, std::string& printed) {
    printed.clear();
    AppendPrintable(printed, value);
    return printed.find(text) != std::string::npos;
}

bool TableContains(const std::optional<BodyTable>& table, std::string_view text, std::string& printed) {
    if (!table) return false;
    std::string scratch;
    for (size_t r = 0; r < table->RowCount(); ++r)
        for (size_t c = 0; c < table->FieldCount(); ++c)
            if (PrintedContains(table->Cell(r, c, scratch), text, printed)) return true;
    return false;
}

}  // namespace

EntryFilter::EntryFilter(const FilterSpec& spec) : spec_(spec) {
    if (spec_.functions) functions_ = logformat::FunctionPatterns::FromValue(*spec_.functions);
}

bool EntryFilter::PassesBeforeDecoding(const logformat::Entry& entry) const {
    if (spec_.entries && (entry.index < spec_.entries->first || entry.index > spec_.entries->last))
        return false;
    if (!functions_) return true;
    const std::optional<int32_t> function = codec::PeekFunctionNo(entry.bytes.data(), entry.bytes.size());
    // With patterns given, an entry too damaged to yield a number is dropped here.
    return function && MatchesFunction(*function);
}

bool EntryFilter::MatchesFunction(int32_t function) const {
    // The longest int32_t, -2147483648, takes 11 characters, so to_chars cannot run out of room.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, function).ptr;
    return functions_->Matches(std::string_view(digits, static_cast<size_t>(end - digits)));
}

Depth EntryFilter::Needs() const {
    // The errors test reads entry.decoded, which is settled only when the whole packet is decoded.
    if (spec_.errors || !spec_.fields.empty() || spec_.grep) return Depth::Bodies;
    return functions_ ? Depth::Header : Depth::None;
}

bool EntryFilter::Passes(const DecodedEntry& entry) const {
    if (functions_ && !(entry.header && MatchesFunction(entry.header->FunctionNo))) return false;
    // Rejects just a packet that decoded with error number 0; one that did not decode passes.
    if (spec_.errors && entry.decoded && entry.header && entry.header->ErrorNo == 0) return false;
    return PassesFields(entry) && PassesGrep(entry);
}

bool EntryFilter::PassesFields(const DecodedEntry& entry) const {
    // Two tests may be met by different rows, or one by body and the other by otherBody.
    return std::all_of(spec_.fields.begin(), spec_.fields.end(), [&](const FieldTest& test) {
        return HasFieldValue(entry.body, test) || HasFieldValue(entry.otherBody, test);
    });
}

bool EntryFilter::PassesGrep(const DecodedEntry& entry) const {
    if (!spec_.grep) return true;
    const std::string& text = *spec_.grep;
    std::string printed;
    if (entry.header) {
        for (const HeaderItem& item : HeaderItems(*entry.header))
            if (PrintedContains(item.text, text, printed)) return true;
    }
    return TableContains(entry.body, text, printed) || TableContains(entry.otherBody, text, printed);
}

}  // namespace dumptool
