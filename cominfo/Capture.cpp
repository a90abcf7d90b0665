// Creation and destruction of the window's state, the store and capture.
#include <charconv>
#include <memory>
#include <string>
#include <string_view>

#include "cominfo/TCommFilter.h"
#include "cominfo/TfrmComminfo.h"
#include "platform/EventGuard.h"
#include "platform/Paths.h"
#include "platform/Repaint.h"
#include "platform/Text.h"

void TfrmComminfo::FormCreate() {
    FLogFile.clear();
    FMaxRecords = 10;
    FRecords.ReleaseAll();
    HoldRecord(nullptr, false);
    FFilter = new TCommFilter();
    QPalette pal = RzGroupBox1->palette();
    pal.setColor(QPalette::WindowText, palette().color(QPalette::WindowText));
    RzGroupBox1->setPalette(pal);
}

void TfrmComminfo::BindObjectPool(IObjectPool* pool, ITranslator* translator) {
    FObjectPool = pool;
    FTranslator = translator;
    if (!FObjectPool) return;
    HoldRecord(nullptr, false);
    FPacketUnpacker = static_cast<IX7CommDataUnpacker*>(FObjectPool->CreateObject("TX7CommDataUnpacker"));
    FBiz1Unpacker = static_cast<IBizUnpacker*>(FObjectPool->CreateObject("TBiz1Unpacker"));
    FBiz2Unpacker = static_cast<IBizUnpacker*>(FObjectPool->CreateObject("TBiz2Unpacker"));
}

void TfrmComminfo::LoadFilter(const std::string& path) {
    auto loaded = std::make_unique<TCommFilter>(path);
    delete FFilter;
    FFilter = loaded.release();
}

void TfrmComminfo::BindComm(IX7Comm* comm, PacketCallback callback) {
    FComm = comm;
    if (FComm) FComm->SetPacketCallback(callback, 0);
}

void TfrmComminfo::SetAutoRoll(bool on) { atutoroll->setChecked(on); }

void TfrmComminfo::SetBanners(const std::string& title, const std::string& subtitle) {
    if (!platform::IsBlank(title)) RzLabel6->setText(platform::ToQ(title));
    if (!platform::IsBlank(subtitle)) RzLabel7->setText(platform::ToQ(subtitle));
}

void TfrmComminfo::UnregisterCallback() {
    if (FComm) FComm->SetPacketCallback(nullptr, 0);
    FComm = nullptr;
}

void TfrmComminfo::ReleaseUnpackers() {
    if (FObjectPool) {
        if (FPacketUnpacker) FObjectPool->ReleaseObject(FPacketUnpacker);
        if (FBiz1Unpacker) FObjectPool->ReleaseObject(FBiz1Unpacker);
        if (FBiz2Unpacker) FObjectPool->ReleaseObject(FBiz2Unpacker);
    }
    FPacketUnpacker = nullptr;
    FBiz1Unpacker = nullptr;
    FBiz2Unpacker = nullptr;
    // The other body lived in the header unpacker just handed back.
    FOtherBody = nullptr;
    FOtherBodyLen = 0;
    FUnpackerHoldsShown = false;
    HoldRecord(nullptr, false);
}

void TfrmComminfo::FormDestroy() {
    UnregisterCallback();
    ReleaseUnpackers();
    FRecords.ReleaseAll();
    HoldRecord(nullptr, false);
    delete FFilter;
    FFilter = nullptr;
}

void TfrmComminfo::Repaint() {
    platform::RepaintNow(this, [this] { platform::Guarded(FWorld, this, [this] { FormPaint(); }); });
}

void TfrmComminfo::AddPacket(const void* packet, int32_t length) {
    if (!FLogEnabled) return;
    // Capture may release the record held, or unpack another packet.
    HoldRecord(nullptr, false);
    bool unpacked = false;
    bool ok = false;
    if (FPacketUnpacker && FFilter) {
        ok = FPacketUnpacker->Unpack(packet, length);
        unpacked = true;
        FUnpackerHoldsShown = false;
        if (FFilter->Matches(std::to_string(FPacketUnpacker->GetFunctionNo()))) return;
    }
    if (FRecords.Count() >= FMaxRecords) FRecords.ReleaseOldest();
    FRecords.Append(packet, length);
    // The unpacker holds the newest record's bytes: showing it at once, as
    // auto-roll does, needs no second unpack.
    if (unpacked) HoldRecord(FRecords.At(FRecords.Count() - 1), ok);
    if (!isVisible() || !atutoroll->isChecked()) {
        SetCounter(FCurIndex + 1, FRecords.Count(), CounterForm::Compact);
        return;
    }
    // The repaint rewrites the counter in its own form before anything is
    // drawn, so capture's form of it would never be seen.
    FCurIndex = FRecords.Count() - 1;
    Repaint();
}

void TfrmComminfo::HoldRecord(const PacketRecord* record, bool ok) {
    FHeldRecord = record ? record->Data : nullptr;
    FHeldSize = record ? record->Size : 0;
    FHeldUnpackOk = ok;
}

void TfrmComminfo::SetMaxRecords(int32_t count) {
    if (count < 1) {
        FMaxRecords = 10;
        return;
    }
    FMaxRecords = count;
    if (FRecords.Count() > count) HoldRecord(nullptr, false);
    while (FRecords.Count() > count) FRecords.ReleaseNewest();
    if (!FRecords.Empty()) {
        FCurIndex = 1;
        Repaint();
    }
}

// Nothing of a released record may come back on screen: the kept copy of
// the packet on display and its other body go with the records.
void TfrmComminfo::EmptyStore() {
    HoldRecord(nullptr, false);
    FRecords.ReleaseAll();
    FShownPacket.clear();
    FOtherBody = nullptr;
    FOtherBodyLen = 0;
    FUnpackerHoldsShown = false;
}

void TfrmComminfo::SetLogFile(const std::string& path) {
    FLogFile.clear();
    try {
        if (platform::FileExists(path)) {
            FLogFile = path;
            return;
        }
        const std::string dir = platform::DirectoryPart(path);
        if (platform::IsBlank(dir)) return;
        if (platform::DirectoryExists(dir) || platform::ForceDirectories(dir)) FLogFile = path;
    } catch (...) {
        FLogFile.clear();
    }
}

namespace {

// "1/3" or "1 / 3" into text, reusing its buffer when no one else holds it.
void FormatCounter(QString& text, int32_t position, int32_t count, bool spaced) {
    char digits[32];  // two 32-bit numbers and " / "
    char* end = std::to_chars(digits, digits + 11, position).ptr;
    end += std::string_view(spaced ? " / " : "/").copy(end, 3);
    end = std::to_chars(end, end + 11, count).ptr;
    const auto length = static_cast<qsizetype>(end - digits);
    text.resize(length);
    QChar* out = text.data();
    for (qsizetype i = 0; i < length; ++i) out[i] = QLatin1Char(digits[i]);
}

}  // namespace

// A full store seen through a hidden window leaves the text as it is, so
// most captures end at the comparison. Sizing the label to a new text is
// the dear part; a hidden window leaves it to its next paint, which sizes
// it before anything else.
void TfrmComminfo::SetCounter(int32_t position, int32_t count, CounterForm form) {
    const CounterText wanted{position, count, form};
    if (wanted == FCounterText) return;
    FCounterText = wanted;
    // The label shares the text it was given last, so the other one can be
    // rewritten in place: a filling store allocates no text per capture.
    QString& text = FCounterTexts[FNextCounterText];
    FNextCounterText ^= 1;
    FormatCounter(text, position, count, form == CounterForm::Spaced);
    countpos->setText(text);
    FCounterSized = false;
    SizeCounter();
}

void TfrmComminfo::SizeCounter() {
    if (FCounterSized || !isVisible()) return;
    countpos->adjustSize();
    FCounterSized = true;
}
