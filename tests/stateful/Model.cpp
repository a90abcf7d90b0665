/*
 * Predicts what the log window, its message boxes, dump files and clipboard hold after each host
 * or user action. Actions change the store (records) and curIndex; Repaint then moves the record
 * list along and, on a visible window, has ShowRecord fill the labels and the grid. The switch
 * button takes a second path, from SwitchClick to ShowOtherBody, using the entry ShowRecord kept
 * in lastShown_. Init has to come first: until it sets bound, ShowCommForm shows nothing, and
 * SetLogNum and Deliver change nothing.
 */
#include "stateful/Model.h"

#include <algorithm>
#include <climits>

namespace stateful {

namespace {

const Message kOpenFailed{"打开日志文件出错,文件可能被锁定!", "提示", 0x40};
const Message kRefused{"对不起,你无权查看通讯日志。", "警告", 0x30};
Message HandlerError(const char* what) { return {what, "错误", 0x10}; }

std::string Dec(int64_t v) { return std::to_string(v); }

// The spacing tells the two writers apart: a painted record gives "3 / 7", a packet stored without
// painting gives "3/7".
std::string Counter(int32_t position, int32_t count, bool spaced) {
    return Dec(position) + (spaced ? " / " : "/") + Dec(count);
}

}  // namespace

const PacketSpec& SpecOf(const Entry& entry) {
    return entry.spec >= 0 ? Packets()[static_cast<size_t>(entry.spec)] : UnknownPacket();
}

int32_t BizLength(const PacketSpec& spec) {
    // Zero counts as a given length, so a header with bizLength 0 hides its body even when the
    // spec has one.
    if (spec.header.bizLength >= 0) return spec.header.bizLength;
    return spec.body >= 0 ? kBodyBytes : 0;
}

// One dump record is the byte 0x04, the length as four bytes with the highest first, then the
// bytes: 258 bytes start with 04 00 00 01 02.
std::vector<uint8_t> DumpEntry(const std::vector<uint8_t>& bytes) {
    const auto n = static_cast<uint32_t>(bytes.size());
    std::vector<uint8_t> out = {0x04, static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16),
                                static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)};
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

void Model::Init(bool withSwitch, LogFileKind kind, bool withOwner) {
    if (!withSwitch) return;
    // A second Init on a bound window keeps records and view, and only sets the log file and turns
    // auto-roll back on. A new window starts with logging off, so SetLogNum must run again before
    // Deliver stores anything.
    if (!bound) {
        // A new window; what lives outside it stays.
        Model fresh;
        fresh.clipboard = std::move(clipboard);
        fresh.listCopied = std::move(listCopied);
        fresh.messages = std::move(messages);
        fresh.files = std::move(files);
        *this = std::move(fresh);
        bound = true;
        owned = withOwner;
    }
    logFile = kind;
    view.autoRoll = true;
    rollPausedByList = false;
}

void Model::Uninit() {
    // Records and view stay as they were until the next Init replaces them.
    bound = false;
    ListDrop();
}

bool Model::ShowCommForm(bool withSwitch) {
    // Checked before bound, so the refusal appears even without a window.
    if (!withSwitch) {
        messages.push_back(kRefused);
        return false;
    }
    if (!bound) return false;
    if (!view.visible) {
        view.visible = true;
        // Showing paints the window without telling the list.
        const ListState listBefore = list;
        Repaint();
        // Repaint begins with ListFollowsWindow, which would otherwise leave the list on the log
        // window's record.
        list.current = listBefore.current;
        list.shown = listBefore.shown;
    }
    list.active = false;
    return true;
}

void Model::Hide() { view.visible = false; }

void Model::SetLogNum(bool enabled, int32_t count) {
    if (!bound) return;
    logEnabled = enabled;
    if (count < 1) {
        // A count below 1 falls back to 10 and leaves at once: records already held are neither
        // trimmed nor repainted.
        maxRecords = 10;
        return;
    }
    maxRecords = count;
    const bool trims = static_cast<int32_t>(records.size()) > count;
    bool followed = false;
    if (trims) {
        const std::vector<int32_t> before = ListRows();
        // Must be read before the trim, because ListKeepCurrent may move the current row.
        followed = !before.empty() && list.current == before.back();
        // Keeps the oldest records and drops the newest: five records cut to 3 leave indexes 0 to
        // 2. The survivors keep their indexes, hence the shift of 0 below.
        records.resize(static_cast<size_t>(count));
        ListKeepCurrent(before, 0);
    }
    if (!records.empty()) {
        // The display goes to the second record. With a single record ShowRecord clamps to index 0
        // and writes "1 / 1", while curIndex itself stays 1.
        curIndex = 1;
        Repaint();
    }
    if (trims) ListTrimmed(followed);
}

void Model::SetLogFile(LogFileKind kind) { logFile = kind; }

void Model::Deliver(const Entry& packet, int32_t length) {
    if (!bound || length == 0 || !logEnabled) return;
    // Taken before the eviction, since erasing the first record shifts every store index down by
    // one.
    const std::vector<int32_t> before = ListRows();
    const bool evict = static_cast<int32_t>(records.size()) >= maxRecords;
    // The list on the record the log window shows takes it along as the
    // store evicts; the log window alone keeps its index.
    const bool together = list.open && list.current >= 0 && list.current == list.shown;
    if (evict) {
        // SetLogNum keeps maxRecords at 1 or more, so a full store has a first record to erase.
        records.erase(records.begin());
        // A shown index of 0 becomes -1: the record it named has just gone.
        if (list.shown >= 0) --list.shown;
    }
    Entry stored = packet;
    // A negative length stores an empty entry without the packet's bytes or spec; it still takes a
    // place in the store and in the counter.
    if (length < 0) stored = Entry{{}, -1, true};
    records.push_back(stored);
    const auto count = static_cast<int32_t>(records.size());
    const bool follow = ListAppended(before, evict);
    // Without painting, curIndex stays put and only the total grows: at curIndex 2 a seventh
    // record gives "3/7".
    if (!view.visible || !view.autoRoll) {
        view.counter = Counter(curIndex + 1, count, false);
        // With the next frame a list that follows selects its last row and
        // shows it in the log window.
        const std::vector<int32_t> rows = ListRows();
        if (follow && !rows.empty()) list.current = rows.back();
        if ((follow && !rows.empty()) || (evict && together && list.current >= 0)) {
            // A full store holds another record at the index it showed.
            if (list.current != curIndex || list.current != list.shown) ShowFromList(list.current);
        }
        return;
    }
    curIndex = count - 1;
    Repaint();
}

int32_t Model::Clamped(int32_t index) const {
    const auto count = static_cast<int32_t>(records.size());
    // With three records, 7 becomes 2. An empty store yields 0, which names no record, so Repaint,
    // SwitchClick and SaveCurrent test for that before indexing.
    if (index > count - 1) index = count - 1;
    return index < 0 ? 0 : index;
}

void Model::Repaint() {
    // Comes before the visibility test, so the list is told even while the log window is hidden.
    ListFollowsWindow();
    if (!view.visible || records.empty()) return;
    // ShowRecord can return before it reaches the grid; without this the previous record's cells
    // would remain.
    view.grid.Clear();
    ShowRecord(curIndex);
}

void Model::SetLabel(const char* name, std::string text) {
    for (size_t i = 0; i < kValueLabels.size(); ++i) {
        // Compares the text, not the pointers. A name that is not in kValueLabels changes nothing.
        if (std::string_view(kValueLabels[i]) == name) {
            view.labels[i] = std::move(text);
            return;
        }
    }
}

// Sets all fifteen labels, so nothing of the previous record survives. FillTable later replaces
// lengthedt, edterrinfo and ar_codeedt when a body is shown.
void Model::ShowHeader(const PacketSpec& spec) {
    const fake::ScriptedPacket& h = spec.header;
    SetLabel("typeedt", h.response ? "应答" : "请求");
    SetLabel("pbsedt", Dec(h.packetMark));
    SetLabel("senderedt", Dec(h.senderMark));
    SetLabel("functionedt", Dec(h.functionNo));
    SetLabel("proedt", Dec(h.priority));
    SetLabel("livingedt", Dec(h.livingTime));
    SetLabel("langedt", Dec(h.language));
    SetLabel("lengthedt", Dec(h.headerLength));
    SetLabel("retrun_codeedt", Dec(h.returnCode));
    SetLabel("ar_codeedt", Dec(BizLength(spec)));
    SetLabel("edterrno", Dec(h.errorNo));
    SetLabel("edterrinfo", h.errorInfo);
    SetLabel("edtarnm", spec.arGroup);
    SetLabel("edtarno", spec.arId);
    SetLabel("lblsystemno", Dec(h.systemNo));
}

std::vector<int> Model::Identity(int n) {
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) order[static_cast<size_t>(i)] = i;
    return order;
}

void Model::Reshape(int cols, int rows) {
    if (cols != view.grid.cols || rows != view.grid.rows) {
        if (selection) {
            // Row 0 holds the titles, so a selection starts at row 1: rows 3 to 7 become 1 to 1 in
            // a two-row grid. The callers pass at least 2 rows, which keeps the clamp's range
            // valid.
            selection->first = std::clamp(selection->first, 1, rows - 1);
            selection->second = std::clamp(selection->second, 1, rows - 1);
        }
        // The header keeps its sections through a reset: columns past the
        // new count leave it, new ones join at the end.
        std::erase_if(columnOrder, [cols](int logical) { return logical >= cols; });
        // Reads the old column count, so Resize has to come last. An order of 2,0,1,3 cut to two
        // columns is 0,1; grown back to four it is 0,1,2,3.
        for (int c = view.grid.cols; c < cols; ++c) columnOrder.push_back(c);
    }
    view.grid.Resize(cols, rows);
}

void Model::ShowFileSize(int32_t bizLength) {
    Reshape(2, 2);
    view.grid.Set(0, 0, "FileSize");
    view.grid.Set(0, 1, Dec(bizLength));
}

void Model::FillTable(const BodySpec& body, int32_t recordSize, int32_t bodyLength) {
    SetLabel("lengthedt", Dec(recordSize));
    SetLabel("edterrinfo", body.errorInfo);
    SetLabel("ar_codeedt", Dec(bodyLength));
    const int cols = static_cast<int>(body.fields.size()) + 1;
    // At least nine rows with the title row: three data rows leave five blank ones below, twelve
    // make thirteen rows.
    Reshape(cols, std::max(static_cast<int>(body.rows.size()) + 1, 9));
    view.grid.Set(0, 0, "No.");
    for (size_t i = 0; i < body.fields.size(); ++i)
        view.grid.Set(static_cast<int>(i) + 1, 0, body.fields[i].name);
    for (size_t r = 0; r < body.rows.size(); ++r) {
        const int row = static_cast<int>(r) + 1;
        view.grid.Set(0, row, Dec(row));
        for (size_t j = 0; j < body.fields.size(); ++j) {
            const FieldSpec& f = body.fields[j];
            // Only reading a value can throw, so an 'R' field, which needs just its length, never
            // does. Cells filled so far stay, including this row's number.
            if (f.type != 'R' && static_cast<int>(r) == body.throwAtRow) {
                messages.push_back(HandlerError("field value failed"));
                return;
            }
            // The raw length wins over masking: a masked 'R' field still shows its number.
            std::string text = f.type == 'R' ? Dec(f.rawLength) : f.masked ? "******" : body.rows[r][j];
            view.grid.Set(static_cast<int>(j) + 1, row, std::move(text));
        }
    }
}

void Model::ShowRecord(int32_t index) {
    index = Clamped(index);
    const Entry& entry = records[static_cast<size_t>(index)];
    view.counter = Counter(index + 1, static_cast<int32_t>(records.size()), true);
    // The caller has cleared the grid, so blanking the labels is enough.
    if (entry.empty) {
        BlankLabels();
        lastShown_.reset();
        view.switchEnabled = false;
        return;
    }
    const PacketSpec& spec = SpecOf(entry);
    const bool hasOther = spec.other >= 0 && !spec.header.otherBodyThrows;
    view.switchEnabled = hasOther;
    if (hasOther) {
        // A copy, so the switch button still finds this packet after the store has evicted it.
        lastShown_ = entry;
    } else {
        lastShown_.reset();
    }
    ShowHeader(spec);
    // A header that failed to unpack still shows its labels, but no body.
    if (!spec.header.unpackOk) return;
    // Tested before the body, so the size appears even for a spec without one.
    if (spec.header.functionNo == 9999) {
        ShowFileSize(BizLength(spec));
        return;
    }
    if (spec.body < 0 || BizLength(spec) == 0) return;
    const BodySpec& body = Bodies()[static_cast<size_t>(spec.body)];
    if (body.throwOnOpen) {
        messages.push_back(HandlerError("body open failed"));
        return;
    }
    FillTable(body, static_cast<int32_t>(entry.bytes.size()), BizLength(spec));
}

// The other body of the record on display; once the display has been
// blanked, of the record the counter names.
void Model::SwitchClick() {
    // Works once per painted record: only ShowRecord enables the button again.
    view.switchEnabled = false;
    if (records.empty()) return;
    view.grid.Clear();
    const int32_t index = Clamped(curIndex);
    const Entry& entry = records[static_cast<size_t>(index)];
    view.counter = Counter(index + 1, static_cast<int32_t>(records.size()), true);
    if (entry.empty) {
        BlankLabels();
        lastShown_.reset();
        return;
    }
    // With auto-roll off, a full store can move another record to curIndex while the old one is
    // still on display; the kept copy is the one displayed.
    ShowOtherBody(lastShown_ ? *lastShown_ : entry);
}

void Model::ShowOtherBody(const Entry& source) {
    const PacketSpec& spec = SpecOf(source);
    ShowHeader(spec);
    if (spec.other < 0 || spec.header.otherBodyThrows) return;
    const BodySpec& body = Bodies()[static_cast<size_t>(spec.other)];
    // Unlike the first body, a failed open adds no message here, and a body without rows does not
    // even get its titles.
    if (body.throwOnOpen || body.rows.empty()) return;
    if (spec.header.functionNo == 9999) {
        ShowFileSize(BizLength(spec));
        return;
    }
    FillTable(body, static_cast<int32_t>(source.bytes.size()), kBodyBytes);
}

void Model::Click(Button button) {
    const auto count = static_cast<int32_t>(records.size());
    switch (button) {
        case Button::Head:
            curIndex = 0;
            break;
        case Button::Up:
            curIndex = std::max(curIndex - 1, 0);
            break;
        case Button::Down:
            // On an empty store this gives -1, as Last does; Repaint then paints nothing.
            curIndex = std::min(curIndex + 1, count - 1);
            break;
        case Button::Last:
            curIndex = count - 1;
            break;
        case Button::Clear:
            records.clear();
            list.current = -1;
            list.followsEmpty = false;
            list.shown = -1;
            // Done by hand because Repaint returns early on an empty store and would leave the old
            // texts standing.
            view.grid.Clear();
            curIndex = 0;
            view.counter = "0 / 0";
            BlankLabels();
            lastShown_.reset();
            return;
        case Button::Switch:
            if (view.switchEnabled) SwitchClick();
            return;
    }
    Repaint();
}

void Model::Jump(int32_t number) {
    const auto count = static_cast<int32_t>(records.size());
    // The user's number counts from 1. INT32_MIN is caught first because subtracting 1 from it
    // would overflow.
    curIndex = number == INT32_MIN ? 0 : number - 1;
    if (curIndex < 0) curIndex = 0;
    if (curIndex > count - 1) curIndex = count - 1;
    Repaint();
}

void Model::ToggleAutoRoll() {
    view.autoRoll = !view.autoRoll;
    // The user has now set the box, so the pause no longer counts as the list's doing.
    rollPausedByList = false;
}

void Model::SaveAll() {
    if (logFile == LogFileKind::Directory) {
        messages.push_back(kOpenFailed);
        return;
    }
    std::vector<uint8_t>& file = files[kConfiguredFile];
    // Emptied before the store is looked at: saving no records leaves an empty file and no
    // message.
    file.clear();
    if (records.empty()) return;
    bool complete = true;
    for (const Entry& entry : records) {
        if (entry.empty) {
            // Empty entries are skipped and the rest still written, so the file can hold records
            // although the save reports failure.
            complete = false;
            continue;
        }
        const std::vector<uint8_t> dump = DumpEntry(entry.bytes);
        file.insert(file.end(), dump.begin(), dump.end());
    }
    messages.push_back(complete ? kSaved : kSaveFailed);
}

void Model::SaveCurrent() {
    if (records.empty()) {
        files[kChosenFile].clear();
        return;
    }
    // Writes the clamped index back, so saving can change curIndex, which painting does not.
    curIndex = Clamped(curIndex);
    const Entry& entry = records[static_cast<size_t>(curIndex)];
    // An entry that cannot be written fails the save; the file stays as it was.
    if (entry.empty) {
        messages.push_back(kSaveFailed);
        return;
    }
    files[kChosenFile] = DumpEntry(entry.bytes);
    messages.push_back(kSaved);
}

bool Model::DialogMode() const {
    return logFile == LogFileKind::None || logFile == LogFileKind::MissingBareName;
}

void Model::Save(Answer answer) {
    // The answer counts only when a dialog is asked for a file.
    if (!DialogMode()) {
        SaveAll();
        return;
    }
    switch (answer) {
        case Answer::Cancel:
        case Answer::Blank:
            return;
        case Answer::Directory:
            messages.push_back({"*", "错误", 0x10});
            return;
        case Answer::File:
            SaveCurrent();
            return;
    }
}

void Model::Select(std::optional<std::pair<int, int>> rows) { selection = rows; }

void Model::MoveColumn(int from, int to) {
    const int logical = columnOrder[static_cast<size_t>(from)];
    columnOrder.erase(columnOrder.begin() + from);
    // The target position is counted after the removal: moving 0 to 2 in 0,1,2,3 gives 1,2,0,3.
    columnOrder.insert(columnOrder.begin() + to, logical);
}

// Every column as displayed, each cell followed by a comma, CR LF per row.
void Model::Copy(bool ctrlOnly) {
    if (!ctrlOnly) return;
    std::string text;
    if (selection) {
        for (int r = selection->first; r <= selection->second; ++r) {
            // columnOrder turns display positions into grid columns: cells "1" and "A" under the
            // order 1,0 copy as "A,1,".
            for (int logical : columnOrder) text += view.grid.At(logical, r) + ",";
            text += "\r\n";
        }
    }
    // Without a selection the copy still happens and leaves the clipboard empty.
    clipboard = text;
}

}  // namespace stateful
