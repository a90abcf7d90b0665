/*
 * Reads cells back as values or text and manages the buffer that holds their long texts.
 * Overwriting a long text only adds its bytes to dead_; SetLongText later has Compact rebuild the
 * buffer when the waste is large.
 */
#include "platform/GridCells.h"

#include <limits>
#include <stdexcept>

namespace platform {

Variant GridCells::Get(size_t i) const {
    const Cell& cell = cells_[i];
    switch (cell.kind_) {
        case Kind::Integer:
            return Variant(cell.Read<int64_t>());
        case Kind::Float:
            return Variant(cell.Read<double>());
        case Kind::ShortText:
            return Variant(std::string(cell.bytes_, cell.length_));
        case Kind::LongText:
            return Variant(std::string(LongText(cell)));
        case Kind::Null:
            break;
    }
    return Variant();
}

std::string GridCells::Text(size_t i) const {
    const Cell& cell = cells_[i];
    switch (cell.kind_) {
        case Kind::ShortText:
            return std::string(cell.bytes_, cell.length_);
        case Kind::LongText:
            return std::string(LongText(cell));
        case Kind::Integer:
        case Kind::Float:
        case Kind::Null:
            break;
    }
    return Get(i).ToText();
}

void GridCells::Clear() {
    // An empty cell is all zero bytes.
    if (!cells_.empty()) std::memset(static_cast<void*>(cells_.data()), 0, cells_.size() * sizeof(Cell));
    texts_.clear();
    dead_ = 0;
}

void GridCells::SetLongText(Cell& cell, std::string_view text) {
    if (text.size() > std::numeric_limits<uint32_t>::max()) throw std::length_error("cell text too long");
    const size_t live = texts_.size() - dead_;
    // With 2 MiB dead and 1 MiB live the buffer is compacted; below 1 MiB dead it is left alone.
    // This must precede taking the offset, which compaction would change.
    if (dead_ > live && dead_ > (size_t{1} << 20)) Compact();
    const uint64_t offset = texts_.size();
    // Appending may throw, so it comes before the cell or dead_ is touched.
    texts_.append(text);
    Forget(cell);
    cell.Hold(Kind::LongText, offset);
    const auto length = static_cast<uint32_t>(text.size());
    std::memcpy(cell.bytes_ + 8, &length, sizeof length);
    cell.length_ = 0;
}

void GridCells::Compact() {
    std::string next;
    next.reserve(texts_.size() - dead_);
    for (const Cell& cell : cells_)
        if (cell.kind_ == Kind::LongText) next.append(LongText(cell));
    // Nothing below throws: the offsets follow the order just written.
    uint64_t offset = 0;
    // Same cell order as the first pass: long texts of 20 and 30 bytes get offsets 0 and 20.
    for (Cell& cell : cells_)
        if (cell.kind_ == Kind::LongText) {
            std::memcpy(cell.bytes_, &offset, sizeof offset);
            offset += cell.LongLength();
        }
    texts_.swap(next);
    dead_ = 0;
}

void GridCells::AdoptionDone() noexcept {
    size_t live = 0;
    for (const Cell& cell : cells_)
        if (cell.kind_ == Kind::LongText) live += cell.LongLength();
    // Of 100 bytes taken over, 60 still referenced leave 40 dead. This relies on each source cell
    // being adopted at most once.
    dead_ = texts_.size() - live;
}

}  // namespace platform
