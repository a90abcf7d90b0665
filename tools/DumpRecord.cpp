#include "tools/DumpRecord.h"

#include "codec/PacketCodec.h"
#include "tools/PrintedTexts.h"

namespace dumptool {

namespace {

using logformat::FilterField;
using logformat::FilterValue;

FilterValue HeaderValue(const HeaderValues& h, FilterField field) {
    switch (field) {
        case FilterField::FunctionNo:
            return FilterValue::Of(h.FunctionNo);
        case FilterField::SenderMark:
            return FilterValue::Of(h.SenderMark);
        case FilterField::ReturnCode:
            return FilterValue::Of(h.ReturnCode);
        case FilterField::PacketMark:
            return FilterValue::Of(h.PacketMark);
        case FilterField::IsResponse:
            return FilterValue::Of(h.IsResponse ? 1.0 : 0.0);
        case FilterField::Priority:
            return FilterValue::Of(h.Priority);
        case FilterField::Language:
            return FilterValue::Of(h.Language);
        case FilterField::LivingTime:
            return FilterValue::Of(h.LivingTime);
        case FilterField::ErrorNo:
            return FilterValue::Of(h.ErrorNo);
        case FilterField::ErrorInfo:
            return FilterValue::Of(std::string_view(h.ErrorInfo));
        case FilterField::ARInfo:
            return FilterValue::Of(std::string_view(h.ARInfo));
        case FilterField::SystemNo:
            return FilterValue::Of(h.SystemNo);
        case FilterField::HeaderLength:
            return FilterValue::Of(h.HeaderLength);
        case FilterField::BizLength:
            return FilterValue::Of(h.BizLength);
        default:
            return FilterValue::Absent();
    }
}

bool IsHeaderField(FilterField field) { return field <= FilterField::BizLength; }

}  // namespace

FilterValue DumpRecord::Field(FilterField field, std::string& /*scratch*/) const {
    const logformat::Entry& raw = *entry_.raw;
    switch (field) {
        case FilterField::Entry:
            return FilterValue::Of(static_cast<double>(raw.index));
        case FilterField::Length:
            return FilterValue::Of(static_cast<double>(raw.bytes.size()));
        case FilterField::Decoded:
            // As the output's decoded: the header and every body.
            Decode(Depth::Bodies);
            return FilterValue::Of(entry_.decoded ? 1.0 : 0.0);
        default:
            break;
    }
    if (!IsHeaderField(field)) return FilterValue::Absent();
    Decode(Depth::Header);
    return entry_.header ? HeaderValue(*entry_.header, field) : FilterValue::Absent();
}

const logformat::FilterBody* DumpRecord::Body(logformat::FilterBodyKind kind) const {
    Decode(Depth::Bodies);
    const bool main = kind == logformat::FilterBodyKind::Main;
    const std::optional<BodyTable>& table = main ? entry_.body : entry_.otherBody;
    if (!table) return nullptr;
    std::optional<FilterTable>& view = main ? body_ : otherBody_;
    if (!view && !limitedTo_) view.emplace(*table);
    return view ? &*view : nullptr;
}

void DumpRecord::LimitTo(const DecodedEntry::Row& row) {
    Decode(Depth::Bodies);
    body_.reset();
    otherBody_.reset();
    const std::optional<BodyTable>& table = row.otherBody ? entry_.otherBody : entry_.body;
    if (table) (row.otherBody ? otherBody_ : body_).emplace(*table, row.row);
    limitedTo_ = row;
}

bool DumpRecord::SearchPrintedText(const logformat::FilterTextTest& test) const {
    Decode(Depth::Bodies);
    return AnyPrintedText(
        entry_, [&](std::string_view printed) { return test(printed); }, limitedTo_);
}

PeekedRecord::PeekedRecord(const logformat::Entry& entry)
    : entry_(entry), function_(codec::PeekFunctionNo(entry.bytes.data(), entry.bytes.size())) {}

FilterValue PeekedRecord::Field(FilterField field, std::string& /*scratch*/) const {
    switch (field) {
        case FilterField::Entry:
            return FilterValue::Of(static_cast<double>(entry_.index));
        case FilterField::Length:
            return FilterValue::Of(static_cast<double>(entry_.bytes.size()));
        case FilterField::FunctionNo:
            return function_ ? FilterValue::NumberOrAbsent(*function_) : FilterValue::Absent();
        case FilterField::Decoded:
            return function_ ? FilterValue::Unknown() : FilterValue::Of(0.0);
        default:
            break;
    }
    // Without a header to be decoded, no header field is there.
    if (!function_ && IsHeaderField(field)) return FilterValue::Absent();
    return IsHeaderField(field) ? FilterValue::Unknown() : FilterValue::Absent();
}

}  // namespace dumptool
