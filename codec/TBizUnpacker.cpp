#include "codec/TBizUnpacker.h"

#include <algorithm>

#include "logformat/SameText.h"

namespace {

std::string ShortName(const char* padded, size_t length) {
    std::string name(padded, TBizField::kPadded);
    name.resize(std::min(length, TBizField::kPadded));
    return name;
}

}  // namespace

std::string TBizField::GetName() {
    if (padded_) return ShortName(padded_, def_->name.size());
    return def_ ? def_->name : std::string();
}

char TBizField::GetFieldType() { return def_ ? static_cast<char>(def_->type) : ' '; }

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
    if (key.IsInteger()) {
        const int64_t i = key.AsInteger();
        if (i < 0 || static_cast<uint64_t>(i) >= fieldObjects_.size()) return &emptyField_;
        lastIndex_ = static_cast<int32_t>(i);
        return &fieldObjects_[static_cast<size_t>(i)];
    }
    if (!key.IsText()) return &emptyField_;
    const std::string& name = key.AsText();
    // lastIndex_ is -1 or a field of this body.
    if (lastIndex_ >= 0) {
        const auto last = static_cast<size_t>(lastIndex_);
        if (logformat::SameText(index_.fields[last].name, name)) return &fieldObjects_[firstOfName_[last]];
    }
    return FieldNamed(name);
}

// Apart from GetField, whose quick answers then need no registers saved.
[[gnu::noinline]] IBizField* TBizUnpacker::FieldNamed(const std::string& name) {
    auto it = byName_.find(name);
    if (it == byName_.end()) return &emptyField_;
    lastIndex_ = it->second;
    return &fieldObjects_[static_cast<size_t>(it->second)];
}

void TBizUnpacker::Clear() {
    index_ = codec::BodyIndex();
    fieldObjects_.clear();
    paddedNames_.clear();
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
    index_ = std::move(*index);
    const size_t n = index_.fields.size();
    fieldObjects_.reserve(n);
    firstOfName_.resize(n);
    byName_.reserve(n);
    constexpr size_t kPadded = TBizField::kPadded;
    paddedNames_.assign(n * kPadded, '\0');
    for (size_t i = 0; i < n; ++i) {
        const std::string& name = index_.fields[i].name;
        const char* padded = nullptr;
        if (name.size() <= kPadded) {
            std::copy(name.begin(), name.end(), paddedNames_.begin() + static_cast<ptrdiff_t>(i * kPadded));
            padded = paddedNames_.data() + i * kPadded;
        }
        fieldObjects_.emplace_back(this, &index_.fields[i], padded, static_cast<int32_t>(i));
        firstOfName_[i] = static_cast<size_t>(byName_.emplace(name, static_cast<int32_t>(i)).first->second);
    }
}
