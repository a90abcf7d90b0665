// One stored record as the filter language reads it: header fields through
// the header unpacker, body fields through the body unpackers (by first
// byte), and the list's own time, latency, answered and marked. The header
// is unpacked only when the expression asks for it, a body column only when
// a test names it. Masked fields never match: their cells are never read.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cominfo/list/RecordSource.h"
#include "cominfo/list/RowFacts.h"
#include "logformat/FilterRecord.h"

namespace recordlist {

// The list facts of a record, known to the engine without decoding.
struct ListFacts {
    int32_t index = 0;
    int64_t timeUs = 0;
    PairInfo pair;
    bool marked = false;
};

class FilterView final : public logformat::FilterRecord {
public:
    explicit FilterView(RecordSource& source) : source_(source) {}

    // The record at index to answer for from now on, with no list facts
    // (time absent, no pair, not marked) until SetListFacts gives them.
    // headerHeld: the header unpacker holds it already (capture has just
    // unpacked it), with answer headerOk.
    // Inline, as a walk over the store calls it for every record. Each
    // field is set on its own: a whole ListFacts built by the caller and
    // copied in was read back before its parts had landed, a stall.
    void Point(int32_t index, bool headerHeld = false, bool headerOk = false) {
        facts_.index = index;
        facts_.timeUs = 0;
        facts_.pair = PairInfo{};
        facts_.marked = false;
        if (!batch_) header_ = source_.HeaderUnpacker();
        unpacked_ = headerHeld;
        decoded_ = headerHeld && headerOk && header_;
        mainAsked_ = otherAsked_ = false;
        holder_ = nullptr;
        haveRecord_ = false;
    }
    // As Point, with the record's bytes as the source's At gives them.
    void Point(int32_t index, const RecordBytes& record) {
        Point(index);
        record_ = record;
        haveRecord_ = true;
    }
    void SetListFacts(int64_t timeUs, const PairInfo& pair, bool marked);

    // Records tested between these two make no other use of the header
    // unpacker, and the log window's unpackers stay as they are: the log
    // window is told once that the list took it, and asked once for it.
    void BeginBatch();
    void EndBatch() { batch_ = false; }

    logformat::FilterValue Field(logformat::FilterField field, std::string& scratch) const override;
    const logformat::FilterBody* Body(logformat::FilterBodyKind kind) const override;
    bool SearchPrintedText(const logformat::FilterTextTest& test) const override;

private:
    // A body as a table, read from its unpacker row by row as the
    // evaluator walks a column; kept from one record to the next.
    class Table final : public logformat::FilterBody {
    public:
        // Opens the body; false when it has no table to give.
        bool Open(IBizUnpacker& unpacker, const uint8_t* data, int32_t length, const Table** holder);
        // The file-data layout: one field, FileSize, holding the length.
        void OpenFileSize(int32_t length);
        size_t FieldCount() const override { return names_.size(); }
        std::string_view FieldName(size_t field) const override { return names_[field]; }
        bool Masked(size_t field) const override;
        size_t RowCount() const override { return rows_; }
        std::string_view Cell(size_t row, size_t field, std::string& scratch) const override;

    private:
        // Puts the unpacker on row: on from where it is, or from the first.
        bool Seek(size_t row) const;

        IBizUnpacker* unpacker_ = nullptr;
        const uint8_t* data_ = nullptr;
        int32_t length_ = 0;
        // Which table the shared unpacker holds open.
        const Table** holder_ = nullptr;
        std::vector<std::string> names_;
        // Per field: 0 not tested yet, 1 plain, 2 masked; tested when asked.
        mutable std::vector<uint8_t> masked_;
        size_t rows_ = 0;
        std::string fileSize_;
        mutable size_t row_ = 0;
    };

    // True when the header unpacker holds the record and it decoded.
    bool Header() const { return unpacked_ ? decoded_ : UnpackHeader(); }
    bool UnpackHeader() const;
    const RecordBytes& Record() const;
    const Table* MainBody() const;
    const Table* OtherBody() const;
    IBizUnpacker* BodyUnpacker(uint8_t firstByte) const;

    RecordSource& source_;
    ListFacts facts_;
    // The record's bytes, asked for at most once per record pointed at.
    mutable RecordBytes record_;
    mutable bool haveRecord_ = false;
    // The header unpacker, asked for once per record pointed at or once per
    // batch.
    IX7CommDataUnpacker* header_ = nullptr;
    bool batch_ = false;
    mutable bool taken_ = false;
    mutable bool unpacked_ = false;
    mutable bool decoded_ = false;
    mutable bool mainAsked_ = false, otherAsked_ = false;
    mutable bool hasMain_ = false, hasOther_ = false;
    mutable Table main_, other_;
    mutable const Table* holder_ = nullptr;
};

}  // namespace recordlist
