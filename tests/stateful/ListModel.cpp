// The record list in the model: its rows are the stored records a filter
// shows, its pairs come from the rule applied to the store as it is now,
// and its current row follows the log window as the list's window does.
#include <algorithm>
#include <map>
#include <tuple>
#include <utility>

#include "stateful/Model.h"

namespace stateful {

namespace {

// A record without a header fails whatever the test is, so a negated test such as !h.response does
// not let undecoded records through.
bool Decoded(const Model& m, int32_t i, bool (*test)(const fake::ScriptedPacket&)) {
    const auto header = HeaderOf(m.records[static_cast<size_t>(i)]);
    return header && test(*header);
}

}  // namespace

// Gives nothing for an empty entry or one whose unpacking is scripted to fail. Pairs, ListCells
// and the header filters all take their notion of a decoded record from here.
std::optional<fake::ScriptedPacket> HeaderOf(const Entry& entry) {
    if (entry.empty) return std::nullopt;
    const PacketSpec& spec = SpecOf(entry);
    if (!spec.header.unpackOk) return std::nullopt;
    return spec.header;
}

// list.filter is an index into this table, and index 0 shows everything. Entries that are not good
// have no function to call; ApplyListFilter turns them away before they reach list.filter. The
// trailing true is pairsOrMarks: rows of such a filter can come or go although their records stay
// the same.
const std::vector<ListFilter>& ListFilters() {
    static const std::vector<ListFilter> filters = {
        {"", true, [](const Model&, int32_t) { return true; }},
        {"fn == 900", true,
         [](const Model& m, int32_t i) {
             return Decoded(m, i, [](const fake::ScriptedPacket& h) { return h.functionNo == 900; });
         }},
        {"response", true,
         [](const Model& m, int32_t i) {
             return Decoded(m, i, [](const fake::ScriptedPacket& h) { return h.response; });
         }},
        {"request and not answered", true,
         [](const Model& m, int32_t i) {
             // A later response can take a row away here, because the pairs are worked out again
             // from the whole store on each call.
             return Decoded(m, i, [](const fake::ScriptedPacket& h) { return !h.response; }) &&
                    m.Pairs()[static_cast<size_t>(i)].kind != ListPair::Answered;
         },
         true},
        {"marked", true, [](const Model& m, int32_t i) { return m.records[static_cast<size_t>(i)].marked; },
         true},
        {"mark == 1 or err != 0", true,
         [](const Model& m, int32_t i) {
             return Decoded(
                 m, i, [](const fake::ScriptedPacket& h) { return h.packetMark == 1 || h.errorNo != 0; });
         }},
        {"fn ==", false, nullptr},
        {"(marked", false, nullptr},
        {"fn == 900 and", false, nullptr},
    };
    return filters;
}

// Keeps a stack of open requests for each function number, sender mark and packet mark; a response
// takes the latest one. With requests at 0 and 1 and responses at 2 and 3, all of one key, 2
// answers 1 and 3 answers 0. A response that finds no open request keeps the default pair, as an
// undecoded record does.
std::vector<ListPair> Model::Pairs() const {
    std::vector<ListPair> pairs(records.size());
    std::map<std::tuple<int32_t, int32_t, int32_t>, std::vector<int32_t>> waiting;
    for (size_t i = 0; i < records.size(); ++i) {
        const auto h = HeaderOf(records[i]);
        if (!h) continue;
        std::vector<int32_t>& requests = waiting[{h->functionNo, h->senderMark, h->packetMark}];
        if (!h->response) {
            pairs[i].kind = ListPair::Waiting;
            requests.push_back(static_cast<int32_t>(i));
        } else if (!requests.empty()) {
            const int32_t request = requests.back();
            requests.pop_back();
            pairs[static_cast<size_t>(request)] = {ListPair::Answered, static_cast<int32_t>(i)};
            pairs[i] = {ListPair::Answers, request};
        }
    }
    return pairs;
}

// The pairs are passed in so that a caller with many rows works them out once. Columns the model
// does not know stay blank.
std::vector<ListCell> Model::ListCells(int32_t index, const std::vector<ListPair>& pairs) const {
    std::vector<ListCell> cells(kListColumns);
    const Entry& entry = records[static_cast<size_t>(index)];
    // Numbers on display start at 1, here and in the pair column: index 4 shows as "5".
    cells[0].text = std::to_string(index + 1);
    cells[8].text = std::to_string(entry.empty ? 0 : entry.bytes.size());
    const ListPair& pair = pairs[static_cast<size_t>(index)];
    switch (pair.kind) {
        case ListPair::Waiting:
            // An unanswered request shows as waiting only once a pair has been seen since the list
            // was opened.
            if (list.everPaired) cells[9].text = "…";
            break;
        case ListPair::Answered:
            // The elapsed time follows the plus sign and is unknown to the model, hence a prefix:
            // a request answered by index 6 gives "→ #7 +".
            cells[9] = {"→ #" + std::to_string(pair.other + 1) + " +", true};
            break;
        case ListPair::Answers:
            cells[9].text = "← #" + std::to_string(pair.other + 1);
            break;
        case ListPair::None:
            break;
    }
    const auto h = HeaderOf(entry);
    // An undecoded record keeps its number, size and pair cell, and the header columns stay blank.
    if (!h) return cells;
    cells[3].text = h->response ? "应答" : "请求";
    cells[4].text = std::to_string(h->functionNo);
    cells[5].text = std::to_string(h->senderMark);
    cells[6].text = std::to_string(h->packetMark);
    cells[7].text = std::to_string(h->errorNo);
    return cells;
}

bool Model::ListShows(int32_t index) const {
    return ListFilters()[static_cast<size_t>(list.filter)].shows(*this, index);
}

// Store indexes in ascending order, so back() is the newest record shown; the follow rule in
// ListAppended and the auto-roll rule in SelectListRow depend on that.
std::vector<int32_t> Model::ListRows() const {
    std::vector<int32_t> rows;
    if (!list.open) return rows;
    for (int32_t i = 0; i < static_cast<int32_t>(records.size()); ++i)
        if (ListShows(i)) rows.push_back(i);
    return rows;
}

void Model::OpenList() {
    if (list.open) {
        // An open list that is already active is left alone; an inactive one is activated with its
        // filter and current row kept.
        if (list.active) return;
        list.active = true;
        // Focus lands on the row of the record on display, else the first.
        if (list.current < 0) {
            const std::vector<int32_t> rows = ListRows();
            const auto shown = std::find(rows.begin(), rows.end(), Clamped(curIndex));
            SelectListRow(shown == rows.end() ? 0 : static_cast<int>(shown - rows.begin()));
        }
        return;
    }
    // Starts from a fresh state, and open must be set before ListNotePairs, which does nothing for
    // a closed list.
    list = ListState{};
    list.open = true;
    list.active = true;
    list.current = records.empty() ? -1 : Clamped(curIndex);
    list.shown = list.current;
    ListNotePairs();
}

void Model::ListNotePairs() {
    if (!list.open) return;
    // Sets the flag and does not clear it, so waiting marks stay on display even after the pair
    // itself has left the store.
    for (const ListPair& pair : Pairs())
        if (pair.kind == ListPair::Answers) list.everPaired = true;
}

void Model::CloseList() { ListDrop(); }

void Model::ListDrop() {
    list = ListState{};
    // Marks live in the records but belong to the list, so they go when it does.
    for (Entry& e : records) e.marked = false;
}

void Model::ListFollowsWindow() {
    if (!list.open || records.empty()) return;
    const int32_t index = Clamped(curIndex);
    // The record on display is noted even when the filter hides it; the current row then stays
    // where it was.
    list.shown = index;
    if (ListShows(index)) list.current = index;
}

// before holds the rows ahead of the change, in old indexes, and shift is how many records left
// the front. With before 2, 5, 8, current 5 and shift 1, it tries index 4, then the later row at
// 7, then the earlier one at 1, and takes the first that is still shown.
void Model::ListKeepCurrent(const std::vector<int32_t>& before, int32_t shift) {
    if (!list.open || list.current < 0) return;
    const int32_t old = list.current;
    const auto shown = [this](int32_t index) {
        // The range check is needed because an evicted record maps below zero: index 0 with shift
        // 1 gives -1.
        return index >= 0 && index < static_cast<int32_t>(records.size()) && ListShows(index);
    };
    if (shown(old - shift)) {
        list.current = old - shift;
        return;
    }
    list.current = -1;
    const auto at = std::find(before.begin(), before.end(), old);
    if (at == before.end()) return;
    for (auto next = at + 1; next != before.end(); ++next)
        if (shown(*next - shift)) {
            list.current = *next - shift;
            return;
        }
    for (auto previous = at; previous != before.begin();)
        if (--previous, shown(*previous - shift)) {
            list.current = *previous - shift;
            return;
        }
}

// Called after the append, with the rows from before it. Returns whether the log window should
// move along: the list was following its end, and the append changed its rows.
bool Model::ListAppended(const std::vector<int32_t>& before, bool evict) {
    if (!list.open) return false;
    // Must be read before ListKeepCurrent moves the current row. Following means standing on the
    // last row; a list without rows follows if it is unfiltered or was following when it became
    // empty.
    const bool following =
        before.empty() ? list.filter == 0 || list.followsEmpty : list.current == before.back();
    ListKeepCurrent(before, evict ? 1 : 0);
    ListNotePairs();
    const auto newest = static_cast<int32_t>(records.size()) - 1;
    const std::vector<int32_t> rows = ListRows();
    if (rows.empty()) list.followsEmpty = following;
    // The rows changed if the evicted record, index 0, was one of them, or if the newest record
    // passes the filter.
    const bool changed =
        (evict && !before.empty() && before.front() == 0) || (!rows.empty() && rows.back() == newest);
    return following && changed;
}

void Model::ListTrimmed(bool followed) {
    if (!list.open) return;
    if (ListRows().empty()) list.followsEmpty = followed;
    // Comes last so that it overrides the line above: under a filter on pairs or marks, a trim
    // leaves no current row and no following.
    if (ListFilters()[static_cast<size_t>(list.filter)].pairsOrMarks) {
        list.current = -1;
        list.followsEmpty = false;
    }
}

void Model::ShowFromList(int32_t index) {
    curIndex = index;
    Repaint();
}

void Model::SelectListRow(int row) {
    const std::vector<int32_t> rows = ListRows();
    if (rows.empty()) return;
    // Out-of-range rows are clamped: row 10 of three rows picks the last.
    const int32_t index = rows[static_cast<size_t>(std::clamp(row, 0, static_cast<int>(rows.size()) - 1))];
    // Picking the current row again changes nothing, auto-roll included.
    if (index == list.current) return;
    list.current = index;
    // Auto-roll would take the log window from a row picked before the last;
    // the record it shows already is no pick of another.
    if (index != rows.back() && index != curIndex && view.autoRoll) {
        view.autoRoll = false;
        // Remembers that the list switched auto-roll off. Reaching the last row switches it on
        // again only in that case, and the exchange clears the note, so a user's own choice to
        // turn it off stands.
        rollPausedByList = true;
    } else if (index == rows.back() && std::exchange(rollPausedByList, false)) {
        view.autoRoll = true;
    }
    if (index != curIndex) ShowFromList(index);
}

void Model::ApplyListFilter(int filter) {
    const ListFilter& f = ListFilters()[static_cast<size_t>(filter)];
    list.badFilter = !f.good;
    // A rejected filter leaves the previous one in force, along with its rows and current row;
    // only the error is noted.
    if (!f.good) return;
    list.filter = filter;
    list.current = -1;
    list.followsEmpty = false;
}

namespace {

// The rows first to last of rows, both clamped to them.
std::vector<int32_t> Span(const std::vector<int32_t>& rows, int first, int last) {
    // With five rows, 3 to 9 becomes 3 to 4, and a last before first gives the single row first.
    if (rows.empty()) return {};
    const int end = static_cast<int>(rows.size()) - 1;
    first = std::clamp(first, 0, end);
    last = std::clamp(last, first, end);
    return {rows.begin() + first, rows.begin() + last + 1};
}

}  // namespace

void Model::MarkListRows(int first, int last) {
    const std::vector<int32_t> rows = ListRows();
    const std::vector<int32_t> chosen = Span(rows, first, last);
    if (chosen.empty()) return;
    // Selects before the marks change, because SelectListRow counts rows under the filter, and
    // under "marked" the toggling below can remove the very rows chosen.
    SelectListRow(static_cast<int>(std::find(rows.begin(), rows.end(), chosen.back()) - rows.begin()));
    for (int32_t index : chosen) records[static_cast<size_t>(index)].marked ^= true;
    // Unmarking under "marked" can hide the current row, so it moves to a neighbour from the old
    // rows; no record left the store, hence shift 0.
    ListKeepCurrent(rows, 0);
}

void Model::CopyListRows(int first, int last) {
    const std::vector<int32_t> rows = ListRows();
    const std::vector<int32_t> chosen = Span(rows, first, last);
    if (!chosen.empty())
        SelectListRow(static_cast<int>(std::find(rows.begin(), rows.end(), chosen.back()) - rows.begin()));
    // The clipboard is taken even with nothing chosen; the copy is then the heading line alone.
    clipboard = kListCopy;
    listCopied.clear();
    const std::vector<ListPair> pairs = Pairs();
    for (int32_t index : chosen) listCopied.push_back(ListCells(index, pairs));
}

void Model::SaveFromList(std::optional<std::pair<int, int>> span, Answer answer) {
    const std::vector<int32_t> rows = ListRows();
    std::vector<int32_t> chosen = rows;
    // Without a span all shown rows are saved and the current row stays. With one, its last row
    // becomes current before the dialog's answer counts, so a cancelled save moves it too.
    if (span) {
        chosen = Span(rows, span->first, span->second);
        if (!chosen.empty())
            SelectListRow(
                static_cast<int>(std::find(rows.begin(), rows.end(), chosen.back()) - rows.begin()));
    }
    // Nothing to save means no message and no file, whatever the answer.
    if (chosen.empty()) return;
    switch (answer) {
        case Answer::Cancel:
        case Answer::Blank:
            return;
        case Answer::Directory:
            messages.push_back({"*", "错误", 0x10});
            return;
        case Answer::File:
            break;
    }
    std::vector<uint8_t>& file = files[kChosenFile];
    // An earlier file under this name is replaced, not extended.
    file.clear();
    bool complete = true;
    for (int32_t index : chosen) {
        const Entry& entry = records[static_cast<size_t>(index)];
        if (entry.empty) {
            // Empty entries are skipped and the rest is still written. Three rows with an empty
            // one in the middle give two dumps and the kSaveFailed message.
            complete = false;
            continue;
        }
        const std::vector<uint8_t> dump = DumpEntry(entry.bytes);
        file.insert(file.end(), dump.begin(), dump.end());
    }
    messages.push_back(complete ? kSaved : kSaveFailed);
}

}  // namespace stateful
