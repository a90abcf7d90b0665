// The record list's engine: per record of the store, while the list exists,
// a sequence number, the request/answer pair, the mark, the header facts
// decoded on demand, and the filter that decides which records are shown.
// It knows the log window only as a RecordSource and follows the store
// through StoreEvents; its window reads the shown rows from here and hears
// of their changes through a RowsObserver.
//
// Rows are the shown records in store order (all of them without a filter);
// indices are store indices (0 the oldest), positions "of now": they shift
// as the store evicts.
#pragma once

#include <QTimer>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "cominfo/list/RecordSource.h"
#include "cominfo/list/RowFacts.h"
#include "logformat/Filter.h"

namespace recordlist {

class RowsObserver {
public:
    virtual ~RowsObserver() = default;
    // Shown rows [first, first + count) are new: at the end as records
    // arrive, anywhere when a filter on answered or marked takes a row in.
    virtual void RowsInserted(int32_t first, int32_t count) = 0;
    // Shown rows [first, first + count) are gone: at the front when the
    // store evicts, at the back when it is trimmed.
    virtual void RowsRemoved(int32_t first, int32_t count) = 0;
    // A filter on answered or marked let shown rows go, anywhere, whose
    // records stay in the store: no record came or went with them.
    virtual void RowsDropped(int32_t first, int32_t count) { RowsRemoved(first, count); }
    // Every row may have changed: the store was emptied, a filter applied.
    virtual void RowsReset() = 0;
    // The cells of shown rows [first, last] changed (a pair found, a mark).
    virtual void RowsChanged(int32_t first, int32_t last) = 0;
    // The log window shows the record at this store index now (unclamped).
    virtual void CurrentChanged(int32_t index) = 0;
    // A filter over the stored records: done of total tested so far.
    virtual void FilterProgress(int64_t done, int64_t total) = 0;
    // The filter has tested every stored record, or was cancelled.
    virtual void FilterFinished(bool cancelled) = 0;
    // With a filter applied, the store gained or lost records without a
    // shown row coming or going with them (records the filter hides).
    virtual void StoreCountChanged() {}
    // The log window is going away; the list must not call the engine again
    // except to destroy it.
    virtual void SourceDestroyed() = 0;
};

class RecordList final : public StoreEvents {
public:
    // Pairs the records already in the store (one header unpack each):
    // those it can within pairNow at once, the rest in slices on the event
    // loop; a record not reached yet shows no pair.
    explicit RecordList(RecordSource& source,
                        std::chrono::microseconds pairNow = std::chrono::milliseconds(10));
    ~RecordList() override;
    RecordList(const RecordList&) = delete;
    RecordList& operator=(const RecordList&) = delete;

    void SetObserver(RowsObserver* observer) { observer_ = observer; }
    RecordSource& Source() { return source_; }

    // Shown rows.
    int32_t RowCount() const;
    int32_t IndexOfRow(int32_t row) const;    // -1 out of range
    int32_t RowOfIndex(int32_t index) const;  // -1 when not shown

    // Per store index; out of range gives the defaults.
    int64_t SeqAt(int32_t index) const;
    int64_t TimeAt(int32_t index) const;  // microseconds since the epoch
    RowFacts Facts(int32_t index);        // may unpack the header
    PairInfo Pair(int32_t index) const;
    Summary SummaryAt(int32_t index);  // may unpack header and body

    bool Marked(int32_t index) const;
    void SetMarked(int32_t index, bool marked);
    // The next marked record after index (wrapping), or before it, among
    // those shown; -1 when none.
    int32_t NextMarked(int32_t index) const;
    int32_t PreviousMarked(int32_t index) const;

    // Parses text and, when it is good, starts testing every stored record
    // against it in slices on the event loop; an empty text shows every
    // record. A bad text changes nothing and says why.
    FilterOutcome ApplyFilter(const std::string& text);
    // Stops a running filter; every record is shown again.
    void CancelFilter();
    const std::string& FilterText() const { return filterText_; }
    bool FilterRunning() const;
    // Tests records until budget is spent or all are done; true when done.
    // The event loop runs it; tests and benchmarks may call it directly.
    // Records still waiting for their pairs are paired first.
    bool RunFilterSlice(std::chrono::microseconds budget);

    // Stored records not paired yet, and pairing them until budget is
    // spent (true when all are); the event loop runs it too.
    bool PairingPending() const;
    bool PairSlice(std::chrono::microseconds budget);

    // StoreEvents.
    void Appended(bool headerHeld, bool headerOk) override;
    void Trimming(int32_t keep) override;
    void Trimmed() override;
    void Cleared() override;
    void CurrentChanged(int32_t index) override;
    void SourceDestroyed() override;

private:
    class Impl;
    // The filter's answer for the record at index; headerHeld as for FilterView.
    bool Matches(int32_t index, bool headerHeld, bool headerOk);
    // The same for the record the view points at.
    bool MatchesPointed(int32_t index);
    bool MarkShown(int32_t index) const;
    void ListFactsChanged(int32_t index);
    void StartFilter(logformat::Filter filter);
    void PairStoredAgain(std::chrono::microseconds pairNow);
    void RunSlice();
    void DropFilter();
    void DropEvicted();
    RecordSource& source_;
    RowsObserver* observer_ = nullptr;
    std::string filterText_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace recordlist
