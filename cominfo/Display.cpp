// Showing the record at FCurIndex: its header, its main body or its other body.
#include <algorithm>
#include <cstdint>
#include <string>

#include "cominfo/TfrmComminfo.h"
#include "logformat/BodyRules.h"
#include "logformat/CellText.h"
#include "logformat/ColumnWidth.h"
#include "logformat/MaskFields.h"
#include "logformat/SameText.h"
#include "platform/Text.h"

namespace {

std::string Dec(int64_t value) { return std::to_string(value); }

// A count and one more, without wrapping at the top of int.
int PlusOne(int32_t count) { return count < INT32_MAX ? count + 1 : INT32_MAX; }

}  // namespace

// Showing a record writes some value labels twice (the header's lengths,
// then the body's): each label takes its last text once, when the showing
// ends, however it ends, so a label is measured once and one that ends with
// the text it had not at all.
class TfrmComminfo::LabelBatch {
public:
    explicit LabelBatch(TfrmComminfo& form) : form_(form), outer_(form.FBatchingLabels) {
        form_.FBatchingLabels = true;
    }
    ~LabelBatch() {
        if (outer_) return;
        form_.FBatchingLabels = false;
        std::vector<std::pair<QLabel*, std::string>> pending;
        pending.swap(form_.FPendingLabels);
        try {
            for (const auto& [label, text] : pending) form_.ApplyLabel(label, text);
        } catch (...) {
            // Out of memory for a label's text: it keeps the one it had.
        }
    }
    LabelBatch(const LabelBatch&) = delete;
    LabelBatch& operator=(const LabelBatch&) = delete;

private:
    TfrmComminfo& form_;
    bool outer_;
};

void TfrmComminfo::SetLabel(QLabel* label, std::string text) {
    if (!FBatchingLabels) {
        ApplyLabel(label, text);
        return;
    }
    for (auto& [pending, last] : FPendingLabels)
        if (pending == label) {
            last = std::move(text);
            return;
        }
    FPendingLabels.emplace_back(label, std::move(text));
}

void TfrmComminfo::ApplyLabel(QLabel* label, const std::string& text) {
    AppliedLabel& applied = FAppliedLabels[label];
    // Still showing what was set here last, sized to it: nothing to do.
    if (!applied.shown.isNull() && label->text().isSharedWith(applied.shown) && applied.text == text) return;
    label->setText(platform::ToQ(text));
    if (label != edterrinfo) FLabelSizer.Fit(*label);
    applied.text = text;
    applied.shown = label->text();
}

void TfrmComminfo::FormPaint() {
    SizeCounter();
    if (FRecords.Empty()) return;
    LabelBatch batch(*this);
    ClearGrid();
    ShowRecord(FCurIndex);
}

void TfrmComminfo::ClearGrid() { StringGrid1->ClearCells(); }

int32_t TfrmComminfo::ClampedIndex(int32_t index) const {
    const int32_t count = FRecords.Count();
    if (index > count - 1) index = count - 1;
    if (index < 0) index = 0;
    return index;
}

IBizUnpacker* TfrmComminfo::BodyUnpackerFor(uint8_t firstByte) const {
    return logformat::ReadsAsBiz2(firstByte) ? FBiz2Unpacker : FBiz1Unpacker;
}

// Remembered per field name: the same columns come with every record.
bool TfrmComminfo::IsMasked(const std::string& name) const {
    const auto known = FMaskedNames.find(name);
    if (known != FMaskedNames.end()) return known->second;
    const bool masked = logformat::IsMaskedFieldName(name);
    if (FMaskedNames.size() >= 4096) FMaskedNames.clear();
    FMaskedNames.emplace(name, masked);
    return masked;
}

void TfrmComminfo::ShowEmptyEntry(int32_t index) {
    // An entry whose copy could not be allocated: nothing to read, so the
    // labels are blanked and there is no body.
    SetCounter(index + 1, FRecords.Count(), CounterForm::Spaced);
    BlankValueLabels();
    FShownPacket.clear();
    Switchbtn->setEnabled(false);
}

const PacketRecord* TfrmComminfo::BeginShowing(int32_t index) {
    if (FRecords.Empty()) return nullptr;
    index = ClampedIndex(index);
    const PacketRecord* record = FRecords.At(index);
    if (!record) {
        ShowEmptyEntry(index);
        return nullptr;
    }
    SetCounter(index + 1, FRecords.Count(), CounterForm::Spaced);
    return FPacketUnpacker ? record : nullptr;
}

void TfrmComminfo::AskOtherBody() {
    try {
        FOtherBody = FPacketUnpacker->GetOtherBody(FOtherBodyLen, logformat::kOtherBodyFirst,
                                                   logformat::kOtherBodySecond);
    } catch (...) {
        FOtherBody = nullptr;
        FOtherBodyLen = 0;
    }
}

void TfrmComminfo::ShowRecord(int32_t index) {
    FOtherBody = nullptr;
    FOtherBodyLen = 0;
    const PacketRecord* record = BeginShowing(index);
    if (!record) return;

    bool ok = FHeldUnpackOk;
    if (!HoldsRecord(*record)) {
        HoldRecord(nullptr, false);
        ok = FPacketUnpacker->Unpack(record->Data, record->Size);
        HoldRecord(record, ok);
    }
    FUnpackerHoldsShown = true;
    AskOtherBody();
    const bool hasOther = FOtherBody && FOtherBodyLen != 0;
    Switchbtn->setEnabled(hasOther);
    if (hasOther) {
        // Kept so the other body can be shown after capture has moved the
        // shared header unpacker on to newer packets.
        FShownPacket.assign(record->Data, record->Data + record->Size);
    } else {
        FShownPacket.clear();
    }
    ShowPacketHeader(*FPacketUnpacker);
    if (!ok) return;
    if (FPacketUnpacker->GetFunctionNo() == logformat::kFileDataFunction) {
        ShowFileSizeLayout(FPacketUnpacker->GetBizLength());
        return;
    }
    const uint8_t* body = FPacketUnpacker->GetBizBody();
    const int32_t length = FPacketUnpacker->GetBizLength();
    if (!body || length == 0) return;
    IBizUnpacker* unpacker = BodyUnpackerFor(body[0]);
    if (!unpacker) return;
    unpacker->Open(body, length);
    FillBodyTable(*unpacker, *record, length);
}

void TfrmComminfo::ShowOtherBody(int32_t index) {
    const PacketRecord* record = BeginShowing(index);
    if (!record) return;
    const PacketRecord shown{FShownPacket.data(), static_cast<int32_t>(FShownPacket.size())};
    const PacketRecord& source = FShownPacket.empty() ? *record : shown;
    if (!FUnpackerHoldsShown) {
        // Capture or a second Init has moved the header unpacker off the
        // packet shown; the other body pointer went with it. Unpack the kept
        // copy again, or, when none is kept, the record the counter names.
        FOtherBody = nullptr;
        FOtherBodyLen = 0;
        HoldRecord(nullptr, false);
        FPacketUnpacker->Unpack(source.Data, source.Size);
        FUnpackerHoldsShown = !FShownPacket.empty();
        AskOtherBody();
    }
    ShowPacketHeader(*FPacketUnpacker);
    if (!FOtherBody || FOtherBodyLen == 0) return;
    IBizUnpacker* unpacker = BodyUnpackerFor(FOtherBody[0]);
    if (!unpacker) return;
    try {
        unpacker->Open(FOtherBody, FOtherBodyLen);
    } catch (...) {
        // Dropped: what the unpacker reports afterwards decides what is shown.
    }
    if (unpacker->GetRowCount() <= 0) return;
    if (FPacketUnpacker->GetFunctionNo() == logformat::kFileDataFunction) {
        ShowFileSizeLayout(FPacketUnpacker->GetBizLength());
        return;
    }
    FillBodyTable(*unpacker, source, FOtherBodyLen);
}

void TfrmComminfo::ShowFileSizeLayout(int32_t bizLength) {
    StringGrid1->SetShape(2, 2);
    StringGrid1->SetDefaultColWidth(OuterWidth());
    StringGrid1->SetCells(0, 0, logformat::kFileSizeField);
    StringGrid1->SetCells(0, 1, Dec(bizLength));
}

void TfrmComminfo::FillBodyTable(IBizUnpacker& body, const PacketRecord& record, int32_t bodyLength) {
    SetLabel(lengthedt, Dec(record.Size));
    SetLabel(edterrinfo, body.GetField(Variant("error_info"))->GetValue().ToText());
    SetLabel(ar_codeedt, Dec(bodyLength));

    const int32_t fields = body.GetFieldCount();
    // One step to the new shape: the previous record's rows by this one's
    // columns could be far more cells than either record has. An unpacker
    // may report any count; past INT32_MAX - 1 the grid refuses the shape.
    StringGrid1->SetShape(PlusOne(fields), std::max(PlusOne(body.GetRowCount()), 9));
    StringGrid1->SetDefaultColWidth(logformat::ColumnWidth(OuterWidth(), StringGrid1->ColCount()));
    StringGrid1->SetFixedRows(1);
    StringGrid1->SetCells(0, 0, "No.");
    for (int32_t i = 0; i < fields; ++i)
        StringGrid1->SetCells(i + 1, 0, body.GetField(Variant(i))->GetName());

    // The mask test per column, redone only when a column's name changes;
    // kept from one record to the next, which mostly bring the same columns.
    std::vector<BodyColumn>& columns = FColumns;
    // A row's cells, its number first, stored in one step.
    platform::GridRow values(static_cast<size_t>(std::max(fields, 0)) + 1);
    body.First();
    int32_t row = 0;
    while (!body.Eof()) {
        ++row;
        values.Emplace(0, [&] { return Variant(row); });
        const int32_t count = body.GetFieldCount();
        if (static_cast<int32_t>(columns.size()) < count) columns.resize(static_cast<size_t>(count));
        values.Grow(static_cast<size_t>(std::max(count, 0)) + 1);
        size_t made = 1;
        try {
            for (int32_t j = 0; j < count; ++j) {
                BodyColumn& column = columns[static_cast<size_t>(j)];
                // The column's key is looked up again while the name is the
                // same: a new key would copy the name's bytes just written,
                // and reading them at once waits for those writes.
                std::string name = body.GetField(Variant(j))->GetName();
                if (column.mask == ColumnMask::Untested || !logformat::SameText(column.name, name)) {
                    column.mask = ColumnMask::Untested;
                    column.key = Variant(name);
                    column.name = std::move(name);
                    column.mask = IsMasked(column.name) ? ColumnMask::Masked : ColumnMask::Plain;
                }
                IBizField* field = body.GetField(column.key);
                const bool masked = column.mask == ColumnMask::Masked;
                values.Emplace(static_cast<size_t>(j) + 1,
                               [&] { return logformat::CellValue(*field, masked); });
                made = static_cast<size_t>(j) + 2;
            }
        } catch (...) {
            StringGrid1->SetRowValues(0, row, values.Values(), made);
            throw;
        }
        StringGrid1->SetRowValues(0, row, values.Values(), made);
        body.Next();
    }
}

void TfrmComminfo::ShowPacketHeader(IX7CommDataUnpacker& h) {
    SetLabel(typeedt, h.IsResponse() ? Tr("Response", "应答") : Tr("Request", "请求"));
    SetLabel(pbsedt, Dec(h.GetPacketMark()));
    SetLabel(senderedt, Dec(h.GetSenderMark()));
    SetLabel(functionedt, Dec(h.GetFunctionNo()));
    SetLabel(proedt, Dec(h.GetPriority()));
    SetLabel(livingedt, Dec(h.GetLivingTime()));
    SetLabel(langedt, Dec(h.GetLanguage()));
    SetLabel(lengthedt, Dec(h.GetHeaderLength()));
    SetLabel(retrun_codeedt, Dec(h.GetReturnCode()));
    SetLabel(ar_codeedt, Dec(h.GetBizLength()));
    SetLabel(edterrno, Dec(h.GetErrorNo()));
    SetLabel(edterrinfo, h.GetErrorInfo());

    // Group before the first "#", id after it; a NUL ends either text.
    const std::string ar = h.GetARInfo();
    auto upToNul = [](const std::string& text) { return text.substr(0, text.find('\0')); };
    const size_t hash = ar.find('#');
    if (hash == std::string::npos) {
        SetLabel(edtarnm, "");
        SetLabel(edtarno, upToNul(ar));
    } else {
        SetLabel(edtarnm, upToNul(ar.substr(0, hash)));
        SetLabel(edtarno, upToNul(ar.substr(hash + 1)));
    }
    SetLabel(lblsystemno, Dec(h.GetSystemNo()));
    // The jump-to box has no second text property to clear here.
}

void TfrmComminfo::BlankValueLabels() {
    for (QLabel* label : {retrun_codeedt, typeedt, pbsedt, senderedt, functionedt, proedt, livingedt, langedt,
                          lengthedt, ar_codeedt, edterrno, edtarnm, edtarno, edterrinfo, lblsystemno})
        SetLabel(label, "");
}

void TfrmComminfo::ResetDisplay() {
    ClearGrid();
    FCurIndex = 0;
    SetCounter(0, 0, CounterForm::Spaced);
    BlankValueLabels();
}

void TfrmComminfo::SwitchbtnClick() {
    // Disabled, the button hands the focus on to headbtn, where the next
    // Space would jump to the first record: it goes to the grid instead,
    // where the body just asked for is shown.
    const bool focused = Switchbtn->hasFocus();
    Switchbtn->setEnabled(false);
    if (focused) StringGrid1->setFocus(Qt::OtherFocusReason);
    if (FRecords.Empty()) return;
    LabelBatch batch(*this);
    ClearGrid();
    ShowOtherBody(FCurIndex);
}
