// Records for the filter language's tests, answering the record interface
// from plain values, and noting which parts of them a filter asked for.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "logformat/Filter.h"
#include "logformat/MaskFields.h"

namespace filtertest {

// Keeps a log record's header fields, bodies and printed texts in plain containers and hands them
// out through the interface a filter reads. A record is built by chained setters, each returning
// the record itself, and then read through const methods. A field without a value reads as absent,
// or as unknown once some field has been peeked. Asking for a body or for the printed texts leaves
// a mark in a public flag, so a test can check afterwards what the filter touched. The three
// functions at the end build ready-made records, new on each call.
class TableBody final : public logformat::FilterBody {
public:
    TableBody(std::vector<std::string> names, std::vector<std::vector<std::string>> rows)
        : names_(std::move(names)), rows_(std::move(rows)) {}

    size_t FieldCount() const override { return names_.size(); }
    std::string_view FieldName(size_t field) const override { return names_[field]; }
    // Judges by the name alone. Cell still returns the plain text of a masked field, so hiding it
    // is left to the filter.
    bool Masked(size_t field) const override { return logformat::IsMaskedFieldName(names_[field]); }
    size_t RowCount() const override { return rows_.size(); }
    // The view points into rows_, so it holds no longer than this body does. Each row needs a cell
    // for every name, as the index is not checked.
    std::string_view Cell(size_t row, size_t field, std::string&) const override { return rows_[row][field]; }

private:
    std::vector<std::string> names_;
    std::vector<std::vector<std::string>> rows_;
};

class TableRecord final : public logformat::FilterRecord {
public:
    using Value = std::variant<double, std::string>;

    // Integer literals land here too, even 0: going from int to double is a standard conversion
    // and ranks above building a string.
    TableRecord& Set(logformat::FilterField field, double number) {
        fields_[static_cast<size_t>(field)] = number;
        return *this;
    }
    TableRecord& Set(logformat::FilterField field, std::string text) {
        fields_[static_cast<size_t>(field)] = std::move(text);
        return *this;
    }
    TableRecord& Main(TableBody body) {
        main_ = std::move(body);
        return *this;
    }
    TableRecord& Other(TableBody body) {
        other_ = std::move(body);
        return *this;
    }
    // Replaces the whole list rather than adding to it.
    TableRecord& Printed(std::vector<std::string> texts) {
        printed_ = std::move(texts);
        return *this;
    }
    // A partial record, seen before decoding, that knows field may be value.
    TableRecord& Peeked(logformat::FilterField field, double value) {
        partial_ = true;
        peeked_[static_cast<size_t>(field)] = value;
        return *this;
    }

    logformat::FilterValue Field(logformat::FilterField field, std::string&) const override {
        const size_t i = static_cast<size_t>(field);
        // A peeked number wins over one that was set, and is handed out as a number that may still
        // prove absent. With Entry set to 4 and FunctionNo peeked as 7, entry is surely 4, fn is 7
        // or absent, and err is unknown.
        if (peeked_[i]) return logformat::FilterValue::NumberOrAbsent(*peeked_[i]);
        const std::optional<Value>& value = fields_[i];
        if (!value) return partial_ ? logformat::FilterValue::Unknown() : logformat::FilterValue::Absent();
        if (const double* number = std::get_if<double>(&*value)) return logformat::FilterValue::Of(*number);
        return logformat::FilterValue::Of(std::string_view(std::get<std::string>(*value)));
    }
    const logformat::FilterBody* Body(logformat::FilterBodyKind kind) const override {
        // Set before looking, so asking for a body the record lacks counts as well.
        bodiesAsked = true;
        const std::optional<TableBody>& body = kind == logformat::FilterBodyKind::Main ? main_ : other_;
        return body ? &*body : nullptr;
    }
    bool SearchPrintedText(const logformat::FilterTextTest& test) const override {
        textAsked = true;
        // Each text is tested by itself, so a match cannot run from one text into the next.
        for (const std::string& text : printed_)
            if (test(text)) return true;
        return false;
    }
    bool Partial() const override { return partial_; }

    mutable bool bodiesAsked = false;
    mutable bool textAsked = false;

private:
    std::array<std::optional<Value>, logformat::kFilterFieldCount> fields_;
    std::array<std::optional<double>, logformat::kFilterFieldCount> peeked_;
    std::optional<TableBody> main_;
    std::optional<TableBody> other_;
    std::vector<std::string> printed_;
    bool partial_ = false;
};

// A request with a body holding a secret, its answer with an error, both
// bodies and the list's fields, and an entry that did not decode.
inline TableRecord Request() {
    TableRecord r;
    // Time, Latency and Marked stay unset and so read as absent. The printed texts are written out
    // by hand, not derived from the body, so a change to one needs the same change in the other.
    r.Set(logformat::FilterField::FunctionNo, 331100)
        .Set(logformat::FilterField::SenderMark, 7)
        .Set(logformat::FilterField::ReturnCode, 0)
        .Set(logformat::FilterField::PacketMark, 1)
        .Set(logformat::FilterField::IsResponse, 0)
        .Set(logformat::FilterField::Priority, 8)
        .Set(logformat::FilterField::ErrorNo, 0)
        .Set(logformat::FilterField::ErrorInfo, "")
        .Set(logformat::FilterField::ARInfo, "grp#12")
        .Set(logformat::FilterField::Entry, 0)
        .Set(logformat::FilterField::Length, 140)
        .Set(logformat::FilterField::Decoded, 1)
        .Main(TableBody({"account", "amount", "Password"},
                        {{"10001", "250.5", "s3cret"}, {"10002", "50", "s3cret"}}))
        .Printed({"331100", "7", "grp#12", "10001", "250.5", "******", "10002", "50", "******"});
    return r;
}

inline TableRecord Answer() {
    TableRecord r;
    r.Set(logformat::FilterField::FunctionNo, 331100)
        .Set(logformat::FilterField::SenderMark, 7)
        .Set(logformat::FilterField::PacketMark, 1)
        .Set(logformat::FilterField::IsResponse, 1)
        .Set(logformat::FilterField::ErrorNo, 302)
        .Set(logformat::FilterField::ErrorInfo, "Insufficient Funds")
        .Set(logformat::FilterField::ARInfo, "")
        .Set(logformat::FilterField::Entry, 1)
        .Set(logformat::FilterField::Length, 90)
        .Set(logformat::FilterField::Decoded, 1)
        .Set(logformat::FilterField::Time, "09:30:00.125")
        .Set(logformat::FilterField::Latency, 12.5)
        .Set(logformat::FilterField::Marked, 1)
        .Main(TableBody({"code", "msg"}, {{"A1", "ok"}}))
        .Other(TableBody({"amount"}, {{"1000"}, {"abc"}}))
        .Printed({"331100", "302", "Insufficient Funds", "A1", "ok", "1000", "abc"});
    return r;
}

// Not partial, so its missing function number is absent rather than unknown.
inline TableRecord Undecoded() {
    TableRecord r;
    r.Set(logformat::FilterField::Entry, 2)
        .Set(logformat::FilterField::Length, 3)
        .Set(logformat::FilterField::Decoded, 0);
    return r;
}

}  // namespace filtertest
