#include "cominfo/list/Pairing.h"

namespace recordlist {

void Pairing::Reset(int64_t firstSeq) {
    firstSeq_ = firstSeq;
    rows_.clear();
    tops_.clear();
}

const Pairing::Row* Pairing::RowOf(int64_t seq) const {
    if (seq < firstSeq_ || seq >= EndSeq()) return nullptr;
    return &rows_[static_cast<size_t>(seq - firstSeq_)];
}

Pairing::Row* Pairing::RowOf(int64_t seq) {
    return const_cast<Row*>(static_cast<const Pairing*>(this)->RowOf(seq));
}

int64_t Pairing::Top(const PairKey& key) const {
    const auto found = tops_.find(key);
    if (found == tops_.end() || found->second < firstSeq_) return -1;
    return found->second;
}

void Pairing::SetTop(const PairKey& key, int64_t seq) {
    if (seq < 0) {
        tops_.erase(key);
    } else {
        tops_[key] = seq;
    }
}

int64_t Pairing::Add(const PairFacts& facts) {
    const int64_t seq = EndSeq();
    Row row;
    int64_t answered = -1;
    if (facts.decoded && !facts.response) {
        const int64_t top = Top(facts.key);
        row.flags = kWaiting;
        row.link = top < 0 ? 0 : static_cast<int32_t>(top - seq);
        SetTop(facts.key, seq);
    } else if (facts.decoded) {
        row.flags = kResponse;
        const int64_t top = Top(facts.key);
        if (top >= 0) {
            Row& request = *RowOf(top);
            const int64_t next = request.link != 0 ? top + request.link : -1;
            SetTop(facts.key, next >= firstSeq_ ? next : -1);
            request.flags = static_cast<uint8_t>((request.flags & ~kWaiting) | kPaired);
            request.link = static_cast<int32_t>(seq - top);
            row.flags |= kPaired;
            row.link = static_cast<int32_t>(top - seq);
            answered = top;
        }
    }
    rows_.push_back(row);
    SweepStale();
    return answered;
}

void Pairing::DropOldest() {
    if (rows_.empty()) return;
    rows_.pop_front();
    ++firstSeq_;
}

// Undone in the reverse order of Add: with every newer record gone, the
// request this answer took is again on top of its key's stack, and a
// waiting request is on top of its own.
void Pairing::DropNewest(const PairFacts& facts) {
    if (rows_.empty()) return;
    const int64_t seq = EndSeq() - 1;
    const Row row = rows_.back();
    rows_.pop_back();
    if (!facts.decoded) return;
    if ((row.flags & kWaiting) != 0) {
        const int64_t next = row.link != 0 ? seq + row.link : -1;
        SetTop(facts.key, next >= firstSeq_ ? next : -1);
    } else if ((row.flags & (kResponse | kPaired)) == (kResponse | kPaired)) {
        const int64_t requestSeq = seq + row.link;
        Row* request = RowOf(requestSeq);
        if (!request) return;
        const int64_t top = Top(facts.key);
        request->flags = static_cast<uint8_t>((request->flags & ~kPaired) | kWaiting);
        request->link = top < 0 ? 0 : static_cast<int32_t>(top - requestSeq);
        SetTop(facts.key, requestSeq);
    }
}

int64_t Pairing::Partner(int64_t seq) const {
    const Row* row = RowOf(seq);
    if (!row || (row->flags & kPaired) == 0) return -1;
    const int64_t other = seq + row->link;
    return RowOf(other) ? other : -1;
}

bool Pairing::IsResponse(int64_t seq) const {
    const Row* row = RowOf(seq);
    return row && (row->flags & kResponse) != 0;
}

bool Pairing::IsWaiting(int64_t seq) const {
    const Row* row = RowOf(seq);
    return row && (row->flags & kWaiting) != 0;
}

bool Pairing::Marked(int64_t seq) const {
    const Row* row = RowOf(seq);
    return row && (row->flags & kMarked) != 0;
}

void Pairing::SetMarked(int64_t seq, bool marked) {
    Row* row = RowOf(seq);
    if (!row) return;
    row->flags = static_cast<uint8_t>(marked ? row->flags | kMarked : row->flags & ~kMarked);
}

// Every live top is a stored record, so after a sweep the hash holds no
// more keys than records; sweeping only past twice that keeps Add O(1)
// amortised.
void Pairing::SweepStale() {
    if (tops_.size() <= 2 * rows_.size() + 64) return;
    std::erase_if(tops_, [this](const auto& entry) { return entry.second < firstSeq_; });
}

}  // namespace recordlist
