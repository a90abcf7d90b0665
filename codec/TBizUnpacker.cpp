/*
 * Turns a packet body into an index of cell positions over a private copy of its bytes, and
 * answers fields and values from that index. Open does all the parsing; GetField then hands out
 * field objects made in advance. These hold no value: they read the cell at the unpacker's current
 * row when asked, so one object follows the cursor. The next Open destroys them, so no field
 * pointer may be kept across it.
 */
#include "codec/TBizUnpacker.h"

std::string TBizField::GetName() {
    return owner_ ? owner_->index_.fields[static_cast<size_t>(index_)].name : std::string();
}

char TBizField::GetFieldType() {
    return owner_ ? static_cast<char>(owner_->index_.fields[static_cast<size_t>(index_)].type) : ' ';
}

const codec::CellRef* TBizField::Cell() const {
    // The row test must precede the lookup: after the last Next, row_ equals rowCount and names no
    // cell.
    if (!owner_ || owner_->row_ >= owner_->index_.rowCount) return nullptr;
    const codec::CellRef& cell =
        owner_->index_.Cell(static_cast<size_t>(owner_->row_), static_cast<size_t>(index_));
    return cell.IsNull() ? nullptr : &cell;
}

int32_t TBizField::GetRawLength() {
    const codec::CellRef* cell = Cell();
    if (!cell || owner_->index_.fields[static_cast<size_t>(index_)].type != codec::FieldType::Raw) return 0;
    return static_cast<int32_t>(cell->length);
}

Variant TBizField::GetValue() {
    const codec::CellRef* cell = Cell();
    if (!cell) return Variant();
    return codec::CellValue(owner_->format_, owner_->index_.fields[static_cast<size_t>(index_)].type,
                            owner_->bytes_.data(), *cell);
}

IBizField* TBizUnpacker::GetField(const Variant& key) {
    const auto count = static_cast<int64_t>(fieldObjects_.size());
    if (key.IsInteger()) {
        const int64_t i = key.AsInteger();
        if (i < 0 || i >= count) return &emptyField_;
        lastIndex_ = static_cast<int32_t>(i);
        return &fieldObjects_[static_cast<size_t>(i)];
    }
    if (!key.IsText()) return &emptyField_;
    const std::string& name = key.AsText();
    // A repeated name still gives its first field: with fields a, b, a, index 2 followed by the
    // name "a" matches here, and firstOfName_[2] leads to field 0, as the map would.
    if (lastIndex_ >= 0 && lastIndex_ < count && index_.fields[static_cast<size_t>(lastIndex_)].name == name)
        return &fieldObjects_[static_cast<size_t>(firstOfName_[static_cast<size_t>(lastIndex_)])];
    auto it = byName_.find(name);
    if (it == byName_.end()) return &emptyField_;
    lastIndex_ = it->second;
    return &fieldObjects_[static_cast<size_t>(it->second)];
}

void TBizUnpacker::Clear() {
    index_ = codec::BodyIndex();
    fieldObjects_.clear();
    byName_.clear();
    firstOfName_.clear();
    row_ = 0;
    lastIndex_ = -1;
}

void TBizUnpacker::Open(const void* data, int32_t len) {
    // A fresh copy before the old one goes: data may point into it.
    std::vector<uint8_t> copy;
    if (data && len > 0) {
        const auto* p = static_cast<const uint8_t*>(data);
        copy.assign(p, p + len);
    }
    Clear();
    bytes_.swap(copy);
    std::optional<codec::BodyIndex> index = codec::IndexBody(bytes_.data(), bytes_.size(), format_);
    if (!index) {
        bytes_.clear();
        return;
    }
    // Must precede filling byName_, whose keys view the names stored in index_.fields.
    index_ = std::move(*index);
    const size_t n = index_.fields.size();
    fieldObjects_.reserve(n);
    firstOfName_.resize(n);
    byName_.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        fieldObjects_.emplace_back(this, static_cast<int32_t>(i));
        // emplace keeps an existing entry, so names a, b, a give firstOfName_ 0, 1, 0.
        firstOfName_[i] = byName_.emplace(index_.fields[i].name, static_cast<int32_t>(i)).first->second;
    }
}
