// The password-like field names whose values are shown as "******", shared
// by the log window and commlog-dump so both hide the same fields.
#pragma once

#include <string_view>

namespace logformat {

// The 48 names, separated by single commas, no blanks (656 characters).
extern const char* const kMaskFields;

// What a masked value shows instead of itself.
constexpr const char* kMaskedText = "******";

// True when "," + name + "," occurs in "," + kMaskFields + ",", letters A to Z
// compared without regard to case: in effect, name is one of the listed names.
// An empty name never matches.
bool IsMaskedFieldName(std::string_view name);

}  // namespace logformat
