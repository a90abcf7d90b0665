// What the log window must show, kept far simpler than the window: the
// records in order, the index on display and the controls' texts. Each
// operation is one thing a host or a user does.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "stateful/Catalogue.h"

namespace stateful {

// The value labels, in the order View::labels holds them.
inline constexpr std::array<const char*, 15> kValueLabels = {
    "typeedt",   "pbsedt",     "senderedt", "functionedt",    "proedt",
    "livingedt", "langedt",    "lengthedt", "retrun_codeedt", "ar_codeedt",
    "edterrno",  "edterrinfo", "edtarnm",   "edtarno",        "lblsystemno"};

inline constexpr const char* kClipboardBefore = "clipboard before the sequence";
// The model's clipboard while it holds rows copied from the record list.
inline constexpr const char* kListCopy = "rows copied from the record list";

struct Message {
    std::string text;  // "*": any text
    std::string caption;
    unsigned flags = 0;
    bool operator==(const Message&) const = default;
};

inline const Message kSaved{"日志保存成功!", "提示", 0x40};
inline const Message kSaveFailed{"日志保存出现异常，保存失败!", "警告", 0x30};

struct Grid {
    int cols = 10;
    int rows = 8;
    std::vector<std::string> cells = std::vector<std::string>(80);
    const std::string& At(int c, int r) const { return cells[static_cast<size_t>(r * cols + c)]; }
    void Set(int c, int r, std::string text) { cells[static_cast<size_t>(r * cols + c)] = std::move(text); }
    void Clear() { cells.assign(cells.size(), std::string()); }
    void Resize(int newCols, int newRows) {
        cols = newCols;
        rows = newRows;
        cells.assign(static_cast<size_t>(cols * rows), std::string());
    }
    bool operator==(const Grid&) const = default;
};

// What a window shows and what a host sees of it.
struct View {
    bool visible = false;
    bool autoRoll = true;
    bool switchEnabled = true;
    std::string counter = "0 / 0";
    std::array<std::string, 15> labels{};
    Grid grid;
    bool operator==(const View&) const = default;
};

struct Entry {
    std::vector<uint8_t> bytes;
    int spec = -1;  // catalogue index, -1 for bytes no unpacker knows
    bool empty = false;
    bool marked = false;  // in the record list, while it is open
};

// A request and its answer, by the pairing rule over the records stored now.
struct ListPair {
    enum Kind { None, Waiting, Answered, Answers };
    Kind kind = None;
    int32_t other = -1;  // store index of the other half
};

// A filter text of the record list and, for a good one, which records it shows.
struct ListFilter {
    const char* text;
    bool good;
    bool (*shows)(const class Model&, int32_t index);
    bool pairsOrMarks = false;  // runs again over the store after a trim
};
const std::vector<ListFilter>& ListFilters();

// The record list as far as a host sees it.
struct ListState {
    bool open = false;
    int filter = 0;          // the ListFilters() entry applied
    bool badFilter = false;  // the last Enter had a bad text: the status says what is wrong
    int32_t current = -1;    // store index of its current row, -1 for none
    // Store index of the record the log window showed when the list last
    // heard of it, -1 for none: eviction moves both windows on with it.
    int32_t shown = -1;
    // An answer has found its request since the list opened: until then no
    // request shows that it waits.
    bool everPaired = false;
    // It followed when the last of its rows went: the next row to come is
    // followed, though a filter is applied.
    bool followsEmpty = false;
    // Its window is the active one; when it becomes so again, its table
    // takes the focus and, without a current row, makes the first current.
    bool active = false;
};

// A cell of the list as the model knows it: its text, or only how it
// starts (a pair's latency is measured, not modelled).
struct ListCell {
    std::string text;
    bool prefix = false;
};
inline constexpr int kListColumns = 11;

// The header facts of a record, or nullopt when its header does not decode.
std::optional<fake::ScriptedPacket> HeaderOf(const Entry& entry);

enum class LogFileKind { None, Fresh, Directory, MissingBareName };
enum class Answer { Cancel, Blank, File, Directory };
enum class Button { Head, Up, Down, Last, Clear, Switch };

class Model {
public:
    // A host action. Each is a no-op when nothing it needs is there.
    void Init(bool withSwitch, LogFileKind kind, bool withOwner);
    void Uninit();
    bool ShowCommForm(bool withSwitch);
    void Hide();
    void SetLogNum(bool enabled, int32_t count);
    void SetLogFile(LogFileKind kind);
    // A packet through the callback; length may differ from the bytes.
    void Deliver(const Entry& packet, int32_t length);

    // User actions on a visible window.
    void Click(Button button);
    void Jump(int32_t number);
    void ToggleAutoRoll();
    void Save(Answer answer);
    // Grid rows (top, bottom) selected, or nothing.
    void Select(std::optional<std::pair<int, int>> rows);
    void MoveColumn(int from, int to);
    void Copy(bool ctrlOnly);

    // The record list: Ctrl+L, Esc, a row made current, a filter entered;
    // Ctrl+M, Ctrl+C and Ctrl+S over the shown rows first to last (rows
    // selected; none for Ctrl+S over every shown row).
    void OpenList();
    void CloseList();
    void SelectListRow(int row);
    void ApplyListFilter(int filter);
    void MarkListRows(int first, int last);
    void CopyListRows(int first, int last);
    void SaveFromList(std::optional<std::pair<int, int>> span, Answer answer);

    std::vector<ListPair> Pairs() const;
    // The cells of the record's row: No., Dir, Function, Sender, Mark,
    // Error, Length and Pair; Time, Δ and Summary are left empty.
    std::vector<ListCell> ListCells(int32_t index, const std::vector<ListPair>& pairs) const;
    // The store indexes of the list's rows, in order.
    std::vector<int32_t> ListRows() const;

    bool bound = false;
    bool owned = false;  // the window's owner is a widget the host can delete
    View view;
    std::vector<Entry> records;
    int32_t maxRecords = 10;
    int32_t curIndex = 0;
    bool logEnabled = false;
    LogFileKind logFile = LogFileKind::None;
    std::string clipboard = kClipboardBefore;
    std::optional<std::pair<int, int>> selection;
    // Logical column at each displayed position.
    std::vector<int> columnOrder = Identity(10);
    std::vector<Message> messages;
    // Dump files (kConfiguredFile, kChosenFile) as the last save left them.
    std::map<std::string, std::vector<uint8_t>> files;
    ListState list;
    // The list unchecked auto-roll for a row the user picked before its
    // last, and nobody has changed the box since; it outlives the list.
    bool rollPausedByList = false;
    // The rows the last Ctrl+C in the list copied, while the clipboard
    // holds kListCopy.
    std::vector<std::vector<ListCell>> listCopied;

    static std::vector<int> Identity(int n);
    // No usable dump path: a save asks the dialog for a file.
    bool DialogMode() const;

private:
    void Repaint();
    // A new shape keeps the selection, clamped to the new rows, and the
    // columns' displayed order; the cells are emptied either way.
    void Reshape(int cols, int rows);
    void ShowRecord(int32_t index);
    void SwitchClick();
    void ShowOtherBody(const Entry& source);
    void ShowHeader(const PacketSpec& spec);
    void ShowFileSize(int32_t bizLength);
    void FillTable(const BodySpec& body, int32_t recordSize, int32_t bodyLength);
    void BlankLabels() { view.labels.fill(std::string()); }
    void SetLabel(const char* name, std::string text);
    int32_t Clamped(int32_t index) const;
    void SaveAll();
    void SaveCurrent();
    // The list's current row follows what the log window shows.
    void ListFollowsWindow();
    // The log window shows the record of the list's row.
    void ShowFromList(int32_t index);
    // The list goes, and its marks with it.
    void ListDrop();
    // After a record was stored (the oldest evicted first when evict): true
    // when the list was following (its last row current) and its rows changed
    // at the top or the bottom, which it takes in with the next frame.
    bool ListAppended(const std::vector<int32_t>& before, bool evict);
    void ListNotePairs();
    // The list's current row, when its record left the rows (before, in
    // store indexes shifted down by shift), moves to the next row that
    // stayed, else to the one before, as the view moves it.
    void ListKeepCurrent(const std::vector<int32_t>& before, int32_t shift);
    bool ListShows(int32_t index) const;
    // A filter that reads pairs or marks runs again after a trim: its rows
    // come anew, none of them current. A trim that takes every row keeps
    // the list following when it followed the last.
    void ListTrimmed(bool followed);

    // The packet of the record last shown with an other body, kept until
    // the display is blanked.
    std::optional<Entry> lastShown_;
};

const PacketSpec& SpecOf(const Entry& entry);
int32_t BizLength(const PacketSpec& spec);
std::vector<uint8_t> DumpEntry(const std::vector<uint8_t>& bytes);

// The two dump files a sequence saves to.
inline constexpr const char* kConfiguredFile = "configured";
inline constexpr const char* kChosenFile = "chosen";

}  // namespace stateful
