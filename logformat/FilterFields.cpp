/*
 * Translates between the names written in a filter and field ids, and tells from an id what kind
 * of value a field holds and which part of a record it needs. One table, indexed by the enum's
 * numeric value, serves both the search by name and the lookups by id, so its rows and FilterField
 * have to change together. A smaller table adds short names and standalone words.
 */
#include "logformat/FilterFields.h"

#include <array>

#include "logformat/AsciiCase.h"

namespace logformat {

namespace {

struct FieldInfo {
    std::string_view name;
    FilterValueType type;
};

using enum FilterValueType;

// In FilterField's order.
constexpr std::array<FieldInfo, kFilterFieldCount> kFields{{
    {"FunctionNo", Number},   {"SenderMark", Number}, {"ReturnCode", Number}, {"PacketMark", Number},
    {"IsResponse", Number},   {"Priority", Number},   {"Language", Number},   {"LivingTime", Number},
    {"ErrorNo", Number},      {"ErrorInfo", Text},    {"ARInfo", Text},       {"SystemNo", Number},
    {"HeaderLength", Number}, {"BizLength", Number},  {"entry", Number},      {"length", Number},
    {"decoded", Number},      {"time", Text},         {"latency", Number},    {"answered", Number},
    {"marked", Number},
}};

struct Alias {
    std::string_view name;
    FilterName target;
};

constexpr std::array<Alias, 7> kAliases{{
    {"fn", {FilterWord::Field, FilterField::FunctionNo}},
    {"err", {FilterWord::Field, FilterField::ErrorNo}},
    {"mark", {FilterWord::Field, FilterField::PacketMark}},
    {"sender", {FilterWord::Field, FilterField::SenderMark}},
    {"request", {FilterWord::Request, FilterField::IsResponse}},
    {"response", {FilterWord::Response, FilterField::IsResponse}},
    {"text", {FilterWord::PrintedText, FilterField::FunctionNo}},
}};

}  // namespace

std::optional<FilterName> FindFilterName(std::string_view name) {
    // Field names are searched before aliases, so they win over an alias spelled alike. The row
    // becomes the enum value: a match in row 8 yields ErrorNo.
    for (size_t i = 0; i < kFields.size(); ++i)
        if (EqualsIgnoreCase(kFields[i].name, name))
            return FilterName{FilterWord::Field, static_cast<FilterField>(i)};
    for (const Alias& alias : kAliases)
        if (EqualsIgnoreCase(alias.name, name)) return alias.target;
    return std::nullopt;
}

std::string_view FilterFieldName(FilterField field) { return kFields[static_cast<size_t>(field)].name; }

FilterValueType FilterFieldType(FilterField field) { return kFields[static_cast<size_t>(field)].type; }

// Depends on the enum's order: a field inserted before BizLength counts as a header field. Entry
// and Length come later and need no header.
bool FilterFieldInHeader(FilterField field) {
    return field <= FilterField::BizLength || field == FilterField::Decoded;
}

bool FilterFieldInList(FilterField field) { return field >= FilterField::Time; }

}  // namespace logformat
