// A body as commlog-dump prints it: the checked index of a body inside the
// entry's bytes, each cell turned into text only when asked for, so a body
// costs its index and never a copy of its cells. File data (function 9999)
// is a one-cell table of literal text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "codec/BodyIndex.h"

namespace dumptool {

class BodyTable {
public:
    // data must outlive the table; masked says per field whether its name
    // is to be masked (raw fields show their length all the same).
    BodyTable(codec::BodyIndex index, const uint8_t* data, std::vector<uint8_t> masked);
    // One row of literal cells under the given field names.
    BodyTable(std::vector<std::string> fields, std::vector<std::string> row);

    size_t FieldCount() const { return names_.size(); }
    size_t RowCount() const { return rowCount_; }
    const std::string& FieldName(size_t field) const { return names_[field]; }
    // The names as keys, each once: a name that occurs again in the body
    // gets _2, _3, ... (the first free one) at its second, third, ... place.
    std::vector<std::string> Keys() const;
    // A field whose values print as ******.
    bool Masked(size_t field) const;

    // The cell's text as printed before escaping, by logformat's cell rule:
    // ****** for a masked field, a raw field's length, numbers in decimal.
    // Read in place, never copied whole; the view lives until the next call
    // with the same scratch.
    std::string_view Cell(size_t row, size_t field, std::string& scratch) const;

private:
    std::vector<std::string> names_;
    std::vector<uint8_t> masked_;
    size_t rowCount_ = 0;
    codec::BodyIndex index_;
    const uint8_t* data_ = nullptr;
    std::vector<std::string> literal_;  // the literal row, when not indexed
};

}  // namespace dumptool
