/*
 * Serves two kinds of table through one interface: an indexed body whose cells are read from the
 * entry's bytes, and a single literal row. A null data_ marks the literal kind, and the cell
 * methods test it before they touch index_. For an indexed body, logformat decides what a cell may
 * show before its bytes are read.
 */
#include "tools/BodyTable.h"

#include <charconv>
#include <cmath>
#include <unordered_set>

#include "logformat/CellText.h"

namespace dumptool {

// Members initialize in declaration order, so rowCount_ reads index before index_ moves from it;
// keep rowCount_ declared first. The names come from index_, since the parameter is empty-handed
// by then.
BodyTable::BodyTable(codec::BodyIndex index, const uint8_t* data, std::vector<uint8_t> masked)
    : masked_(std::move(masked)),
      rowCount_(static_cast<size_t>(index.rowCount)),
      index_(std::move(index)),
      data_(data) {
    names_.reserve(index_.fields.size());
    for (const codec::FieldDef& field : index_.fields) names_.push_back(field.name);
}

BodyTable::BodyTable(std::vector<std::string> fields, std::vector<std::string> row)
    : names_(std::move(fields)), masked_(names_.size(), 0), rowCount_(1), literal_(std::move(row)) {}

std::vector<std::string> BodyTable::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(names_.size());
    // Starts with every real name, so a made-up key can't clash with a later column: a, a, a_2
    // gives a, a_3, a_2.
    std::unordered_set<std::string> taken(names_.begin(), names_.end());
    std::unordered_set<std::string> used;
    for (const std::string& name : names_) {
        if (used.insert(name).second) {
            keys.push_back(name);
            continue;
        }
        std::string key;
        for (size_t n = 2; key.empty() || taken.count(key); ++n) key = name + '_' + std::to_string(n);
        taken.insert(key);
        keys.push_back(key);
    }
    return keys;
}

bool BodyTable::Masked(size_t field) const {
    if (!data_) return false;
    // Asks the same rule as Cell, so the two agree on which fields are masked.
    return logformat::CellShowsFor(static_cast<char>(index_.fields[field].type), masked_[field] != 0) ==
           logformat::CellShows::Mask;
}

// The view may point into scratch, the literal row or the entry's bytes, so all of them must
// outlive its use.
std::string_view BodyTable::Cell(size_t row, size_t field, std::string& scratch) const {
    if (!data_) return literal_[field];
    const codec::FieldType type = index_.fields[field].type;
    const codec::CellRef& cell = index_.Cell(row, field);
    switch (logformat::CellShowsFor(static_cast<char>(type), masked_[field] != 0)) {
        case logformat::CellShows::Length:
            // A null raw cell counts as length 0.
            scratch = std::to_string(cell.IsNull() ? 0u : cell.length);
            return scratch;
        case logformat::CellShows::Mask:
            return logformat::kMaskedText;
        case logformat::CellShows::Value:
            break;
    }
    // Comes after the switch, so a masked null still prints as stars; an unmasked one looks like
    // empty text.
    if (cell.IsNull()) return {};
    if (type == codec::FieldType::Text || type == codec::FieldType::Char)
        return {reinterpret_cast<const char*>(data_ + cell.offset), cell.length};
    const Variant value = codec::CellValue(index_.format, type, data_, cell);
    if (value.IsFloat() && std::isfinite(value.AsFloat())) {
        // As "%.15g" prints it, which std::to_chars matches exactly, faster.
        char digits[32];
        // 15 digits with sign, point and exponent need at most 22 characters, so 32 always suffice
        // and the error code goes unread.
        const auto end =
            std::to_chars(digits, digits + sizeof digits, value.AsFloat(), std::chars_format::general, 15)
                .ptr;
        scratch.assign(digits, end);
    } else {
        scratch = value.ToText();
    }
    return scratch;
}

}  // namespace dumptool
