// The names the filter language knows for a record's own fields, and what
// kind of value each holds.
#pragma once

#include <optional>
#include <string_view>

#include "logformat/FilterRecord.h"

namespace logformat {

enum class FilterValueType : uint8_t { Number, Text };

// Where a name leads: one of the record's fields, or a word that stands alone.
enum class FilterWord : uint8_t { Field, Request, Response, PrintedText };

struct FilterName {
    FilterWord word = FilterWord::Field;
    FilterField field = FilterField::FunctionNo;
};

// name without regard to ASCII case: a field's printed name, an alias (fn,
// err, mark, sender, entry, length, decoded, the list fields) or a word
// (request, response, text).
std::optional<FilterName> FindFilterName(std::string_view name);

// The name a field prints under, for headings and for printing filters.
std::string_view FilterFieldName(FilterField field);
FilterValueType FilterFieldType(FilterField field);
// What a reader has to do before it can answer the field.
bool FilterFieldInHeader(FilterField field);
bool FilterFieldInList(FilterField field);

}  // namespace logformat
