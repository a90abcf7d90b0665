// The string grid's cells, 16 bytes each: a number or a text of up to 14
// bytes sits in the cell itself, a longer text in one buffer shared by all
// cells. A body of 100,000 rows is a million cells, and a Variant per cell
// (40 bytes) made writing them cost more than decoding them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "X7SDK.h"

namespace platform {

class GridCells {
public:
    GridCells() = default;
    // count empty cells; throws (std::length_error, std::bad_alloc) before
    // anything is made.
    explicit GridCells(size_t count) : cells_(count) {}

    size_t Size() const { return cells_.size(); }

    // The value as it was set: null, an integer, a float or a text. Throws
    // std::bad_alloc with the cell as it was when a long text finds no room.
    void Set(size_t i, const Variant& value) {
        Cell& cell = cells_[i];
        if (value.IsInteger()) {
            Forget(cell);
            cell.Hold(Kind::Integer, value.AsInteger());
        } else if (value.IsFloat()) {
            Forget(cell);
            cell.Hold(Kind::Float, value.AsFloat());
        } else if (value.IsText()) {
            SetText(cell, value.AsText());
        } else {
            Forget(cell);
            cell = Cell();
        }
    }
    Variant Get(size_t i) const;
    // Get(i).ToText(), without making a Variant of a text.
    std::string Text(size_t i) const;

    // Every cell empty, the count as it was.
    void Clear();

    // Taking cells over from other, as a grid that changes its shape keeps
    // what fits: TakeTexts once (never throws), then Adopt per cell kept,
    // then AdoptionDone. Cells of other not adopted are dropped with it.
    void TakeTexts(GridCells& other) noexcept {
        texts_.swap(other.texts_);
        dead_ = 0;
    }
    void Adopt(size_t at, const GridCells& other, size_t from) { cells_[at] = other.cells_[from]; }
    void AdoptionDone() noexcept;

private:
    enum class Kind : uint8_t { Null, Integer, Float, ShortText, LongText };
    static constexpr size_t kInline = 14;

    // bytes_ holds the number, the short text, or a long text's offset
    // (8 bytes) and length (4 bytes) in texts_.
    struct Cell {
        char bytes_[kInline] = {};
        uint8_t length_ = 0;
        Kind kind_ = Kind::Null;

        template <class T>
        void Hold(Kind kind, T value) {
            std::memcpy(bytes_, &value, sizeof value);
            kind_ = kind;
        }
        template <class T>
        T Read() const {
            T value;
            std::memcpy(&value, bytes_, sizeof value);
            return value;
        }
        uint32_t LongLength() const {
            uint32_t length;
            std::memcpy(&length, bytes_ + 8, sizeof length);
            return length;
        }
    };
    static_assert(sizeof(Cell) == 16);

    void SetText(Cell& cell, const std::string& text) {
        if (text.size() <= kInline) {
            Forget(cell);
            CopyShort(cell.bytes_, text.data(), text.size());
            cell.length_ = static_cast<uint8_t>(text.size());
            cell.kind_ = Kind::ShortText;
            return;
        }
        SetLongText(cell, text);
    }
    // n bytes, at most kInline, in fixed-size moves that stay in line (a
    // call of memcpy per cell costs more than the copy).
    static void CopyShort(char* to, const char* from, size_t n) {
        if (n >= 8) {
            std::memcpy(to, from, 8);
            std::memcpy(to + n - 8, from + n - 8, 8);
        } else if (n >= 4) {
            std::memcpy(to, from, 4);
            std::memcpy(to + n - 4, from + n - 4, 4);
        } else {
            for (size_t i = 0; i < n; ++i) to[i] = from[i];
        }
    }
    void SetLongText(Cell& cell, std::string_view text);
    // The cell's long text, if any, no longer counts as live.
    void Forget(const Cell& cell) {
        if (cell.kind_ == Kind::LongText) dead_ += cell.LongLength();
    }
    std::string_view LongText(const Cell& cell) const {
        return {texts_.data() + cell.Read<uint64_t>(), cell.LongLength()};
    }
    // Copies the live long texts into a buffer of their own, when overwrites
    // have left more dead text than live.
    void Compact();

    std::vector<Cell> cells_;
    std::string texts_;  // the long texts, one after another
    size_t dead_ = 0;    // bytes of texts_ no cell refers to
};

// One row's values, each made in place: a grid row is made first and then
// stored in one go, so a value's bytes are read for storing only after the
// rest of its row is made. Read at once, they would wait for the writes that
// made them to complete.
class GridRow {
public:
    explicit GridRow(size_t count) : values_(count) {}
    size_t Size() const { return values_.size(); }
    const Variant* Values() const { return values_.data(); }
    void Grow(size_t count) {
        if (values_.size() < count) values_.resize(count);
    }
    // Value i made from make()'s answer, with no move; an exception leaves
    // it null.
    template <class Make>
    void Emplace(size_t i, Make&& make) {
        Variant* value = &values_[i];
        std::destroy_at(value);
        try {
            ::new (static_cast<void*>(value)) Variant(make());
        } catch (...) {
            ::new (static_cast<void*>(value)) Variant();
            throw;
        }
    }

private:
    std::vector<Variant> values_;
};

}  // namespace platform
