// Creation and destruction of the window's state, the store and capture.
#include <QPointer>
#include <memory>
#include <string>
#include <utility>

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

void TfrmComminfo::LoadFilterValue(const std::string& functions) {
    if (FFilter) FFilter->LoadFromValue(functions);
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
    if (recordlist::StoreEvents* events = std::exchange(FStoreEvents, nullptr)) events->SourceDestroyed();
    UnregisterCallback();
    ReleaseUnpackers();
    FRecords.ReleaseAll();
    HoldRecord(nullptr, false);
    delete FFilter;
    FFilter = nullptr;
}

void TfrmComminfo::Repaint() {
    const auto paint = [this] { platform::Guarded(FWorld, this, [this] { FormPaint(); }); };
    if (!FStoreEvents) {
        platform::RepaintNow(this, paint);
        return;
    }
    // An error box in the paint runs an event loop in which the host may
    // free the window.
    const QPointer<TfrmComminfo> alive(this);
    platform::RepaintNow(this, paint);
    if (alive && FStoreEvents) FStoreEvents->CurrentChanged(FCurIndex);
}

void TfrmComminfo::AddPacket(const void* packet, int32_t length) {
    if (!FLogEnabled) return;
    // Read first: the counter's latency overlaps the copy that follows.
    const int64_t ticks = platform::CaptureClock::Ticks();
    // Capture may release the record held, or unpack another packet.
    HoldRecord(nullptr, false);
    bool unpacked = false;
    bool ok = false;
    if (FPacketUnpacker && FFilter) {
        unpacked = true;
        if (UnpackFilteredOut(packet, length, ok)) return;
    }
    if (FRecords.Count() >= FMaxRecords) FRecords.ReleaseOldest();
    FRecords.Append(packet, length, ticks);
    // The unpacker holds the newest record's bytes: showing it at once, as
    // auto-roll does, needs no second unpack.
    if (unpacked) HoldRecord(FRecords.At(FRecords.Count() - 1), ok);
    if (FStoreEvents) FStoreEvents->Appended(unpacked, ok);
    if (!isVisible() || !atutoroll->isChecked()) {
        SetCounter(FCurIndex + 1, FRecords.Count(), CounterForm::Compact);
        return;
    }
    // The repaint rewrites the counter in its own form before anything is
    // drawn, so capture's form of it would never be seen.
    FCurIndex = FRecords.Count() - 1;
    Repaint();
}

// Apart from capture, whose hidden-window path then keeps a small frame.
bool TfrmComminfo::UnpackFilteredOut(const void* packet, int32_t length, bool& ok) {
    ok = FPacketUnpacker->Unpack(packet, length);
    FUnpackerHoldsShown = false;
    return FFilter->Matches(std::to_string(FPacketUnpacker->GetFunctionNo()));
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
    const bool trims = FRecords.Count() > count;
    if (trims) {
        HoldRecord(nullptr, false);
        if (FStoreEvents) FStoreEvents->Trimming(count);
        if (FSeqsReusedFrom < 0 || FRecords.FirstSeq() + count < FSeqsReusedFrom)
            FSeqsReusedFrom = FRecords.FirstSeq() + count;
    }
    while (FRecords.Count() > count) FRecords.ReleaseNewest();
    if (trims && FStoreEvents) FStoreEvents->Trimmed();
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
    if (FStoreEvents) FStoreEvents->Cleared();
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

// Digits of value in decimal, its sign included.
qsizetype DecimalLength(int32_t value) {
    uint32_t magnitude = value < 0 ? 0U - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    qsizetype length = value < 0 ? 2 : 1;
    for (; magnitude >= 10; magnitude /= 10) ++length;
    return length;
}

// value in decimal, written down from end two digits at a time (the
// counter is rewritten with every packet while the store fills); answers
// where it begins.
QChar* Decimal(QChar* end, int32_t value) {
    static constexpr char kPairs[] =
        "0001020304050607080910111213141516171819202122232425262728293031323334353637383940414243444546474849"
        "505152535455565758596061626364656667686970717273747576777879808182838485868788899091929394959697989"
        "9";
    uint32_t magnitude = value < 0 ? 0U - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    while (magnitude >= 100) {
        const uint32_t pair = (magnitude % 100) * 2;
        magnitude /= 100;
        *--end = QChar(static_cast<char16_t>(kPairs[pair + 1]));
        *--end = QChar(static_cast<char16_t>(kPairs[pair]));
    }
    if (magnitude >= 10) {
        *--end = QChar(static_cast<char16_t>(kPairs[magnitude * 2 + 1]));
        *--end = QChar(static_cast<char16_t>(kPairs[magnitude * 2]));
    } else {
        *--end = QChar(static_cast<char16_t>(u'0' + magnitude));
    }
    if (value < 0) *--end = QChar(u'-');
    return end;
}

// "1/3" or "1 / 3" into text, written in place when no one else holds it.
void FormatCounter(QString& text, int32_t position, int32_t count, bool spaced) {
    const qsizetype slash = spaced ? 3 : 1;
    const qsizetype length = DecimalLength(position) + slash + DecimalLength(count);
    if (text.size() != length) text.resize(length);
    QChar* begin = Decimal(text.data() + text.size(), count);
    if (spaced) *--begin = QChar(u' ');
    *--begin = QChar(u'/');
    if (spaced) *--begin = QChar(u' ');
    Decimal(begin, position);
}

}  // namespace

// Sizing the label to a new text is the dear part; a hidden window leaves
// it to its next paint, which sizes it before anything else.
void TfrmComminfo::WriteCounter(int32_t position, int32_t count, CounterForm form) {
    FCounterText = {position, count, form};
    // The label shares the text it was given last, so the other one can be
    // rewritten in place: a filling store allocates no text per capture.
    QString& text = FCounterTexts[FNextCounterText];
    FNextCounterText ^= 1;
    FormatCounter(text, position, count, form == CounterForm::Spaced);
    countpos->SetText(text);
    FCounterSized = false;
    SizeCounter();
}

void TfrmComminfo::SizeCounter() {
    if (FCounterSized || !isVisible()) return;
    countpos->adjustSize();
    FCounterSized = true;
}
