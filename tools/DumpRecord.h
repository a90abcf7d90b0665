// An entry as the filter language reads it. The entry is decoded only as
// deep as the expression asks: a test of the header never decodes a body.
#pragma once

#include <optional>

#include "logformat/FilterRecord.h"
#include "tools/DecodedEntry.h"
#include "tools/EntryDecoder.h"

namespace dumptool {

// A body table as the language reads it: the value of a masked field only
// when the decoder was told to show secrets (it is read only then). It may
// be limited to one of its rows.
class FilterTable final : public logformat::FilterBody {
public:
    explicit FilterTable(const BodyTable& table, std::optional<size_t> onlyRow = std::nullopt)
        : table_(table), onlyRow_(onlyRow) {}
    size_t FieldCount() const override { return table_.FieldCount(); }
    std::string_view FieldName(size_t field) const override { return table_.FieldName(field); }
    bool Masked(size_t field) const override { return table_.Masked(field); }
    size_t RowCount() const override { return onlyRow_ ? 1 : table_.RowCount(); }
    std::string_view Cell(size_t row, size_t field, std::string& scratch) const override {
        return table_.Cell(onlyRow_ ? *onlyRow_ : row, field, scratch);
    }

private:
    const BodyTable& table_;
    std::optional<size_t> onlyRow_;
};

// The record of a decoded entry; decoding it deeper when asked updates
// entry in place, so the output reuses it.
class DumpRecord final : public logformat::FilterRecord {
public:
    DumpRecord(DecodedEntry& entry, EntryDecoder& decoder) : entry_(entry), decoder_(decoder) {}

    logformat::FilterValue Field(logformat::FilterField field, std::string& scratch) const override;
    const logformat::FilterBody* Body(logformat::FilterBodyKind kind) const override;
    bool SearchPrintedText(const logformat::FilterTextTest& test) const override;

    // From here on the record has only that row of that body, and no other
    // body, in its fields and its printed texts: the row a body-field
    // expression matched is one that matches alone.
    void LimitTo(const DecodedEntry::Row& row);

private:
    void Decode(Depth depth) const { decoder_.Deepen(entry_, depth); }

    DecodedEntry& entry_;
    EntryDecoder& decoder_;
    mutable std::optional<FilterTable> body_, otherBody_;
    std::optional<DecodedEntry::Row> limitedTo_;
};

// An entry before decoding: its index, its length and the function number
// its header would have; the rest unknown.
class PeekedRecord final : public logformat::FilterRecord {
public:
    explicit PeekedRecord(const logformat::Entry& entry);

    logformat::FilterValue Field(logformat::FilterField field, std::string& scratch) const override;
    const logformat::FilterBody* Body(logformat::FilterBodyKind /*kind*/) const override { return nullptr; }
    bool SearchPrintedText(const logformat::FilterTextTest& /*test*/) const override { return false; }
    bool Partial() const override { return true; }

private:
    const logformat::Entry& entry_;
    std::optional<int32_t> function_;  // none: the packet does not decode
};

}  // namespace dumptool
