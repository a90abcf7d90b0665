// The record list as a user meets it: Ctrl+L, its table's keys and
// selection, its filter line; and what it shows, read back by object name.
#include <rapidcheck.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTableView>
#include <QTest>

#include "cominfo/list/TfrmRecordList.h"
#include "stateful/Driver.h"

namespace stateful {

namespace {

// Splits at each separator and keeps empty parts, so "a\r\n" gives "a" and a final empty part, and
// an empty text gives one empty part. The separator must not be empty, or from would never
// advance.
std::vector<std::string> Split(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    size_t from = 0;
    for (size_t at; (at = text.find(separator, from)) != std::string::npos; from = at + separator.size())
        parts.push_back(text.substr(from, at - from));
    parts.push_back(text.substr(from));
    return parts;
}

// The columns the model knows; Time, Δ and Summary it does not.
constexpr int kModelled[] = {0, 3, 4, 5, 6, 7, 8, 9};

// Compares one shown row, or one copied line, with the model's cells; columns outside kModelled
// are left unchecked.
void ExpectCells(const std::vector<std::string>& shown, const std::vector<ListCell>& expected) {
    RC_ASSERT(shown.size() == static_cast<size_t>(kListColumns));
    for (int c : kModelled) {
        const ListCell& cell = expected[static_cast<size_t>(c)];
        const std::string& text = shown[static_cast<size_t>(c)];
        // A prefix cell ends in a duration the model cannot predict. For "→ #7 +" the shown text
        // must begin so, end in " ms" and have at least one byte between, as "→ #7 +12 ms" does.
        if (cell.prefix) {
            RC_ASSERT(text.rfind(cell.text, 0) == 0);
            RC_ASSERT(text.size() > cell.text.size() + 3);
            RC_ASSERT(text.compare(text.size() - 3, 3, " ms") == 0);
        } else {
            RC_ASSERT(text == cell.text);
        }
    }
}

}  // namespace

// Null when no top-level window has the name, which ExpectList and Settle take as the list being
// closed.
QWidget* Driver::ListWindow() const {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == "frmRecordList") return top;
    return nullptr;
}

QTableView* Driver::ListTable() const {
    QWidget* list = ListWindow();
    RC_ASSERT(list != nullptr);
    auto* table = list->findChild<QTableView*>("recordList");
    RC_ASSERT(table != nullptr);
    return table;
}

void Driver::OpenList() { QTest::keyClick(Window(), Qt::Key_L, Qt::ControlModifier); }

void Driver::CloseList() {
    QTest::keyClick(ListTable(), Qt::Key_Escape);
    // A plain processEvents may leave deferred deletions pending, and ListWindow would go on
    // finding a closed window that still awaits its deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void Driver::SelectListRows(int first, int last) {
    QTableView* table = ListTable();
    QItemSelectionModel* selection = table->selectionModel();
    if (first < 0) {
        // Clears the selection but leaves the current index where it is.
        selection->clearSelection();
        return;
    }
    const QAbstractItemModel* rows = table->model();
    // The current row goes first, because ClearAndSelect drops what was selected before; done
    // after the range, it would leave just the last row selected.
    selection->setCurrentIndex(rows->index(last, 0),
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Adds the range without moving the current index, which stays on last.
    selection->select(QItemSelection(rows->index(first, 0), rows->index(last, rows->columnCount() - 1)),
                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void Driver::ListKey(Qt::Key key, Qt::KeyboardModifiers mods) { QTest::keyClick(ListTable(), key, mods); }

void Driver::FilterList(const std::string& text) {
    auto* line = ListWindow()->findChild<QLineEdit*>("recordFilter");
    RC_ASSERT(line != nullptr);
    line->setText(QString::fromStdString(text));
    QTest::keyClick(line, Qt::Key_Return);
    FilterToItsEnd();
}

// A filter over the stored records runs in slices on the event loop.
void Driver::FilterToItsEnd() {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        // Looked up anew in each round, since the events run below may close the window and delete
        // the progress bar with it.
        QWidget* list = ListWindow();
        const auto* progress = list ? list->findChild<QProgressBar*>("recordFilterProgress") : nullptr;
        if (!progress || progress->isHidden()) return;
        RC_ASSERT_FALSE(waited.elapsed() > 10000);  // the filter never finished
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
}

void Driver::Settle() {
    if (!ListWindow()) return;
    QCoreApplication::processEvents();
    // A running filter finishes before the store's changes are applied, and the events after that
    // run what applying them has posted.
    FilterToItsEnd();
    // What the list would take in with the next frame, now.
    if (auto* list = dynamic_cast<TfrmRecordList*>(ListWindow())) list->ApplyStoreChanges();
    QCoreApplication::processEvents();
}

void Driver::ExpectList(const Model& model) const {
    QWidget* list = ListWindow();
    // The window must exist exactly when the model is bound and its list open; a leftover window
    // fails as much as a missing one.
    RC_ASSERT((list != nullptr) == (model.bound && model.list.open));
    if (!list) return;
    const QAbstractItemModel* rows = ListTable()->model();
    const std::vector<int32_t> expected = model.ListRows();
    RC_ASSERT(rows->rowCount() == static_cast<int>(expected.size()));
    const std::vector<ListPair> pairs = model.Pairs();
    for (int r = 0; r < rows->rowCount(); ++r) {
        std::vector<std::string> shown;
        for (int c = 0; c < rows->columnCount(); ++c)
            shown.push_back(rows->data(rows->index(r, c)).toString().toStdString());
        // Row r of the table stands for the r-th record the filter shows, so expected turns a row
        // into a store index.
        const int32_t index = expected[static_cast<size_t>(r)];
        ExpectCells(shown, model.ListCells(index, pairs));
        // Every record has its time of capture, an empty entry none; no
        // masked value shows.
        const bool empty = model.records[static_cast<size_t>(index)].empty;
        RC_ASSERT(shown[1].size() == (empty ? 0u : 12u));
        RC_ASSERT(shown[10].find("secret") == std::string::npos);
        if (!HeaderOf(model.records[static_cast<size_t>(index)])) RC_ASSERT(shown[10] == "未解码");
    }
    const std::string status = list->findChild<QLabel*>("recordFilterStatus")->text().toStdString();
    // A rejected filter puts an error in the status line, of which the first character is
    // compared; otherwise it reads rows shown, then records stored, such as "3 / 10".
    if (model.list.badFilter) {
        RC_ASSERT(status.rfind("第", 0) == 0);
    } else {
        RC_ASSERT(status == std::to_string(expected.size()) + " / " + std::to_string(model.records.size()));
    }
    // The list's current row is the model's.
    const int current = ListTable()->currentIndex().row();
    const auto at = std::find(expected.begin(), expected.end(), model.list.current);
    // With no current record, or one the filter hides, the table must have no current index, whose
    // row reads as -1.
    RC_ASSERT(current == (at == expected.end() ? -1 : static_cast<int>(at - expected.begin())));
}

// Compares with listCopied, the cells as they were when copied, so later changes to the store do
// not matter here.
void Driver::ExpectListCopy(const Model& model) const {
    const std::string text = QGuiApplication::clipboard()->text().toStdString();
    std::vector<std::string> lines = Split(text, "\r\n");
    // The last line ends in a separator too, so two copied records give four parts: the headings,
    // two rows and an empty end, which is dropped before counting.
    RC_ASSERT(!lines.empty() && lines.back().empty());
    lines.pop_back();
    RC_ASSERT(lines.size() == model.listCopied.size() + 1);
    RC_ASSERT(Split(lines[0], "\t").size() == static_cast<size_t>(kListColumns));
    for (size_t i = 0; i < model.listCopied.size(); ++i)
        ExpectCells(Split(lines[i + 1], "\t"), model.listCopied[i]);
}

}  // namespace stateful
