#include "cominfo/list/RecordList.h"

#include <algorithm>
#include <array>
#include <optional>

#include "cominfo/list/FilterView.h"
#include "cominfo/list/Pairing.h"
#include "cominfo/list/RowDecoder.h"
#include "logformat/Filter.h"

namespace recordlist {

namespace {
// One slice of a filter run on the event loop: the loop waits no longer
// than this and one record's decode.
constexpr std::chrono::microseconds kSlice{5000};
}  // namespace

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
    explicit Impl(RecordSource& from) : source(from), decoder(from), view(from) {}

    RecordSource& source;
    RowDecoder decoder;
    Pairing pairing{decoder};
    FactsCache cache;
    FilterView view;
    bool sourceGone = false;
    // Between Trimming and Trimmed.
    int32_t rowsBeforeTrim = 0;
    bool pairAgain = false;

    // The filter applied, the sequence numbers of the records it shows, in
    // order, and while it runs over the stored records, the next to test.
    std::optional<logformat::Filter> filter;
    std::deque<int64_t> shown;
    bool running = false;
    int64_t scanNext = 0;
    QTimer timer;

    int64_t SeqOf(int32_t index) const { return pairing.FirstSeq() + index; }
    int32_t IndexOf(int64_t seq) const { return static_cast<int32_t>(seq - pairing.FirstSeq()); }
    int32_t Count() const { return static_cast<int32_t>(pairing.EndSeq() - pairing.FirstSeq()); }
    bool InRange(int32_t index) const { return index >= 0 && index < Count(); }
    // Whether the filter reads time, latency, answered or marked.
    bool needsList = false;
    bool NeedsListFacts() const { return filter && needsList; }
    // The row of seq among the shown, or where it would go.
    int32_t ShownPosition(int64_t seq) const {
        return static_cast<int32_t>(std::lower_bound(shown.begin(), shown.end(), seq) - shown.begin());
    }
};

RecordList::RecordList(RecordSource& source, std::chrono::microseconds pairNow)
    : source_(source), impl_(std::make_unique<Impl>(source)) {
    // A millisecond after each slice ends lets the event loop fall idle, so
    // one that runs until it has nothing left to do (a wait for the window
    // to show, say) returns instead of running every slice.
    impl_->timer.setSingleShot(true);
    impl_->timer.setInterval(1);
    QObject::connect(&impl_->timer, &QTimer::timeout, [this] { RunSlice(); });
    PairStoredAgain(pairNow);
    source_.Listen(this);
}

// Every stored record waits to be paired; what pairNow allows is paired at
// once, the rest in slices on the event loop.
void RecordList::PairStoredAgain(std::chrono::microseconds pairNow) {
    Impl& impl = *impl_;
    impl.pairing.Reset(source_.FirstSeq());
    const int32_t count = source_.Count();
    impl.pairing.AddPending(static_cast<size_t>(std::max(count, 0)));
    if (!impl.decoder.PairUntil(impl.pairing, std::chrono::steady_clock::now() + pairNow)) impl.timer.start();
}

bool RecordList::PairingPending() const { return impl_->pairing.Pending(); }

bool RecordList::PairSlice(std::chrono::microseconds budget) {
    Impl& impl = *impl_;
    if (impl.sourceGone || !impl.pairing.Pending()) return true;
    const bool done = impl.decoder.PairUntil(impl.pairing, std::chrono::steady_clock::now() + budget);
    // The pairs of the records just reached, and of requests they answered.
    if (observer_ && RowCount() > 0) observer_->RowsChanged(0, RowCount() - 1);
    return done;
}

// The event loop's turn: pairing first, as the filter may read the pairs;
// the next turn is asked for while either has work left.
void RecordList::RunSlice() {
    Impl& impl = *impl_;
    if (impl.sourceGone) return;
    if (impl.pairing.Pending()) {
        PairSlice(kSlice);
    } else if (impl.running) {
        RunFilterSlice(kSlice);
    }
    if (impl.pairing.Pending() || impl.running) impl.timer.start();
}

RecordList::~RecordList() {
    impl_->timer.stop();
    if (!impl_->sourceGone) source_.Listen(nullptr);
}

int32_t RecordList::RowCount() const {
    return impl_->filter ? static_cast<int32_t>(impl_->shown.size()) : impl_->Count();
}

int32_t RecordList::IndexOfRow(int32_t row) const {
    if (row < 0 || row >= RowCount()) return -1;
    return impl_->filter ? impl_->IndexOf(impl_->shown[static_cast<size_t>(row)]) : row;
}

int32_t RecordList::RowOfIndex(int32_t index) const {
    if (!impl_->InRange(index)) return -1;
    if (!impl_->filter) return index;
    const int64_t seq = impl_->SeqOf(index);
    const int32_t row = impl_->ShownPosition(seq);
    return row < RowCount() && impl_->shown[static_cast<size_t>(row)] == seq ? row : -1;
}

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
        if (pairing.EverPaired()) info.kind = PairInfo::Kind::Waiting;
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
    ListFactsChanged(index);
}

// A mark the filter hides is no row to go to.
bool RecordList::MarkShown(int32_t index) const { return Marked(index) && RowOfIndex(index) >= 0; }

int32_t RecordList::NextMarked(int32_t index) const {
    const int32_t count = impl_->Count();
    for (int32_t step = 1; step <= count; ++step) {
        const auto at = static_cast<int32_t>((static_cast<int64_t>(index) + step) % count);
        if (at >= 0 && MarkShown(at)) return at;
    }
    return -1;
}

int32_t RecordList::PreviousMarked(int32_t index) const {
    const int32_t count = impl_->Count();
    for (int32_t step = 1; step <= count; ++step) {
        int64_t at = (static_cast<int64_t>(index) - step) % count;
        if (at < 0) at += count;
        if (MarkShown(static_cast<int32_t>(at))) return static_cast<int32_t>(at);
    }
    return -1;
}

bool RecordList::Matches(int32_t index, bool headerHeld, bool headerOk) {
    impl_->view.Point(index, headerHeld, headerOk);
    return MatchesPointed(index);
}

bool RecordList::MatchesPointed(int32_t index) {
    Impl& impl = *impl_;
    // The list's own facts only for a filter that reads them: the times
    // behind them are worth more than the rest of a header test.
    if (impl.NeedsListFacts()) impl.view.SetListFacts(TimeAt(index), Pair(index), Marked(index));
    try {
        return impl.filter->Matches(impl.view);
    } catch (...) {
        // An unpacker that throws leaves the record out.
        return false;
    }
}

// A record's pair or mark changed: a filter that reads them tests it again
// and takes it in or lets it go; otherwise its row only changed.
void RecordList::ListFactsChanged(int32_t index) {
    Impl& impl = *impl_;
    const int32_t row = RowOfIndex(index);
    if (!impl.NeedsListFacts() || (impl.running && impl.SeqOf(index) >= impl.scanNext)) {
        if (observer_ && row >= 0) observer_->RowsChanged(row, row);
        return;
    }
    const bool matches = Matches(index, false, false);
    if (matches == (row >= 0)) {
        if (observer_ && row >= 0) observer_->RowsChanged(row, row);
        return;
    }
    const int64_t seq = impl.SeqOf(index);
    const int32_t at = impl.ShownPosition(seq);
    if (matches) {
        impl.shown.insert(impl.shown.begin() + at, seq);
        if (observer_) observer_->RowsInserted(at, 1);
    } else {
        impl.shown.erase(impl.shown.begin() + at);
        if (observer_) observer_->RowsDropped(at, 1);
    }
}

void RecordList::StartFilter(logformat::Filter filter) {
    Impl& impl = *impl_;
    impl.filter = std::move(filter);
    impl.needsList = impl.filter->Needs().list;
    impl.shown.clear();
    impl.scanNext = impl.pairing.FirstSeq();
    impl.running = true;
    if (observer_) observer_->RowsReset();
    if (observer_) observer_->FilterProgress(0, impl.Count());
    impl.timer.start();
}

void RecordList::DropFilter() {
    Impl& impl = *impl_;
    if (!impl.pairing.Pending()) impl.timer.stop();
    impl.filter.reset();
    impl.shown.clear();
    impl.running = false;
    filterText_.clear();
}

FilterOutcome RecordList::ApplyFilter(const std::string& text) {
    FilterOutcome outcome;
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
        const bool wasRunning = impl_->running;
        DropFilter();
        if (observer_) observer_->RowsReset();
        if (observer_ && wasRunning) observer_->FilterFinished(true);
        return outcome;
    }
    logformat::FilterParse parse = logformat::ParseFilter(text);
    if (!parse.filter) {
        outcome.ok = false;
        outcome.message = parse.error.message;
        outcome.column = static_cast<int32_t>(parse.error.column);
        return outcome;
    }
    filterText_ = text;
    StartFilter(std::move(*parse.filter));
    return outcome;
}

void RecordList::CancelFilter() {
    if (!impl_->running) return;
    DropFilter();
    if (observer_) observer_->RowsReset();
    if (observer_) observer_->FilterFinished(true);
}

bool RecordList::FilterRunning() const { return impl_->running; }

bool RecordList::RunFilterSlice(std::chrono::microseconds budget) {
    Impl& impl = *impl_;
    if (!impl.running || impl.sourceGone) return true;
    // A filter may read pairs: it waits until every record has its pair.
    if (impl.pairing.Pending() && !PairSlice(budget)) {
        if (observer_) observer_->FilterProgress(0, impl.Count());
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + budget;
    const auto firstNew = static_cast<int32_t>(impl.shown.size());
    // The records' bytes a span at a time, and a look at the clock after
    // each: both cost as much as a header field's test, so a span is long
    // when a record's test is at most a header unpack.
    const logformat::FilterNeeds& needs = impl.filter->Needs();
    std::array<RecordBytes, 128> span{};
    const int32_t spanLength = needs.bodies || needs.text ? 16 : static_cast<int32_t>(span.size());
    impl.view.BeginBatch();
    while (impl.scanNext < impl.pairing.EndSeq()) {
        const int32_t first = impl.IndexOf(impl.scanNext);
        const auto length =
            static_cast<int32_t>(std::min<int64_t>(spanLength, impl.pairing.EndSeq() - impl.scanNext));
        const int32_t given = source_.Span(first, span.data(), length);
        for (int32_t i = 0; i < length; ++i) {
            if (i < given) {
                impl.view.Point(first + i, span[static_cast<size_t>(i)]);
            } else {
                impl.view.Point(first + i);
            }
            if (MatchesPointed(first + i)) impl.shown.push_back(impl.scanNext);
            ++impl.scanNext;
        }
        if (std::chrono::steady_clock::now() >= deadline) break;
    }
    impl.view.EndBatch();
    const auto found = static_cast<int32_t>(impl.shown.size()) - firstNew;
    if (observer_ && found > 0) observer_->RowsInserted(firstNew, found);
    const int64_t done = impl.scanNext - impl.pairing.FirstSeq();
    if (observer_) observer_->FilterProgress(done, impl.Count());
    if (impl.scanNext < impl.pairing.EndSeq()) return false;
    impl.running = false;
    if (!impl.pairing.Pending()) impl.timer.stop();
    if (observer_) observer_->FilterFinished(false);
    return true;
}

void RecordList::DropEvicted() {
    Impl& impl = *impl_;
    const int64_t first = source_.FirstSeq();
    int32_t evicted = 0;
    while (impl.pairing.FirstSeq() < first && impl.Count() > 0) {
        impl.pairing.DropOldest();
        ++evicted;
    }
    if (impl.Count() == 0) impl.pairing.Reset(first);
    if (!impl.filter) {
        if (observer_ && evicted > 0) observer_->RowsRemoved(0, evicted);
        return;
    }
    impl.scanNext = std::max(impl.scanNext, impl.pairing.FirstSeq());
    int32_t gone = 0;
    while (!impl.shown.empty() && impl.shown.front() < impl.pairing.FirstSeq()) {
        impl.shown.pop_front();
        ++gone;
    }
    if (observer_ && gone > 0) observer_->RowsRemoved(0, gone);
}

void RecordList::Appended(bool headerHeld, bool headerOk) {
    Impl& impl = *impl_;
    DropEvicted();
    const int32_t count = source_.Count();
    for (int32_t index = impl.Count(); index < count; ++index) {
        // The newest record's header is in the unpacker, by capture's
        // unpack or by this one: pairing and filter read it from there.
        bool held = index == count - 1 && headerHeld;
        bool ok = headerOk;
        int64_t answered = -1;
        if (impl.pairing.Pending()) {
            // Older records wait to be paired: this one waits behind them.
            impl.pairing.AddPending();
        } else {
            if (!held) ok = impl.decoder.UnpackHeader(index);
            held = true;
            // An entry whose copy failed holds no header, whatever capture
            // read: it pairs as it would once the list is opened again.
            if (!source_.At(index).data) ok = false;
            const bool pairedBefore = impl.pairing.EverPaired();
            answered = impl.pairing.Add(impl.decoder.HeldPairFacts(ok));
            // A key read back to pair it moved the unpacker off this record.
            if (impl.decoder.TakeMoved()) held = false;
            // The first pair ever: the waiting requests show that they wait.
            if (!pairedBefore && impl.pairing.EverPaired() && observer_ && RowCount() > 0)
                observer_->RowsChanged(0, RowCount() - 1);
        }
        if (!impl.filter) {
            if (observer_) observer_->RowsInserted(index, 1);
        } else if (!impl.running && Matches(index, held, ok)) {
            impl.shown.push_back(impl.SeqOf(index));
            if (observer_) observer_->RowsInserted(RowCount() - 1, 1);
        }
        if (answered >= 0) ListFactsChanged(impl.IndexOf(answered));
    }
    if (impl.filter && observer_) observer_->StoreCountChanged();
}

// Undone newest first while the records can still be read, or, when more
// go than stay, paired again from the kept ones once they are gone.
void RecordList::Trimming(int32_t keep) {
    Impl& impl = *impl_;
    impl.rowsBeforeTrim = RowCount();
    if (keep >= impl.Count()) return;
    impl.cache.Clear();
    impl.pairAgain = impl.Count() - keep > keep;
    if (impl.pairAgain) return;
    for (int32_t i = impl.Count() - 1; i >= keep; --i) {
        const bool paired = impl.SeqOf(i) < impl.pairing.PairedEnd();
        impl.pairing.DropNewest(paired ? impl.decoder.PairFactsAt(i) : PairFacts{});
    }
}

void RecordList::Trimmed() {
    Impl& impl = *impl_;
    const int32_t count = source_.Count();
    if (impl.pairAgain || impl.Count() > count) {
        impl.pairAgain = false;
        // The kept records keep their marks through the pairing made anew.
        std::vector<int64_t> marked;
        for (int64_t seq = source_.FirstSeq(); seq < source_.FirstSeq() + count; ++seq)
            if (impl.pairing.Marked(seq)) marked.push_back(seq);
        PairStoredAgain(kSlice);
        for (int64_t seq : marked) impl.pairing.SetMarked(seq, true);
    }
    if (impl.NeedsListFacts()) {
        // Requests whose answers went wait again: a filter on them starts over.
        StartFilter(*impl.filter);
        return;
    }
    const int32_t before = impl.rowsBeforeTrim;
    if (impl.filter) {
        impl.scanNext = std::min(impl.scanNext, impl.pairing.EndSeq());
        while (!impl.shown.empty() && impl.shown.back() >= impl.pairing.EndSeq()) impl.shown.pop_back();
    }
    if (observer_ && before > RowCount()) observer_->RowsRemoved(RowCount(), before - RowCount());
    if (impl.filter && observer_) observer_->StoreCountChanged();
}

void RecordList::Cleared() {
    Impl& impl = *impl_;
    impl.pairing.Reset(source_.FirstSeq());
    impl.cache.Clear();
    impl.shown.clear();
    impl.scanNext = impl.pairing.FirstSeq();
    if (observer_) observer_->RowsReset();
}

void RecordList::CurrentChanged(int32_t index) {
    if (observer_) observer_->CurrentChanged(index);
}

void RecordList::SourceDestroyed() {
    impl_->sourceGone = true;
    impl_->timer.stop();
    impl_->running = false;
    if (observer_) observer_->SourceDestroyed();
}

}  // namespace recordlist
