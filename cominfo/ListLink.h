// The log window as the record list sees it: the store, the unpackers,
// showing a record, saving records, and whom to tell of the store's changes.
#pragma once

#include <QMetaObject>

#include "cominfo/TfrmComminfo.h"
#include "cominfo/list/RecordSource.h"

class TfrmComminfo::ListLink final : public recordlist::RecordSource {
public:
    explicit ListLink(TfrmComminfo& form);
    ~ListLink() override;
    ListLink(const ListLink&) = delete;
    ListLink& operator=(const ListLink&) = delete;

    int32_t Count() const override { return form_.FRecords.Count(); }
    int64_t FirstSeq() const override { return form_.FRecords.FirstSeq(); }
    recordlist::RecordBytes At(int32_t index) const override;
    int32_t Span(int32_t first, recordlist::RecordBytes* out, int32_t max) const override;
    int64_t TimeAt(int32_t index) const override { return form_.FRecords.TimeAt(index); }

    IX7CommDataUnpacker* HeaderUnpacker() override { return form_.FPacketUnpacker; }
    IBizUnpacker* Biz1Unpacker() override { return form_.FBiz1Unpacker; }
    IBizUnpacker* Biz2Unpacker() override { return form_.FBiz2Unpacker; }
    void HeaderUnpackerTaken() override;
    ITranslator* Translator() override { return form_.FTranslator; }

    int32_t CurrentIndex() const override { return form_.FCurIndex; }
    void ShowRecordAt(int32_t index) override;
    void PauseAutoRoll() override;
    void ResumeAutoRoll() override;
    void SaveRecords(const std::vector<int64_t>& seqs) override;
    QWidget* Window() override { return &form_; }
    void Listen(recordlist::StoreEvents* events) override { form_.FStoreEvents = events; }

private:
    void SetAutoRoll(bool on);

    TfrmComminfo& form_;
    // The box is unchecked by PauseAutoRoll, and nobody has changed it since.
    bool rollPaused_ = false;
    bool settingRoll_ = false;
    QMetaObject::Connection rollWatch_;
};
