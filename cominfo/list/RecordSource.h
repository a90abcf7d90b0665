// The log window as the record list knows it, and what the log window tells
// the list. The list never sees the window's fields: it reads the store,
// borrows the host's unpackers and asks for a record to be shown through
// RecordSource, and hears of every change of the store through StoreEvents.
#pragma once

#include <cstdint>
#include <vector>

#include "CollectObject.h"
#include "X7CommObject.h"
#include "i18n.h"

class QWidget;

namespace recordlist {

class StoreEvents;

// A stored record's bytes, borrowed until the store next changes; data is
// null for an entry whose copy could not be allocated.
struct RecordBytes {
    const uint8_t* data = nullptr;
    int32_t size = 0;
};

class RecordSource {
public:
    virtual ~RecordSource() = default;

    // The store: index 0 the oldest. FirstSeq is the sequence number of the
    // record at index 0: eviction raises it by one per record, emptying by
    // the count emptied, trimming the newest leaves it, so the record at
    // index i keeps FirstSeq() + i for as long as it is stored.
    virtual int32_t Count() const = 0;
    virtual int64_t FirstSeq() const = 0;
    virtual RecordBytes At(int32_t index) const = 0;
    // At of the records from index first on, as many as fit in out up to
    // the newest: a walk over the store makes one call for many records.
    // Answers how many it gave.
    virtual int32_t Span(int32_t first, RecordBytes* out, int32_t max) const = 0;
    // When the callback copied the record: microseconds since the epoch, wall
    // clock; 0 for an empty entry (no copy, no time).
    virtual int64_t TimeAt(int32_t index) const = 0;

    // The host's unpackers, or null. Before the list unpacks anything with
    // the header unpacker it calls HeaderUnpackerTaken(), so that the log
    // window forgets which record the unpacker holds.
    virtual IX7CommDataUnpacker* HeaderUnpacker() = 0;
    virtual IBizUnpacker* Biz1Unpacker() = 0;
    virtual IBizUnpacker* Biz2Unpacker() = 0;
    virtual void HeaderUnpackerTaken() = 0;
    virtual ITranslator* Translator() = 0;

    // The record the log window shows (FCurIndex as it stands, unclamped),
    // and showing one as the navigation buttons do: FCurIndex, then a repaint.
    virtual int32_t CurrentIndex() const = 0;
    virtual void ShowRecordAt(int32_t index) = 0;

    // The log window's auto-roll box, which would take it from a record the
    // user chose in the list with the next capture. PauseAutoRoll unchecks
    // it, as the user would, when checked; ResumeAutoRoll checks it again
    // when a pause unchecked it and nobody has changed the box since.
    virtual void PauseAutoRoll() = 0;
    virtual void ResumeAutoRoll() = 0;

    // Saves the records of these sequence numbers (in store order) to a file
    // chosen in the log window's save dialog, with its safe save and its
    // messages. Capture goes on while the dialog is open: a record released
    // meanwhile is missing from the file, which is then told as a failure.
    virtual void SaveRecords(const std::vector<int64_t>& seqs) = 0;

    // The log window itself, to own and place the list's window.
    virtual QWidget* Window() = 0;

    // Where the log window reports the store's changes from now on; null
    // stops the reports.
    virtual void Listen(StoreEvents* events) = 0;
};

// Told by the log window after each change, on the GUI thread. A listener
// reads what changed from the source (Count, FirstSeq): one call may stand
// for several evictions. With no listener set the log window calls nothing.
class StoreEvents {
public:
    virtual ~StoreEvents() = default;
    // One record appended, after any eviction it caused. headerHeld: the
    // header unpacker holds the new record (capture unpacked it, answering
    // headerOk), so its getters can be asked without a second unpack.
    virtual void Appended(bool headerHeld, bool headerOk) = 0;
    // SetLogNum is about to keep the oldest keep records and release the
    // newest (they are still readable), and then has done so.
    virtual void Trimming(int32_t keep) = 0;
    virtual void Trimmed() = 0;
    virtual void Cleared() = 0;
    // The log window's FCurIndex changed (unclamped) and it repainted.
    virtual void CurrentChanged(int32_t index) = 0;
    // The log window is going away: no call on the source after this.
    virtual void SourceDestroyed() = 0;
};

}  // namespace recordlist
