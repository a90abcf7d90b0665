#include "cominfo/ListLink.h"

#include <QCheckBox>
#include <algorithm>
#include <utility>

#include "platform/EventGuard.h"

recordlist::RecordSource& TfrmComminfo::ListSource() {
    if (!FListLink) FListLink = std::make_unique<ListLink>(*this);
    return *FListLink;
}

// The user's or the host's change of the box ends the list's pause.
TfrmComminfo::ListLink::ListLink(TfrmComminfo& form) : form_(form) {
    rollWatch_ = QObject::connect(form_.atutoroll, &QCheckBox::toggled, &form_, [this] {
        if (!settingRoll_) rollPaused_ = false;
    });
}

TfrmComminfo::ListLink::~ListLink() { QObject::disconnect(rollWatch_); }

recordlist::RecordBytes TfrmComminfo::ListLink::At(int32_t index) const {
    const PacketRecord* record = form_.FRecords.At(index);
    if (!record) return {};
    return {record->Data, record->Size};
}

int32_t TfrmComminfo::ListLink::Span(int32_t first, recordlist::RecordBytes* out, int32_t max) const {
    const int32_t count = std::clamp(form_.FRecords.Count() - first, 0, std::max(max, 0));
    for (int32_t i = 0; i < count; ++i) out[i] = At(first + i);
    return count;
}

// The list has moved the header unpacker on: neither the record capture or
// the display left in it, nor the other body pointer it gave, hold any more.
void TfrmComminfo::ListLink::HeaderUnpackerTaken() {
    form_.HoldRecord(nullptr, false);
    form_.FUnpackerHoldsShown = false;
}

void TfrmComminfo::ListLink::ShowRecordAt(int32_t index) {
    form_.FCurIndex = index;
    form_.Repaint();
}

void TfrmComminfo::ListLink::PauseAutoRoll() {
    if (!form_.atutoroll->isChecked()) return;
    SetAutoRoll(false);
    rollPaused_ = true;
}

void TfrmComminfo::ListLink::ResumeAutoRoll() {
    if (std::exchange(rollPaused_, false)) SetAutoRoll(true);
}

void TfrmComminfo::ListLink::SetAutoRoll(bool on) {
    settingRoll_ = true;
    form_.atutoroll->setChecked(on);
    settingRoll_ = false;
}

// The list's keys are not the log window's handlers: a file that cannot be
// opened is reported here as the save button's guard reports it.
void TfrmComminfo::ListLink::SaveRecords(const std::vector<int64_t>& seqs) {
    platform::Guarded(form_.FWorld, &form_, [this, &seqs] { form_.SaveRecordsBySeq(seqs); });
}
