// What the filter language reads of one record. The record list and
// commlog-dump each answer it over their own decoding; the evaluator asks
// only for what the expression names, so a record can decode lazily.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace logformat {

// The fields a record answers by id; names are resolved when parsing.
enum class FilterField : uint8_t {
    // Header values, as commlog-dump prints them.
    FunctionNo,
    SenderMark,
    ReturnCode,
    PacketMark,
    IsResponse,  // 0 or 1
    Priority,
    Language,
    LivingTime,
    ErrorNo,
    ErrorInfo,  // text
    ARInfo,     // text
    SystemNo,
    HeaderLength,
    BizLength,
    // The entry itself, known before any decoding.
    Entry,    // the index as the reader numbers it
    Length,   // bytes
    Decoded,  // 0 or 1: the record decoded, as the reader counts it
    // The record list only; commlog-dump answers them absent.
    Time,      // text, "HH:MM:SS.mmm"
    Latency,   // milliseconds from a request to its answer
    Answered,  // 0 or 1
    Marked,    // 0 or 1
};
inline constexpr size_t kFilterFieldCount = static_cast<size_t>(FilterField::Marked) + 1;

// One field's answer. A text view lives until the next call on the record
// with the same scratch.
struct FilterValue {
    enum class Kind : uint8_t {
        Absent,  // the record has no such value (not decoded, not a list record)
        Number,
        Text,
        Unknown,  // only from a partial record: not known yet
    };
    Kind kind = Kind::Absent;
    // For a partial record: the number is the value when the field is there
    // at all (a function number peeked before the header is decoded).
    bool orAbsent = false;
    double number = 0;
    std::string_view text;

    static FilterValue Absent() { return {}; }
    static FilterValue Of(double n) { return {Kind::Number, false, n, {}}; }
    static FilterValue Of(std::string_view t) { return {Kind::Text, false, 0, t}; }
    static FilterValue Unknown() { return {Kind::Unknown, false, 0, {}}; }
    static FilterValue NumberOrAbsent(double n) { return {Kind::Number, true, n, {}}; }
};

// One body as a table. Values are the cells' texts before escaping for
// output (numbers in decimal, a raw field's length).
class FilterBody {
public:
    virtual ~FilterBody() = default;
    virtual size_t FieldCount() const = 0;
    virtual std::string_view FieldName(size_t field) const = 0;
    // A secret field (its name is a mask field): the evaluator never reads
    // its cells unless secrets are shown.
    virtual bool Masked(size_t field) const = 0;
    virtual size_t RowCount() const = 0;
    // The true value, never the mask; the view lives until the next call
    // with the same scratch.
    virtual std::string_view Cell(size_t row, size_t field, std::string& scratch) const = 0;
};

enum class FilterBodyKind : uint8_t { Main, Other };

// A test of one printed text, given to FilterRecord::SearchPrintedText.
class FilterTextTest {
public:
    virtual bool operator()(std::string_view printed) const = 0;

protected:
    ~FilterTextTest() = default;
};

class FilterRecord {
public:
    virtual ~FilterRecord() = default;
    // A header, entry or list field; Absent when the record has none.
    virtual FilterValue Field(FilterField field, std::string& scratch) const = 0;
    // The body of that kind, or nullptr when the record has none. Asked
    // only when the expression names a body field.
    virtual const FilterBody* Body(FilterBodyKind kind) const = 0;
    // True when test holds for one of the texts a bare quoted search looks
    // through, each as it is printed (commlog-dump's --grep: every header
    // value, then every cell of both bodies, escaped as printed, masked
    // cells as "******"). Asked only for a bare text or the "text" field.
    virtual bool SearchPrintedText(const FilterTextTest& test) const = 0;
    // A record seen before decoding: its bodies and printed texts are not
    // known (never asked), and Field may answer Unknown or NumberOrAbsent.
    virtual bool Partial() const { return false; }
};

}  // namespace logformat
