#include "cominfo/list/FilterView.h"

#include <algorithm>

#include "cominfo/list/TimeText.h"
#include "logformat/BodyRules.h"
#include "logformat/CellText.h"
#include "logformat/MaskFields.h"

namespace recordlist {

using logformat::FilterField;
using logformat::FilterValue;

const RecordBytes& FilterView::Record() const {
    if (!haveRecord_) record_ = source_.At(facts_.index);
    haveRecord_ = true;
    return record_;
}

void FilterView::SetListFacts(int64_t timeUs, const PairInfo& pair, bool marked) {
    facts_.timeUs = timeUs;
    facts_.pair = pair;
    facts_.marked = marked;
}

void FilterView::BeginBatch() {
    batch_ = true;
    taken_ = false;
    header_ = source_.HeaderUnpacker();
}

bool FilterView::UnpackHeader() const {
    unpacked_ = true;
    const RecordBytes& record = Record();
    if (!header_ || !record.data) return decoded_ = false;
    if (!batch_ || !taken_) source_.HeaderUnpackerTaken();
    taken_ = true;
    decoded_ = header_->Unpack(record.data, record.size);
    return decoded_;
}

// One switch: a header field, the commonest test, is one dispatch away
// from its getter.
FilterValue FilterView::Field(FilterField field, std::string& scratch) const {
    auto number = [](auto n) { return FilterValue::Of(static_cast<double>(n)); };
    auto text = [&scratch](std::string value) {
        scratch = std::move(value);
        return FilterValue::Of(std::string_view(scratch));
    };
    switch (field) {
        case FilterField::Entry:
            return FilterValue::Of(static_cast<double>(facts_.index) + 1);
        case FilterField::Length:
            return FilterValue::Of(static_cast<double>(Record().size));
        case FilterField::Decoded:
            return FilterValue::Of(Header() ? 1.0 : 0.0);
        case FilterField::Time:
            // An empty entry has no copy and no time.
            if (facts_.timeUs == 0) return FilterValue::Absent();
            return text(TimeText(facts_.timeUs));
        case FilterField::Latency:
            if (facts_.pair.kind != PairInfo::Kind::Answered && facts_.pair.kind != PairInfo::Kind::Answers)
                return FilterValue::Absent();
            return FilterValue::Of(static_cast<double>(facts_.pair.latencyUs) / 1000.0);
        case FilterField::Answered:
            return FilterValue::Of(facts_.pair.kind == PairInfo::Kind::Answered ? 1.0 : 0.0);
        case FilterField::Marked:
            return FilterValue::Of(facts_.marked ? 1.0 : 0.0);
        case FilterField::FunctionNo:
            return Header() ? number(header_->GetFunctionNo()) : FilterValue::Absent();
        case FilterField::SenderMark:
            return Header() ? number(header_->GetSenderMark()) : FilterValue::Absent();
        case FilterField::ReturnCode:
            return Header() ? number(header_->GetReturnCode()) : FilterValue::Absent();
        case FilterField::PacketMark:
            return Header() ? number(header_->GetPacketMark()) : FilterValue::Absent();
        case FilterField::IsResponse:
            return Header() ? number(header_->IsResponse() ? 1 : 0) : FilterValue::Absent();
        case FilterField::Priority:
            return Header() ? number(header_->GetPriority()) : FilterValue::Absent();
        case FilterField::Language:
            return Header() ? number(header_->GetLanguage()) : FilterValue::Absent();
        case FilterField::LivingTime:
            return Header() ? number(header_->GetLivingTime()) : FilterValue::Absent();
        case FilterField::ErrorNo:
            return Header() ? number(header_->GetErrorNo()) : FilterValue::Absent();
        case FilterField::ErrorInfo:
            return Header() ? text(header_->GetErrorInfo()) : FilterValue::Absent();
        case FilterField::ARInfo:
            return Header() ? text(header_->GetARInfo()) : FilterValue::Absent();
        case FilterField::SystemNo:
            return Header() ? number(header_->GetSystemNo()) : FilterValue::Absent();
        case FilterField::HeaderLength:
            return Header() ? number(header_->GetHeaderLength()) : FilterValue::Absent();
        case FilterField::BizLength:
            return Header() ? number(header_->GetBizLength()) : FilterValue::Absent();
    }
    return FilterValue::Absent();
}

IBizUnpacker* FilterView::BodyUnpacker(uint8_t firstByte) const {
    return logformat::ReadsAsBiz2(firstByte) ? source_.Biz2Unpacker() : source_.Biz1Unpacker();
}

const FilterView::Table* FilterView::MainBody() const {
    if (mainAsked_) return hasMain_ ? &main_ : nullptr;
    mainAsked_ = true;
    hasMain_ = false;
    if (!Header()) return nullptr;
    IX7CommDataUnpacker& h = *header_;
    if (h.GetFunctionNo() == logformat::kFileDataFunction) {
        main_.OpenFileSize(h.GetBizLength());
        hasMain_ = true;
        return &main_;
    }
    const uint8_t* body = h.GetBizBody();
    const int32_t length = h.GetBizLength();
    if (!body || length <= 0) return nullptr;
    IBizUnpacker* unpacker = BodyUnpacker(body[0]);
    hasMain_ = unpacker && main_.Open(*unpacker, body, length, &holder_);
    return hasMain_ ? &main_ : nullptr;
}

const FilterView::Table* FilterView::OtherBody() const {
    if (otherAsked_) return hasOther_ ? &other_ : nullptr;
    otherAsked_ = true;
    hasOther_ = false;
    if (!Header()) return nullptr;
    IX7CommDataUnpacker& h = *header_;
    int32_t length = 0;
    const uint8_t* body = nullptr;
    try {
        body = h.GetOtherBody(length, logformat::kOtherBodyFirst, logformat::kOtherBodySecond);
    } catch (...) {
        return nullptr;
    }
    if (!body || length <= 0) return nullptr;
    IBizUnpacker* unpacker = BodyUnpacker(body[0]);
    hasOther_ = unpacker && other_.Open(*unpacker, body, length, &holder_);
    return hasOther_ ? &other_ : nullptr;
}

const logformat::FilterBody* FilterView::Body(logformat::FilterBodyKind kind) const {
    return kind == logformat::FilterBodyKind::Main ? MainBody() : OtherBody();
}

namespace {

class PrintedSearch {
public:
    explicit PrintedSearch(const logformat::FilterTextTest& test) : test_(test) {}
    bool operator()(std::string_view text) const { return test_(text); }
    bool Number(int64_t n) const { return test_(std::to_string(n)); }

private:
    const logformat::FilterTextTest& test_;
};

}  // namespace

// The texts a row and the log window show of the record: the header's
// values, then every cell of both bodies, masked cells as the mask.
bool FilterView::SearchPrintedText(const logformat::FilterTextTest& test) const {
    if (!Header()) return false;
    const PrintedSearch search(test);
    IX7CommDataUnpacker& h = *header_;
    if (search.Number(h.GetFunctionNo()) || search.Number(h.GetSenderMark()) ||
        search.Number(h.GetReturnCode()) || search.Number(h.GetPacketMark()) ||
        search.Number(h.GetPriority()) || search.Number(h.GetLanguage()) ||
        search.Number(h.GetLivingTime()) || search.Number(h.GetErrorNo()) || search(h.GetErrorInfo()) ||
        search(h.GetARInfo()) || search.Number(h.GetSystemNo()) || search.Number(h.GetHeaderLength()) ||
        search.Number(h.GetBizLength()))
        return true;
    std::string scratch;
    for (const Table* table : {MainBody(), OtherBody()}) {
        if (!table) continue;
        for (size_t field = 0; field < table->FieldCount(); ++field) {
            for (size_t row = 0; row < table->RowCount(); ++row) {
                const std::string_view cell = table->Masked(field) ? std::string_view(logformat::kMaskedText)
                                                                   : table->Cell(row, field, scratch);
                if (search(cell)) return true;
            }
        }
    }
    return false;
}

bool FilterView::Table::Open(IBizUnpacker& unpacker, const uint8_t* data, int32_t length,
                             const Table** holder) {
    unpacker_ = &unpacker;
    data_ = data;
    length_ = length;
    holder_ = holder;
    rows_ = 0;
    try {
        unpacker.Open(data, length);
        *holder_ = this;
        const int32_t fields = std::max(unpacker.GetFieldCount(), 0);
        // Kept from the last record with the mask test's answers: the same
        // names mostly come again, and the test is dearer than comparing.
        names_.resize(static_cast<size_t>(fields));
        masked_.resize(static_cast<size_t>(fields), 0);
        for (int32_t i = 0; i < fields; ++i) {
            const auto at = static_cast<size_t>(i);
            std::string name = unpacker.GetField(Variant(i))->GetName();
            if (name == names_[at]) continue;
            names_[at] = std::move(name);
            masked_[at] = 0;
        }
        const int32_t rows = unpacker.GetRowCount();
        rows_ = rows > 0 ? static_cast<size_t>(rows) : 0;
        unpacker.First();
        row_ = 0;
    } catch (...) {
        return false;
    }
    return true;
}

bool FilterView::Table::Masked(size_t field) const {
    if (masked_[field] == 0) masked_[field] = logformat::IsMaskedFieldName(names_[field]) ? 2 : 1;
    return masked_[field] == 2;
}

void FilterView::Table::OpenFileSize(int32_t length) {
    unpacker_ = nullptr;
    names_.assign(1, logformat::kFileSizeField);
    masked_.assign(1, 0);
    rows_ = 1;
    fileSize_ = std::to_string(length);
}

bool FilterView::Table::Seek(size_t row) const {
    if (*holder_ != this) {
        unpacker_->Open(data_, length_);
        *holder_ = this;
        unpacker_->First();
        row_ = 0;
    } else if (row < row_) {
        unpacker_->First();
        row_ = 0;
    }
    for (; row_ < row; ++row_) {
        if (unpacker_->Eof()) return false;
        unpacker_->Next();
    }
    return !unpacker_->Eof();
}

// The cell's value as the grid shows it (a raw field its length), never
// the mask: a masked field's cells are not asked for.
std::string_view FilterView::Table::Cell(size_t row, size_t field, std::string& scratch) const {
    if (!unpacker_) return fileSize_;
    if (Masked(field)) return logformat::kMaskedText;
    try {
        if (!Seek(row)) return {};
        scratch = logformat::CellText(*unpacker_->GetField(Variant(static_cast<int32_t>(field))), false);
    } catch (...) {
        return {};
    }
    return scratch;
}

}  // namespace recordlist
