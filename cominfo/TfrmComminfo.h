// The log viewer window. One class, split by concern into files:
//   FormLayout.cpp  controls, looks, captions, cell painting, column widths
//   Accessibility.cpp  names and descriptions for assistive technology
//   Capture.cpp     creation, destruction, store and capture
//   Display.cpp     showing a record, its header and its bodies
//   Navigation.cpp  moving through records, clearing, copying rows
//   Dump.cpp        saving records to a dump file
//   RecordListOpen.cpp  opening the record list (cominfo/list) on request
#pragma once

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "CollectObject.h"
#include "ObjectPool.h"
#include "X7CommObject.h"
#include "cominfo/RecordStore.h"
#include "cominfo/list/RecordSource.h"
#include "i18n.h"
#include "platform/CounterLabel.h"
#include "platform/FormWindow.h"
#include "platform/LabelSizer.h"
#include "platform/OutsideWorld.h"
#include "platform/SaveDialog.h"
#include "platform/StringGrid.h"
#include "platform/ValueLabel.h"

class TCommFilter;

namespace platform {
class WindowMessage;
class DumpStream;
}  // namespace platform

class TfrmComminfo : public platform::FormWindow {
public:
    // world shows the window's boxes and makes its save dialog; it must
    // outlive the window.
    TfrmComminfo(QWidget* owner, platform::OutsideWorld& world);
    ~TfrmComminfo() override;

    // Store and capture.
    void AddPacket(const void* packet, int32_t length);
    void SetMaxRecords(int32_t count);
    void EmptyStore();
    // Checks a dump path and keeps it in FLogFile; never throws.
    void SetLogFile(const std::string& path);

    // Display.
    void FormPaint();
    void ShowRecord(int32_t index);
    void ShowOtherBody(int32_t index);
    void ShowPacketHeader(IX7CommDataUnpacker& h);
    void ResetDisplay();
    void ClearGrid();

    // Event handlers, by control and event.
    void FormShow();
    void FormResize();
    void StringGrid1DrawCell(QPainter& painter, int col, int row, const QRect& rect,
                             platform::CellState state);
    void StringGrid1KeyDown(int key, Qt::KeyboardModifiers shift);
    void headbtnClick();
    void upbtnClick();
    void downbtnClick();
    void lastbtnClick();
    void mvbtnClick();
    void clearbtnClick();
    void savebtnClick();
    void SwitchbtnClick();
    void WMLanguageChanged(platform::WindowMessage& message);
    void WMSettingChange(platform::WindowMessage& message);

    // Dump.
    void SaveAllRecords(platform::DumpStream& stream);
    void SaveCurrentRecord(platform::DumpStream& stream);
    void WriteRecord(platform::DumpStream& stream, int32_t index);

    // The host's services as Init binds them. The pool makes the three
    // unpackers (a null pool leaves them null); the channel gets callback
    // as its packet callback.
    void BindObjectPool(IObjectPool* pool, ITranslator* translator);
    void BindComm(IX7Comm* comm, PacketCallback callback);
    void SetAutoRoll(bool on);
    // The two banner lines; a blank text keeps the line as it is.
    void SetBanners(const std::string& title, const std::string& subtitle);
    // Capture on or off (SetLogNum).
    void SetLogEnabled(bool enabled) { FLogEnabled = enabled; }

    // Lets go of the host's channel and unpackers; Uninit calls these, and
    // so does a window freed with its owner before Uninit.
    void UnregisterCallback();
    void ReleaseUnpackers();

    // Seam for tests: where the store's ring and copies come from after
    // this call; null, the store's own.
    void SetRecordAllocator(RecordStore::ZeroedAllocator allocator) { FRecords.SetAllocator(allocator); }

    // Opens the record list beside the window, or raises the one open. The
    // list exists from here until it is closed or the window is freed.
    void OpenRecordList();
    QWidget* RecordList() const { return FRecordList; }

    // The state as the host's scripting and tests read it.
    const RecordStore& Records() const { return FRecords; }
    int32_t MaxRecords() const { return FMaxRecords; }
    int32_t CurIndex() const { return FCurIndex; }
    bool LogEnabled() const { return FLogEnabled; }
    const std::string& LogFile() const { return FLogFile; }
    const TCommFilter* Filter() const { return FFilter; }
    // What BindObjectPool and BindComm bound, to tell whether and what.
    const ITranslator* Translator() const { return FTranslator; }
    const IObjectPool* ObjectPool() const { return FObjectPool; }
    const IX7Comm* Comm() const { return FComm; }
    const IX7CommDataUnpacker* PacketUnpacker() const { return FPacketUnpacker; }
    const IBizUnpacker* Biz1Unpacker() const { return FBiz1Unpacker; }
    const IBizUnpacker* Biz2Unpacker() const { return FBiz2Unpacker; }

    // The window as the record list knows it; the list listens through it.
    recordlist::RecordSource& ListSource();

    // The record the next paint shows, taken as given: the display and the
    // save clamp it to the store where they use it.
    void SetCurIndex(int32_t index) { FCurIndex = index; }
    // Replaces the filter with the list read from path (a blank path is the
    // default file beside the executable).
    void LoadFilter(const std::string& path);
    // Replaces the filter's list with the patterns of one "functions" value,
    // as the filter file gives them; a blank value keeps the list.
    void LoadFilterValue(const std::string& functions);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // State shared by the concerns above; others read it through the
    // accessors and change it through the methods.
    RecordStore FRecords;
    int32_t FMaxRecords = 0;
    int32_t FCurIndex = 0;
    bool FLogEnabled = false;
    std::string FLogFile;
    const uint8_t* FOtherBody = nullptr;
    int32_t FOtherBodyLen = 0;
    TCommFilter* FFilter = nullptr;

    ITranslator* FTranslator = nullptr;
    IObjectPool* FObjectPool = nullptr;
    IX7Comm* FComm = nullptr;
    IX7CommDataUnpacker* FPacketUnpacker = nullptr;
    IBizUnpacker* FBiz1Unpacker = nullptr;
    IBizUnpacker* FBiz2Unpacker = nullptr;

    // Controls, named as on the form; each also carries its name as object
    // name, by which hosts and tests find it.
    QWidget* pnl1 = nullptr;
    QWidget* rzpnl1 = nullptr;
    QLabel* RzLabel6 = nullptr;
    QLabel* RzLabel7 = nullptr;
    QWidget* pnl2 = nullptr;
    QLabel* lbl1 = nullptr;
    platform::CounterLabel* countpos = nullptr;
    QPushButton* headbtn = nullptr;
    QPushButton* upbtn = nullptr;
    QPushButton* downbtn = nullptr;
    QPushButton* lastbtn = nullptr;
    QCheckBox* atutoroll = nullptr;
    QWidget* rzpnl6 = nullptr;
    QLineEdit* moveto = nullptr;
    QPushButton* mvbtn = nullptr;
    QPushButton* savebtn = nullptr;
    QPushButton* Switchbtn = nullptr;
    QPushButton* clearbtn = nullptr;
    QWidget* rzpnl2 = nullptr;
    QWidget* rzpnl3 = nullptr;
    QWidget* rzpnl4 = nullptr;
    QGroupBox* RzGroupBox1 = nullptr;
    QLabel *lbl2 = nullptr, *lbl3 = nullptr, *lbl4 = nullptr, *lbl5 = nullptr, *lbl6 = nullptr,
           *lbl7 = nullptr, *lbl8 = nullptr, *lbl9 = nullptr, *lbl10 = nullptr, *lbl11 = nullptr,
           *lblerrno = nullptr, *lblarnm = nullptr, *lblarno = nullptr, *lbllberrinfo = nullptr,
           *Label1 = nullptr;
    platform::ValueLabel *typeedt = nullptr, *pbsedt = nullptr, *senderedt = nullptr, *functionedt = nullptr,
                         *proedt = nullptr, *livingedt = nullptr, *langedt = nullptr, *lengthedt = nullptr,
                         *retrun_codeedt = nullptr, *ar_codeedt = nullptr, *edterrno = nullptr,
                         *edterrinfo = nullptr, *edtarnm = nullptr, *edtarno = nullptr,
                         *lblsystemno = nullptr;
    QWidget* rzpnl5 = nullptr;
    platform::StringGrid* StringGrid1 = nullptr;
    std::unique_ptr<platform::SaveDialog> SaveDialog1;

    void FormCreate();
    void FormDestroy();
    void BuildLayout();
    // The controls' facts, one row each, read by BuildLayout and the caption pass.
    struct ControlRow;
    static const std::vector<ControlRow>& Controls();
    void MakeControl(const ControlRow& row, QWidget* in, const QColor& text);
    static platform::CounterLabel* NewCounter(const ControlRow& row, QWidget* in);
    void ConnectHandlers();
    void SetTabChain();
    void CaptionPass(const char* headerLengthDefault);
    // Accessible names and descriptions from the texts the controls show;
    // run after each caption pass. PairValueLabels tells each value label
    // its caption label, once.
    void NameControls();
    void PairValueLabels();
    std::string Tr(const char* key, const char* defaultText) const;
    // Sets a value label's text and sizes it; while a LabelBatch is open the
    // text is only noted, and set when the batch ends.
    void SetLabel(QLabel* label, std::string text);
    void ApplyLabel(QLabel* label, const std::string& text);
    class LabelBatch;
    // Fills the grid from an opened body unpacker; bodyLength goes to ar_codeedt.
    void FillBodyTable(IBizUnpacker& body, const PacketRecord& record, int32_t bodyLength);
    void ShowFileSizeLayout(int32_t bizLength);
    IBizUnpacker* BodyUnpackerFor(uint8_t firstByte) const;
    bool IsMasked(const std::string& name) const;
    int32_t ClampedIndex(int32_t index) const;
    // Width of the window with its frame; the column width rule uses it.
    int OuterWidth() const;
    void PlaceOverOwner();
    void ShowEmptyEntry(int32_t index);
    // What both ways of showing begin with: the clamped index, the counter
    // and the empty entry. The record to show, or null when that is all.
    const PacketRecord* BeginShowing(int32_t index);
    // FOtherBody from the header unpacker; an exception from it is dropped.
    void AskOtherBody();
    void BlankValueLabels();
    void Repaint();
    // countpos as capture writes it ("1/3") and as the display does ("1 / 3").
    enum class CounterForm : uint8_t { Compact, Spaced };
    // The only writer of countpos. A full store seen through a hidden window
    // leaves the text as it is, so most captures end at the comparison,
    // inline.
    void SetCounter(int32_t position, int32_t count, CounterForm form) {
        if (position != FCounterText.position || count != FCounterText.count || form != FCounterText.form)
            WriteCounter(position, count, form);
    }
    // Sizes countpos to its text once the window is visible.
    void SizeCounter();

    platform::OutsideWorld& FWorld;
    // The record list's view of the window (ListLink.cpp), made when first
    // asked for, and whom the store's changes are told; null until the list
    // listens, so capture pays a test and nothing else.
    class ListLink;
    std::unique_ptr<ListLink> FListLink;
    recordlist::StoreEvents* FStoreEvents = nullptr;
    // The record list while one is open; null until the user asks for it.
    QPointer<QWidget> FRecordList;
    // Saves the records of these sequence numbers to a file chosen in the dialog.
    void SaveRecordsBySeq(const std::vector<int64_t>& seqs);
    // Lowest sequence number a trim has given back since the list's save
    // dialog opened (records from it on may be others now), or -1.
    int64_t FSeqsReusedFrom = -1;
    // What the record on display needs for its other body once the header
    // unpacker has moved on: a copy of its packet, unpacked again on demand.
    std::vector<uint8_t> FShownPacket;
    bool FUnpackerHoldsShown = false;
    // The stored record whose bytes the header unpacker holds, unpacked with
    // the answer FHeldUnpackOk, or null: showing it needs no second unpack.
    // Any other unpack, and any release of records, drops it.
    const uint8_t* FHeldRecord = nullptr;
    int32_t FHeldSize = 0;
    bool FHeldUnpackOk = false;
    void HoldRecord(const PacketRecord* record, bool ok);
    // Unpacks the packet (ok: the unpack's answer); true when the filter
    // excludes its function number.
    bool UnpackFilteredOut(const void* packet, int32_t length, bool& ok);
    bool HoldsRecord(const PacketRecord& record) const {
        return FHeldRecord && FHeldRecord == record.Data && FHeldSize == record.Size;
    }
    // The value labels' last texts while a record is being shown.
    std::vector<std::pair<QLabel*, std::string>> FPendingLabels;
    bool FBatchingLabels = false;
    platform::LabelSizer FLabelSizer;
    // What each value label was last given here, and the text it then held.
    struct AppliedLabel {
        std::string text;
        QString shown;
    };
    std::unordered_map<const QLabel*, AppliedLabel> FAppliedLabels;
    // The mask test's answers for the field names tested so far.
    mutable std::unordered_map<std::string, bool> FMaskedNames;
    // The body table's columns as last filled: each name, the same as the
    // key it is looked up by, and its mask test. Its own type, not char,
    // whose sign differs between platforms.
    enum class ColumnMask : uint8_t { Untested, Plain, Masked };
    struct BodyColumn {
        std::string name;
        Variant key;
        ColumnMask mask = ColumnMask::Untested;
    };
    std::vector<BodyColumn> FColumns;
    // What countpos holds, so that a capture leaving it unchanged costs no
    // label work, and whether the label was sized to it.
    struct CounterText {
        int32_t position = 0;
        int32_t count = 0;
        CounterForm form = CounterForm::Spaced;
    };
    CounterText FCounterText;  // "0 / 0", as the form is built
    void WriteCounter(int32_t position, int32_t count, CounterForm form);
    QString FCounterTexts[2];
    uint8_t FNextCounterText = 0;
    bool FCounterSized = true;
    bool FPlacedOnce = false;
};
