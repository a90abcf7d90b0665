#include "cominfo/list/RecordList.h"

#include <array>

#include "cominfo/list/Pairing.h"
#include "cominfo/list/RowDecoder.h"

namespace recordlist {

// The facts and summaries of the rows asked for lately, by sequence
// number: a view asks for each cell of a visible row many times.
class FactsCache {
public:
    struct Entry {
        int64_t seq = -1;
        RowFacts facts;
        bool hasSummary = false;
        Summary summary;
    };
    Entry* Find(int64_t seq) {
        Entry& entry = entries_[Slot(seq)];
        return entry.seq == seq ? &entry : nullptr;
    }
    Entry& Put(int64_t seq, const RowFacts& facts) {
        Entry& entry = entries_[Slot(seq)];
        entry = Entry{seq, facts, false, {}};
        return entry;
    }
    // Sequence numbers come back after a trim: what they named is forgotten.
    void Clear() { entries_.fill(Entry{}); }

private:
    static constexpr size_t kEntries = 1024;
    static size_t Slot(int64_t seq) { return static_cast<size_t>(seq) % kEntries; }
    std::array<Entry, kEntries> entries_{};
};

class RecordList::Impl {
public:
    explicit Impl(RecordSource& from) : source(from), decoder(from) {}

    RecordSource& source;
    RowDecoder decoder;
    Pairing pairing;
    FactsCache cache;
    bool sourceGone = false;
    // Between Trimming and Trimmed.
    int32_t rowsBeforeTrim = 0;
    bool pairAgain = false;

    int64_t SeqOf(int32_t index) const { return pairing.FirstSeq() + index; }
    int32_t IndexOf(int64_t seq) const { return static_cast<int32_t>(seq - pairing.FirstSeq()); }
    int32_t Count() const { return static_cast<int32_t>(pairing.EndSeq() - pairing.FirstSeq()); }
    bool InRange(int32_t index) const { return index >= 0 && index < Count(); }
};

RecordList::RecordList(RecordSource& source) : source_(source), impl_(std::make_unique<Impl>(source)) {
    impl_->pairing.Reset(source_.FirstSeq());
    const int32_t count = source_.Count();
    for (int32_t i = 0; i < count; ++i) impl_->pairing.Add(impl_->decoder.PairFactsAt(i));
    source_.Listen(this);
}

RecordList::~RecordList() {
    if (!impl_->sourceGone) source_.Listen(nullptr);
}

int32_t RecordList::RowCount() const { return impl_->Count(); }

int32_t RecordList::IndexOfRow(int32_t row) const { return impl_->InRange(row) ? row : -1; }

int32_t RecordList::RowOfIndex(int32_t index) const { return impl_->InRange(index) ? index : -1; }

int64_t RecordList::SeqAt(int32_t index) const { return impl_->InRange(index) ? impl_->SeqOf(index) : -1; }

int64_t RecordList::TimeAt(int32_t index) const {
    return impl_->InRange(index) && !impl_->sourceGone ? source_.TimeAt(index) : 0;
}

RowFacts RecordList::Facts(int32_t index) {
    if (!impl_->InRange(index) || impl_->sourceGone) return {};
    const int64_t seq = impl_->SeqOf(index);
    if (const FactsCache::Entry* known = impl_->cache.Find(seq)) return known->facts;
    return impl_->cache.Put(seq, impl_->decoder.Facts(index)).facts;
}

Summary RecordList::SummaryAt(int32_t index) {
    if (!impl_->InRange(index) || impl_->sourceGone) return {};
    const int64_t seq = impl_->SeqOf(index);
    FactsCache::Entry* entry = impl_->cache.Find(seq);
    if (!entry) entry = &impl_->cache.Put(seq, impl_->decoder.Facts(index));
    if (!entry->hasSummary) {
        entry->summary = impl_->decoder.SummaryAt(index);
        entry->hasSummary = true;
    }
    return entry->summary;
}

PairInfo RecordList::Pair(int32_t index) const {
    PairInfo info;
    if (!impl_->InRange(index)) return info;
    const int64_t seq = impl_->SeqOf(index);
    const Pairing& pairing = impl_->pairing;
    if (pairing.IsWaiting(seq)) {
        info.kind = PairInfo::Kind::Waiting;
        return info;
    }
    const int64_t other = pairing.Partner(seq);
    if (other < 0) return info;
    info.other = impl_->IndexOf(other);
    const bool answer = pairing.IsResponse(seq);
    info.kind = answer ? PairInfo::Kind::Answers : PairInfo::Kind::Answered;
    const int32_t request = answer ? info.other : index;
    const int32_t response = answer ? index : info.other;
    info.latencyUs = TimeAt(response) - TimeAt(request);
    return info;
}

bool RecordList::Marked(int32_t index) const {
    return impl_->InRange(index) && impl_->pairing.Marked(impl_->SeqOf(index));
}

void RecordList::SetMarked(int32_t index, bool marked) {
    if (!impl_->InRange(index) || Marked(index) == marked) return;
    impl_->pairing.SetMarked(impl_->SeqOf(index), marked);
    const int32_t row = RowOfIndex(index);
    if (observer_ && row >= 0) observer_->RowsChanged(row, row);
}

int32_t RecordList::NextMarked(int32_t index) const {
    const int32_t count = impl_->Count();
    for (int32_t step = 1; step <= count; ++step) {
        const int32_t at = static_cast<int32_t>((static_cast<int64_t>(index) + step) % count);
        if (at >= 0 && Marked(at)) return at;
    }
    return -1;
}

int32_t RecordList::PreviousMarked(int32_t index) const {
    const int32_t count = impl_->Count();
    for (int32_t step = 1; step <= count; ++step) {
        int64_t at = (static_cast<int64_t>(index) - step) % count;
        if (at < 0) at += count;
        if (Marked(static_cast<int32_t>(at))) return static_cast<int32_t>(at);
    }
    return -1;
}

FilterOutcome RecordList::ApplyFilter(const std::string& text) {
    FilterOutcome outcome;
    if (text.find_first_not_of(" \t") == std::string::npos) {
        filterText_.clear();
        if (observer_) observer_->RowsReset();
        return outcome;
    }
    // The filter language is not wired in yet: every text is refused.
    outcome.ok = false;
    outcome.message = "filters are not available yet";
    outcome.column = 1;
    return outcome;
}

void RecordList::CancelFilter() {}

bool RecordList::FilterRunning() const { return false; }

bool RecordList::RunFilterSlice(std::chrono::microseconds /*budget*/) { return true; }

void RecordList::Appended(bool headerHeld, bool headerOk) {
    Impl& impl = *impl_;
    const int64_t first = source_.FirstSeq();
    int32_t evicted = 0;
    while (impl.pairing.FirstSeq() < first && impl.Count() > 0) {
        impl.pairing.DropOldest();
        ++evicted;
    }
    if (impl.Count() == 0) impl.pairing.Reset(first);
    if (observer_ && evicted > 0) observer_->RowsRemoved(0, evicted);
    const int32_t count = source_.Count();
    const int32_t before = impl.Count();
    for (int32_t i = before; i < count; ++i) {
        const bool held = headerHeld && i == count - 1;
        const PairFacts facts = held ? impl.decoder.HeldPairFacts(headerOk) : impl.decoder.PairFactsAt(i);
        const int64_t answered = impl.pairing.Add(facts);
        if (observer_ && answered >= 0) {
            const int32_t row = RowOfIndex(impl.IndexOf(answered));
            if (row >= 0) observer_->RowsChanged(row, row);
        }
    }
    if (observer_ && count > before) observer_->RowsInserted(before, count - before);
}

// Undone newest first while the records can still be read, or, when more
// go than stay, paired again from the kept ones once they are gone.
void RecordList::Trimming(int32_t keep) {
    Impl& impl = *impl_;
    impl.rowsBeforeTrim = impl.Count();
    if (keep >= impl.Count()) return;
    impl.cache.Clear();
    impl.pairAgain = impl.Count() - keep > keep;
    if (impl.pairAgain) return;
    for (int32_t i = impl.Count() - 1; i >= keep; --i) impl.pairing.DropNewest(impl.decoder.PairFactsAt(i));
}

void RecordList::Trimmed() {
    Impl& impl = *impl_;
    const int32_t count = source_.Count();
    const int32_t before = impl.rowsBeforeTrim;
    if (impl.pairAgain) {
        impl.pairAgain = false;
        impl.pairing.Reset(source_.FirstSeq());
        for (int32_t i = 0; i < count; ++i) impl.pairing.Add(impl.decoder.PairFactsAt(i));
    }
    if (observer_ && before > count) observer_->RowsRemoved(count, before - count);
}

void RecordList::Cleared() {
    impl_->pairing.Reset(source_.FirstSeq());
    impl_->cache.Clear();
    if (observer_) observer_->RowsReset();
}

void RecordList::CurrentChanged(int32_t index) {
    if (observer_) observer_->CurrentChanged(index);
}

void RecordList::SourceDestroyed() {
    impl_->sourceGone = true;
    if (observer_) observer_->SourceDestroyed();
}

}  // namespace recordlist
