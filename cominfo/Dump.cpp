// Saving records to a dump file: all of them to the configured file, or the
// one on display to a file chosen in the save dialog.
#include <QPointer>
#include <optional>

#include "cominfo/TfrmComminfo.h"
#include "logformat/DumpFormat.h"
#include "platform/DumpFile.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Text.h"

namespace {

constexpr const char* kOpenFailedText = "打开日志文件出错,文件可能被锁定!";
constexpr const char* kSavedText = "日志保存成功!";
constexpr const char* kFailedText = "日志保存出现异常，保存失败!";
constexpr const char* kHintCaption = "提示";
constexpr const char* kWarningCaption = "警告";

void ShowOutcome(platform::OutsideWorld& world, QWidget* owner, bool saved) {
    if (saved) {
        world.ShowMessage(owner, kSavedText, kHintCaption, platform::kIconInformation);
    } else {
        world.ShowMessage(owner, kFailedText, kWarningCaption, platform::kIconWarning);
    }
}

// Cancelled, or a name whose part after the last "/" is blank, whatever
// folder comes before it.
bool NoFileChosen(const std::optional<std::string>& chosen) {
    return !chosen || platform::IsBlank(platform::NamePart(*chosen));
}

// A save of an empty store still replaces the file with an empty one, and
// tells nothing either way.
void FinishEmpty(platform::DumpStream& stream) {
    try {
        stream.Finish();
    } catch (const platform::DumpFileError&) {
        // The previous file stays; an empty store has nothing to report.
    }
}

}  // namespace

// An empty entry has no packet: it writes nothing rather than a tag without
// its length, which would leave a torn entry in the file.
void TfrmComminfo::WriteRecord(platform::DumpStream& stream, int32_t index) {
    const PacketRecord* record = FRecords.At(index);
    if (!record) return;
    const auto header = logformat::EntryHeader(static_cast<uint32_t>(record->Size));
    stream.Write(header.data(), header.size());
    stream.Write(record->Data, static_cast<size_t>(record->Size));
}

// Success is told only once the file is flushed, synced and closed. A store
// with empty entries saves every real record and is still told as a failure:
// the file does not hold every entry.
void TfrmComminfo::SaveAllRecords(platform::DumpStream& stream) {
    if (FRecords.Empty()) return;
    bool complete = true;
    try {
        for (int32_t i = 0; i < FRecords.Count(); ++i) {
            if (FRecords.IsEmptyEntry(i)) {
                complete = false;
                continue;
            }
            WriteRecord(stream, i);
        }
        stream.Finish();
    } catch (...) {
        complete = false;
    }
    ShowOutcome(FWorld, this, complete);
}

void TfrmComminfo::SaveCurrentRecord(platform::DumpStream& stream) {
    if (FRecords.Empty()) return;
    if (FCurIndex > FRecords.Count() - 1) FCurIndex = FRecords.Count() - 1;
    if (FCurIndex < 0) FCurIndex = 0;
    bool saved = !FRecords.IsEmptyEntry(FCurIndex);
    if (saved) {
        try {
            WriteRecord(stream, FCurIndex);
            stream.Finish();
        } catch (...) {
            saved = false;
        }
    }
    ShowOutcome(FWorld, this, saved);
}

// In the dialog mode a file that cannot be opened is not caught here: the
// event guard around every handler reports the file and the reason. The
// host may free the window while the dialog is open; nothing of the window
// is touched after that.
void TfrmComminfo::savebtnClick() {
    if (!FLogFile.empty()) {
        std::optional<platform::DumpStream> stream;
        try {
            stream.emplace(FLogFile);
        } catch (const platform::DumpFileError&) {
            FWorld.ShowMessage(this, kOpenFailedText, kHintCaption, platform::kIconInformation);
            return;
        }
        const bool empty = FRecords.Empty();
        SaveAllRecords(*stream);
        if (empty) FinishEmpty(*stream);
        return;
    }
    if (!SaveDialog1) return;
    const QPointer<TfrmComminfo> self(this);
    const std::optional<std::string> chosen = SaveDialog1->Execute();
    if (!self || NoFileChosen(chosen)) return;
    platform::DumpStream stream(*chosen);
    const bool empty = FRecords.Empty();
    SaveCurrentRecord(stream);
    if (empty) FinishEmpty(stream);
}

// The record list's save: the records it shows or has selected, to a file
// chosen in the same dialog, told with the same messages. Capture goes on
// while the dialog is open, so the records are named by sequence number and
// looked up when the file is written; one released meanwhile (or whose
// number a trim gave back) is missing, and the save is told as a failure.
void TfrmComminfo::SaveRecordsBySeq(const std::vector<int64_t>& seqs) {
    if (!SaveDialog1 || seqs.empty()) return;
    FSeqsReusedFrom = -1;
    const QPointer<TfrmComminfo> self(this);
    const std::optional<std::string> chosen = SaveDialog1->Execute();
    if (!self || NoFileChosen(chosen)) return;
    platform::DumpStream stream(*chosen);
    bool complete = true;
    try {
        for (const int64_t seq : seqs) {
            const int64_t index = seq - FRecords.FirstSeq();
            const bool reused = FSeqsReusedFrom >= 0 && seq >= FSeqsReusedFrom;
            if (reused || index < 0 || index >= FRecords.Count() ||
                FRecords.IsEmptyEntry(static_cast<int32_t>(index))) {
                complete = false;
                continue;
            }
            WriteRecord(stream, static_cast<int32_t>(index));
        }
        stream.Finish();
    } catch (...) {
        complete = false;
    }
    ShowOutcome(FWorld, this, complete);
}
