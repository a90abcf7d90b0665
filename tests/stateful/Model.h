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

struct Message {
    std::string text;  // "*": any text
    std::string caption;
    unsigned flags = 0;
    bool operator==(const Message&) const = default;
};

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
};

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
