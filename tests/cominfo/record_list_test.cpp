// The record list window: opened from the log window, its rows over the
// store, selection both ways, follow, copy, save, the store's changes and
// teardown; and that nothing of it exists until the user asks for it.
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

#include "FormFixture.h"
#include "WindowMessage.h"
#include "cominfo/list/TfrmRecordList.h"

namespace {

class RecordListTest : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        form->SetMaxRecords(100);
    }
    // Opens the list as the user does, with Ctrl+L on the log window.
    QWidget& Open() {
        Show();
        QTest::keyClick(form.get(), Qt::Key_L, Qt::ControlModifier);
        QWidget* list = List();
        if (!list) throw std::logic_error("Ctrl+L opened no record list");
        return *list;
    }
    QWidget* List() const { return form->findChild<QWidget*>("frmRecordList"); }
    QTableView& Table() const { return support::Control<QTableView>(*List(), "recordList"); }
    QAbstractItemModel& Model() const { return *Table().model(); }
    std::string Cell(int row, int column) const {
        return Model().index(row, column).data().toString().toStdString();
    }
    std::string Status() const {
        return support::Control<QLabel>(*List(), "recordFilterStatus").text().toStdString();
    }
    QLineEdit& Filter() const { return support::Control<QLineEdit>(*List(), "recordFilter"); }
    QProgressBar& Progress() const { return support::Control<QProgressBar>(*List(), "recordFilterProgress"); }
    int CurrentRow() const { return Table().currentIndex().row(); }
    void ClickRow(int row, Qt::KeyboardModifiers modifiers = {}) {
        QTableView& table = Table();
        const QRect cell = table.visualRect(Model().index(row, 0));
        QTest::mouseClick(table.viewport(), Qt::LeftButton, modifiers, cell.center());
    }
    // Tells the list's view now what it would hear of with the next frame.
    void Flush() {
        if (auto* list = dynamic_cast<TfrmRecordList*>(List())) list->ApplyStoreChanges();
    }
    void Capture(const std::vector<uint8_t>& bytes) {
        FormTest::Capture(bytes);
        Flush();
    }
    // Packets of lengths 1, 2, ... n, so that the Length column tells them apart.
    void CaptureSized(int n) {
        for (int i = 1; i <= n; ++i) {
            fake::ScriptedPacket p;
            p.functionNo = 100 + i;
            std::vector<uint8_t> bytes = Packet(p);
            bytes.resize(static_cast<size_t>(i) + 8, 0xEE);
            Capture(bytes);
        }
    }
    // A request or answer of sender 3 that pairs by function and mark.
    std::vector<uint8_t> Pairable(int32_t fn, int32_t mark, bool response) {
        fake::ScriptedPacket p;
        p.functionNo = fn;
        p.senderMark = 3;
        p.packetMark = mark;
        p.response = response;
        return Packet(p);
    }
    // Frees the list the way closing does, and lets its deferred delete run.
    void Settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // Applies expr, which leaves no row current, then tabs from the filter
    // into the table.
    void FilterThenTab(const char* expr, int rows) {
        QLineEdit& filter = Filter();
        filter.setFocus();
        filter.setText(expr);
        QTest::keyClick(&filter, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(Model().rowCount(), rows, 5000);
        ASSERT_EQ(CurrentRow(), -1) << "a new filter starts with no current row";
        QTest::keyClick(&filter, Qt::Key_Tab);
        ASSERT_TRUE(Table().hasFocus()) << "Tab should lead from the filter to the table";
    }
    // A log window of the test's own, bound, three records captured (into
    // capacity when given), shown, and its list opened with Ctrl+L; the list.
    QWidget* CaptureAndOpenList(TfrmComminfo& log, int32_t capacity = 0) {
        log.BindObjectPool(&host.pool, &host.translator);
        log.SetLogEnabled(true);
        if (capacity > 0) log.SetMaxRecords(capacity);
        for (int i = 0; i < 3; ++i) {
            const std::vector<uint8_t> bytes = Packet(i);
            log.AddPacket(bytes.data(), static_cast<int32_t>(bytes.size()));
        }
        log.show();
        QTest::keyClick(&log, Qt::Key_L, Qt::ControlModifier);
        return log.findChild<QWidget*>("frmRecordList");
    }
};

TEST_F(RecordListTest, CtrlLFromEveryControlOpensOneListOwnedByTheLogWindow) {
    Show();
    for (const char* name : {"moveto", "mvbtn", "savebtn", "headbtn", "atutoroll", "StringGrid1"}) {
        QWidget& control = Get(name);
        control.setFocus();
        QTest::keyClick(&control, Qt::Key_L, Qt::ControlModifier);
        QWidget* list = List();
        ASSERT_NE(list, nullptr) << "Ctrl+L in " << name;
        EXPECT_EQ(form->findChildren<QWidget*>("frmRecordList").size(), 1) << name;
        EXPECT_TRUE(list->isWindow());
        EXPECT_TRUE(list->isVisible());
        EXPECT_EQ(list->parentWidget(), form.get());
        QTest::keyClick(list, Qt::Key_Escape);
        Settle();
        EXPECT_EQ(List(), nullptr) << "Esc left the list open, from " << name;
    }
}

// The offscreen screen is 800 px wide: no side of the log window has room
// for the list, which opens below it, both whole on the screen.
TEST_F(RecordListTest, OpensWhereItCoversNoPartOfTheLogWindow) {
    form->move(16, 0);
    QWidget& list = Open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list)) << "the list was not exposed in 5 s";
    const QRect available = form->screen()->availableGeometry();
    const QRect log = form->frameGeometry();
    const QRect placed = list.frameGeometry();
    EXPECT_FALSE(placed.intersects(log)) << "the list covers the log window";
    EXPECT_TRUE(available.contains(placed)) << "the list is off the screen";
    EXPECT_EQ(placed.top(), log.bottom() + 1) << "below the log window";
}

TEST_F(RecordListTest, TheContextMenuOfThePanelsHasOneEntryThatOpensTheList) {
    Show();
    QWidget& panel = Get("rzpnl2");
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), panel.mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(&panel, &event);
    QMenu* menu = form->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr) << "a right click on a panel showed no menu";
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text().toStdString(), "打开记录列表");
    menu->actions()[0]->trigger();
    EXPECT_NE(List(), nullptr);
}

TEST_F(RecordListTest, ClosingAndOwnerDeletionFreeTheListAndCaptureGoesOn) {
    CaptureSized(3);
    QWidget& list = Open();
    EXPECT_TRUE(list.close());
    Settle();
    ASSERT_EQ(List(), nullptr);
    CaptureSized(2);  // the freed list is told nothing
    EXPECT_EQ(form->Records().Count(), 5);
    Open();
    EXPECT_EQ(Model().rowCount(), 5) << "a list opened again starts from the store";
    QPointer<QWidget> alive(List());
    form.reset();  // as Uninit and the owner's deletion do
    EXPECT_TRUE(alive.isNull());
}

TEST_F(RecordListTest, DeletingTheOwnerOfTheLogWindowWithTheListOpenFreesBoth) {
    auto owner = std::make_unique<QWidget>();
    auto* log = new TfrmComminfo(owner.get(), world);
    QPointer<QWidget> list(CaptureAndOpenList(*log, 2));
    ASSERT_FALSE(list.isNull());
    QPointer<QWidget> alive(log);
    owner.reset();
    EXPECT_TRUE(alive.isNull());
    EXPECT_TRUE(list.isNull());
}

// A world whose save dialog runs onAsk while it is open, as a host tearing
// the windows down under a modal dialog would.
class TearingWorld final : public platform::OutsideWorld {
public:
    void ShowMessage(QWidget*, const std::string& text, const std::string&, unsigned) override {
        messages.push_back(text);
    }
    std::unique_ptr<platform::SaveDialog> MakeSaveDialog(QWidget*, const std::string&,
                                                         const std::string&) override {
        return std::make_unique<Dialog>(*this);
    }
    std::vector<std::string> CommandLineArguments() override { return {"/usr/bin/host", "-NetTap"}; }

    std::function<void()> onAsk;
    std::vector<std::string> messages;

private:
    class Dialog final : public platform::SaveDialog {
    public:
        explicit Dialog(TearingWorld& world) : world_(world) {}
        std::optional<std::string> Execute() override {
            if (world_.onAsk) world_.onAsk();
            return std::string("/nonexistent/never-written.dat");
        }

    private:
        TearingWorld& world_;
    };
};

TEST_F(RecordListTest, TheLogWindowFreedUnderTheListsSaveDialogLeavesNothingBehind) {
    TearingWorld tearing;
    auto* log = new TfrmComminfo(nullptr, tearing);
    QPointer<QWidget> list(CaptureAndOpenList(*log));
    ASSERT_FALSE(list.isNull());
    QPointer<QWidget> alive(log);
    tearing.onAsk = [&] { delete alive.data(); };  // as Uninit would
    QTest::keyClick(&support::Control<QTableView>(*list, "recordList"), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(alive.isNull());
    EXPECT_TRUE(list.isNull());
    EXPECT_TRUE(tearing.messages.empty()) << "nothing is saved or told for windows that are gone";
}

TEST_F(RecordListTest, RowsShowTheStoreNumberedFromOneWithTheirLengths) {
    CaptureSized(3);
    Open();
    ASSERT_EQ(Model().rowCount(), 3);
    ASSERT_EQ(Model().columnCount(), 11);
    const std::vector<std::string> titles = {"序号",   "时间",   "间隔(毫秒)", "方向", "功能号", "发送方",
                                             "包标记", "错误号", "长度",       "配对", "摘要"};
    for (int c = 0; c < 11; ++c)
        EXPECT_EQ(Model().headerData(c, Qt::Horizontal).toString().toStdString(),
                  titles[static_cast<size_t>(c)]);
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(Cell(row, 0), std::to_string(row + 1));
        EXPECT_EQ(Cell(row, 8), std::to_string(row + 1 + 8));
    }
    EXPECT_EQ(Status(), "3 / 3");
    // Rows are of one fixed height, never measured.
    EXPECT_EQ(Table().verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
}

TEST_F(RecordListTest, TheStoresChangesReachTheRows) {
    form->SetMaxRecords(3);
    CaptureSized(3);
    Open();
    QSignalSpy removed(&Model(), &QAbstractItemModel::rowsRemoved);
    CaptureSized(1);  // a full store evicts: the top row goes, alone
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed[0][1].toInt(), 0);
    EXPECT_EQ(removed[0][2].toInt(), 0);
    ASSERT_EQ(Model().rowCount(), 3);
    EXPECT_EQ(Cell(0, 8), "10") << "the old second record is now first";
    EXPECT_EQ(Cell(2, 8), "9");
    EXPECT_EQ(Cell(0, 0), "1");

    form->SetMaxRecords(2);  // keeps the oldest two
    ASSERT_EQ(Model().rowCount(), 2);
    EXPECT_EQ(Cell(1, 8), "11");
    EXPECT_EQ(Status(), "2 / 2");

    Click("clearbtn");
    EXPECT_EQ(Model().rowCount(), 0);
    EXPECT_EQ(Status(), "0 / 0");
    CaptureSized(1);
    EXPECT_EQ(Model().rowCount(), 1);
}

// A burst of records between two frames: each row shows the record it
// showed until the view hears, with the next frame, of one block gone at
// the top and one come at the bottom.
TEST_F(RecordListTest, ABurstBetweenFramesReachesTheViewAsOneBlockEachWay) {
    form->SetMaxRecords(3);
    CaptureSized(3);
    Open();
    QSignalSpy removed(&Model(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&Model(), &QAbstractItemModel::rowsInserted);
    for (int n : {20, 21}) {
        std::vector<uint8_t> bytes = Packet(n);
        bytes.resize(static_cast<size_t>(n), 0xEE);
        FormTest::Capture(bytes);
    }
    EXPECT_EQ(Cell(2, 8), "11") << "before the frame a row still shows its record";
    EXPECT_EQ(Cell(0, 8), "") << "and a row whose record is gone shows nothing";
    EXPECT_TRUE(removed.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(Cell(0, 8), std::string("11"), 2000);
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed[0][2].toInt(), 1) << "rows 0 and 1 went in one block";
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(Model().rowCount(), 3);
    EXPECT_EQ(Cell(2, 8), "21");
    EXPECT_EQ(Status(), "3 / 3");
}

TEST_F(RecordListTest, SelectionGoesBothWays) {
    CaptureSized(5);
    Open();
    ClickRow(1);
    EXPECT_EQ(form->CurIndex(), 1);
    EXPECT_EQ(Text("countpos"), "2 / 5");
    QTest::keyClick(&Table(), Qt::Key_Down);
    EXPECT_EQ(form->CurIndex(), 2);
    QTest::keyClick(&Table(), Qt::Key_Home);
    EXPECT_EQ(form->CurIndex(), 0);

    Click("lastbtn");
    EXPECT_EQ(CurrentRow(), 4);
    Click("upbtn");
    EXPECT_EQ(CurrentRow(), 3);
    JumpBox().setText("2");
    Click("mvbtn");
    EXPECT_EQ(CurrentRow(), 1);
}

TEST_F(RecordListTest, FollowsTheNewestRecordUntilTheUserMovesAwayAndAgainFromEnd) {
    AutoRoll().setChecked(false);
    Show();
    CaptureSized(3);
    form->SetCurIndex(2);
    Open();
    EXPECT_EQ(CurrentRow(), 2) << "opens on the record the log window shows";
    CaptureSized(1);
    EXPECT_EQ(CurrentRow(), 3);
    QCoreApplication::processEvents();
    EXPECT_EQ(form->CurIndex(), 3) << "the followed row is shown in the log window too";

    ClickRow(1);
    CaptureSized(2);
    QCoreApplication::processEvents();
    EXPECT_EQ(CurrentRow(), 1) << "a row chosen by the user stays chosen";
    EXPECT_EQ(form->CurIndex(), 1);

    QTest::keyClick(&Table(), Qt::Key_End);
    EXPECT_EQ(CurrentRow(), 5);
    CaptureSized(1);
    EXPECT_EQ(CurrentRow(), 6) << "End resumes following";
}

// Opened before the traffic starts, with auto-roll off: no row is there to
// be left, so the first records are followed as any others.
TEST_F(RecordListTest, AnEmptyListFollowsTheRecordsToCome) {
    AutoRoll().setChecked(false);
    Show();
    Open();
    CaptureSized(3);
    QCoreApplication::processEvents();
    EXPECT_EQ(CurrentRow(), 2);
    EXPECT_EQ(form->CurIndex(), 2) << "and shown in the log window";
    Click("clearbtn");
    CaptureSized(2);
    QCoreApplication::processEvents();
    EXPECT_EQ(CurrentRow(), 1) << "emptied by Clear, it follows again";
    EXPECT_EQ(form->CurIndex(), 1);
}

// A row the filter lets go (its request answered) brings no record: a list
// that follows shows its newest row in the log window only when a record
// comes, not again when the log window has moved elsewhere meanwhile.
TEST_F(RecordListTest, ARowTheFilterLetsGoIsNoNewRecordToFollow) {
    form->SetMaxRecords(3);
    AutoRoll().setChecked(false);
    Show();
    Open();
    Capture(Pairable(900, 2, false));
    Capture(Pairable(100, 21, true));  // an answer to no request here
    Filter().setText("request and not answered");
    QTest::keyClick(&Filter(), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(Status(), std::string("1 / 2"), 5000);
    ClickRow(0);  // the last row: the list follows
    Capture(Pairable(200, 0, false));
    QCoreApplication::processEvents();
    ASSERT_EQ(CurrentRow(), 1);
    ASSERT_EQ(form->CurIndex(), 2) << "the followed request is shown in the log window";
    form->SetMaxRecords(10);  // the log window goes to a record the filter hides
    QCoreApplication::processEvents();
    const int32_t shown = form->CurIndex();
    ASSERT_NE(shown, 2);

    Capture(Pairable(900, 2, true));  // answers the first row's request
    QCoreApplication::processEvents();
    ASSERT_EQ(Model().rowCount(), 1) << "the answered request leaves the rows";
    EXPECT_EQ(form->CurIndex(), shown) << "the log window was moved though no record was shown";
    EXPECT_EQ(CurrentRow(), 0);

    Capture(Pairable(200, 0, false));
    QCoreApplication::processEvents();
    EXPECT_EQ(CurrentRow(), 1) << "the list still follows";
    EXPECT_EQ(form->CurIndex(), 4) << "and shows the next record to come";
}

// The filter lets go of the only row the list followed: nothing is left to
// select, but the list goes on following, as an empty list without a filter.
TEST_F(RecordListTest, AListWhoseFollowedRowsAllGoFollowsTheNextToCome) {
    AutoRoll().setChecked(false);
    Show();
    Open();
    Capture(Pairable(100, 21, true));  // an answer to no request here
    Filter().setText("request and not answered");
    QTest::keyClick(&Filter(), Qt::Key_Return);
    QTRY_VERIFY2_WITH_TIMEOUT(Progress().isHidden(), "the filter never finished", 5000);
    ASSERT_EQ(Status(), "0 / 1");
    Capture(Pairable(200, 0, false));
    ASSERT_EQ(CurrentRow(), -1) << "a filter that shows no rows started following by itself";
    ASSERT_EQ(Model().rowCount(), 1);
    QTest::keyClick(&Table(), Qt::Key_End);
    ASSERT_EQ(form->CurIndex(), 1);
    Capture(Pairable(200, 0, true));  // answers it: no row is left
    QCoreApplication::processEvents();
    ASSERT_EQ(Model().rowCount(), 0);

    Capture(Pairable(300, 4, false));
    QCoreApplication::processEvents();
    EXPECT_EQ(CurrentRow(), 0) << "the list stopped following when its rows went";
    EXPECT_EQ(form->CurIndex(), 3) << "the log window was not shown the next row";
    Capture(Pairable(400, 5, false));
    QCoreApplication::processEvents();
    EXPECT_EQ(CurrentRow(), 1);
    EXPECT_EQ(form->CurIndex(), 4);
}

// The current row the filter lets go hands on to the row below it, as at
// the top, and the log window stays on the record it shows.
TEST_F(RecordListTest, ACurrentRowTheFilterLetsGoHandsOnToTheRowBelow) {
    AutoRoll().setChecked(false);
    Show();
    Open();
    for (int32_t fn : {200, 900, 300}) Capture(Pairable(fn, 2, false));
    Filter().setText("request and not answered");
    QTest::keyClick(&Filter(), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(Status(), std::string("3 / 3"), 5000);
    ClickRow(1);
    ASSERT_EQ(form->CurIndex(), 1);
    Capture(Pairable(900, 2, true));
    QCoreApplication::processEvents();
    ASSERT_EQ(Model().rowCount(), 2) << "the answered request leaves the rows";
    EXPECT_EQ(CurrentRow(), 1) << "the row below, the fn 300 request, is current";
    EXPECT_EQ(Cell(CurrentRow(), 4), "300");
    EXPECT_EQ(form->CurIndex(), 1) << "the log window was moved by a row the user never chose";
}

// With auto-roll off a full store's eviction moves the record both windows
// show up by one: the log window keeps its index when alone, but with the
// list it goes with the record, so both number it alike; when the record
// itself goes, both go on with the oldest. A list that follows shows each
// newest record in the log window, though it comes at the same index.
TEST_F(RecordListTest, EvictionKeepsBothWindowsOnTheRecordTheyShow) {
    form->SetMaxRecords(5);
    AutoRoll().setChecked(false);
    Show();
    CaptureSized(5);  // functions 101 to 105
    Open();
    ClickRow(2);
    ASSERT_EQ(form->CurIndex(), 2);
    struct Step {
        int captures;  // between two frames
        int row;
        const char* function;  // of the record both show
        const char* counter;
    };
    int32_t fn = 900;
    const auto captureOne = [&] { FormTest::Capture(Packet(++fn)); };
    for (const Step& step :
         {Step{1, 1, "103", "2 / 5"}, Step{1, 0, "103", "1 / 5"}, Step{2, 0, "105", "1 / 5"}}) {
        SCOPED_TRACE(step.counter);
        for (int i = 0; i < step.captures; ++i) captureOne();
        Flush();
        EXPECT_EQ(CurrentRow(), step.row);
        EXPECT_EQ(Table().selectionModel()->selectedRows().size(), 1);
        EXPECT_TRUE(Table().selectionModel()->isRowSelected(step.row))
            << "the current row is not highlighted";
        EXPECT_EQ(Cell(step.row, 4), step.function);
        EXPECT_EQ(form->CurIndex(), step.row) << "the log window stayed at its index";
        EXPECT_EQ(Text("countpos"), step.counter);
        EXPECT_EQ(Text("functionedt"), step.function) << "the log window's panels show another record";
    }
    QTest::keyClick(&Table(), Qt::Key_End);
    for (int i = 0; i < 2; ++i) {
        captureOne();
        Flush();
        EXPECT_EQ(form->CurIndex(), 4);
        EXPECT_EQ(Text("functionedt"), std::to_string(fn)) << "the followed record is not shown";
    }
}

// A trim takes the current last row; the view makes the row above current
// without selecting it, and SetLogNum then shows that very record in the
// log window: it is the highlighted row, as any the log window shows.
TEST_F(RecordListTest, TheRowATrimLeavesCurrentIsHighlightedWhenTheLogWindowShowsIt) {
    AutoRoll().setChecked(false);
    Show();
    CaptureSized(3);
    Open();
    QTest::keyClick(&Table(), Qt::Key_End);
    form->SetMaxRecords(2);
    ASSERT_EQ(form->CurIndex(), 1);
    EXPECT_EQ(CurrentRow(), 1);
    EXPECT_TRUE(Table().selectionModel()->isRowSelected(1))
        << "the row the log window shows is not highlighted";
}

// The row both windows show moves up as the rows above it go; the view,
// which stays where it is, keeps it in sight.
TEST_F(RecordListTest, EvictionKeepsTheShownRowInView) {
    form->SetMaxRecords(60);
    AutoRoll().setChecked(false);
    Show();
    CaptureSized(60);
    QWidget& list = Open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list)) << "the list was not exposed in 5 s";
    QTest::keyClick(&Table(), Qt::Key_End);
    QTest::keyClick(&Table(), Qt::Key_PageUp);
    const int chosen = CurrentRow();
    for (int i = 1; i <= 5; ++i) {
        FormTest::Capture(Packet(7));
        Flush();
        ASSERT_EQ(CurrentRow(), chosen - i);
        const QRect row = Table().visualRect(Model().index(CurrentRow(), 0));
        EXPECT_TRUE(Table().viewport()->rect().contains(row)) << "the shown row left the view after " << i;
    }
}

// Records a filter hides go from a full store without a row going: the
// view is told that the shown rows' numbers changed, and the log window,
// on the shown record, goes with it.
TEST_F(RecordListTest, EvictionOfHiddenRecordsRenumbersTheShownRows) {
    form->SetMaxRecords(4);
    AutoRoll().setChecked(false);
    Show();
    Open();
    for (int32_t fn : {1, 900, 1, 1}) Capture(Packet(fn));
    Filter().setText("fn == 900");
    QTest::keyClick(&Filter(), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(Status(), std::string("1 / 4"), 5000);
    ClickRow(0);
    ASSERT_EQ(form->CurIndex(), 1);
    QSignalSpy changed(&Model(), &QAbstractItemModel::dataChanged);
    Capture(Packet(1));
    EXPECT_EQ(Cell(0, 0), "1");
    ASSERT_FALSE(changed.isEmpty()) << "the view was not told of the new number";
    EXPECT_EQ(changed.back()[0].toModelIndex().row(), 0);
    EXPECT_EQ(changed.back()[0].toModelIndex().column(), 0);
    EXPECT_EQ(form->CurIndex(), 0);
    EXPECT_EQ(Text("countpos"), "1 / 4");
}

// Ctrl with a move key moves Qt's current row without the selection; here
// the current row is shown in the log window, so the highlight goes too.
TEST_F(RecordListTest, CtrlWithAMoveKeyMovesTheHighlightWithTheShownRecord) {
    AutoRoll().setChecked(false);
    Show();
    CaptureSized(30);
    Open();
    for (Qt::Key key : {Qt::Key_Up, Qt::Key_PageUp, Qt::Key_Home, Qt::Key_End}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        QTest::keyClick(&Table(), Qt::Key_End);
        QTest::keyClick(&Table(), Qt::Key_Up);
        QTest::keyClick(&Table(), key, Qt::ControlModifier);
        const QModelIndexList selected = Table().selectionModel()->selectedRows();
        ASSERT_EQ(selected.size(), 1);
        EXPECT_EQ(selected[0].row(), CurrentRow());
        EXPECT_EQ(form->CurIndex(), CurrentRow());
    }
    CaptureSized(1);
    EXPECT_EQ(CurrentRow(), 30) << "Ctrl+End on the last row follows again";
    EXPECT_EQ(form->CurIndex(), 30);
}

// Ctrl+C applies the rows waiting for the frame, and a list that follows
// selects the newest of them; the log window shows it with that frame even
// when the user has scrolled away meanwhile.
TEST_F(RecordListTest, ARowSelectedForAnActionIsShownInTheLogWindowWithTheFrame) {
    AutoRoll().setChecked(false);
    Show();
    CaptureSized(60);
    Open();
    QTest::keyClick(&Table(), Qt::Key_End);
    FormTest::Capture(Packet(7));
    QTest::keyClick(&Table(), Qt::Key_C, Qt::ControlModifier);
    ASSERT_EQ(CurrentRow(), 60);
    Table().verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
    Flush();
    EXPECT_EQ(form->CurIndex(), 60) << "the list selected a record the log window does not show";
}

// Auto-roll is the log window's own navigation: the list's selection goes
// with it, but a list the user has scrolled up does not scroll back.
TEST_F(RecordListTest, AutoRollMovesTheSelectionButNotAListScrolledUp) {
    Show();
    CaptureSized(60);
    Open();
    QScrollBar* bar = Table().verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the list should need scrolling";
    EXPECT_EQ(bar->value(), bar->maximum());
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    CaptureSized(1);
    EXPECT_EQ(CurrentRow(), 60);
    EXPECT_EQ(bar->value(), 0);
}

// With auto-roll checked, a row the user picks before the last stays picked:
// the list unchecks auto-roll, and checks it again when the user picks the
// last row, unless the user has changed the box meanwhile. Both windows show
// the same record after every step.
TEST_F(RecordListTest, ARowPickedWithAutoRollCheckedStaysUntilTheLastIsPickedAgain) {
    CaptureSized(5);
    Open();
    const auto key = [this](Qt::Key k) { return [this, k] { QTest::keyClick(&Table(), k); }; };
    const auto capture = [this] { CaptureSized(1); };
    struct Step {
        const char* what;
        std::function<void()> act;
        bool autoRoll;
        int32_t shown;  // store index of the record both windows show
    };
    const std::vector<Step> steps = {
        {"click on row 1", [this] { ClickRow(1); }, false, 1},
        {"a capture", capture, false, 1},
        {"Down", key(Qt::Key_Down), false, 2},
        {"a capture", capture, false, 2},
        {"End", key(Qt::Key_End), true, 6},
        {"a capture", capture, true, 7},
        {"Home", key(Qt::Key_Home), false, 0},
        {"the user checks the box", [this] { Click("atutoroll"); }, true, 0},
        {"a capture", capture, true, 8},
        {"Page Up", key(Qt::Key_PageUp), false, -1},
        {"End", key(Qt::Key_End), true, 8},
        {"Ctrl+click on row 3", [this] { ClickRow(3, Qt::ControlModifier); }, false, 3},
        {"the user checks and unchecks the box",
         [this] {
             Click("atutoroll");
             Click("atutoroll");
         },
         false, 3},
        {"End", key(Qt::Key_End), false, 8},
        {"a capture", capture, false, 9},
    };
    for (const Step& step : steps) {
        step.act();
        QCoreApplication::processEvents();
        EXPECT_EQ(AutoRoll().isChecked(), step.autoRoll) << "auto-roll after " << step.what;
        if (step.shown >= 0) {
            EXPECT_EQ(form->CurIndex(), step.shown) << "the log window after " << step.what;
        }
        EXPECT_EQ(CurrentRow(), form->CurIndex()) << "the windows part after " << step.what;
    }
}

TEST_F(RecordListTest, CellsShowTheHeaderThePairAndTheSummary) {
    Show();
    auto packet = [this](int32_t fn, bool response, bool ok) {
        fake::ScriptedPacket p;
        p.functionNo = fn;
        p.senderMark = 4;
        p.packetMark = 7;
        p.response = response;
        p.unpackOk = ok;
        p.errorNo = response ? 3 : 0;
        return Packet(p);
    };
    Capture(packet(330, false, true));  // answered by #3
    Capture(packet(331, false, true));  // never answered
    Capture(packet(330, true, true));
    Capture(packet(0, false, false));  // the header does not decode
    Open();
    struct Want {
        int row;
        int column;
        std::string text;
    };
    for (const Want& w :
         {Want{0, 3, "请求"}, Want{2, 3, "应答"}, Want{0, 4, "330"}, Want{0, 5, "4"}, Want{0, 6, "7"},
          Want{2, 7, "3"}, Want{1, 9, "…"}, Want{2, 9, "← #1"}, Want{3, 3, ""}, Want{3, 10, "未解码"}})
        EXPECT_EQ(Cell(w.row, w.column), w.text) << "row " << w.row << " column " << w.column;
    EXPECT_EQ(Cell(0, 9).rfind("→ #3 +", 0), 0U) << Cell(0, 9);
    EXPECT_TRUE(QRegularExpression("^\\d{2}:\\d{2}:\\d{2}\\.\\d{3}$")
                    .match(QString::fromStdString(Cell(0, 1)))
                    .hasMatch())
        << Cell(0, 1);
    EXPECT_EQ(Cell(0, 2), "") << "the first record has no record before it";
    EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d{3}$").match(QString::fromStdString(Cell(1, 2))).hasMatch())
        << Cell(1, 2);
}

// An entry whose copy could not be had has no time, and no gap to or from it.
TEST_F(RecordListTest, AnEmptyEntryHasNoTimeAndNoDelta) {
    CaptureSized(1);
    form->SetRecordAllocator([](size_t) -> void* { return nullptr; });
    CaptureSized(1);
    form->SetRecordAllocator(nullptr);
    CaptureSized(2);
    Open();
    ASSERT_EQ(Model().rowCount(), 4);
    ASSERT_TRUE(form->Records().IsEmptyEntry(1));
    EXPECT_FALSE(Cell(0, 1).empty());
    EXPECT_EQ(Cell(1, 1), "");
    EXPECT_EQ(Cell(1, 2), "");
    EXPECT_EQ(Cell(2, 2), "") << "no gap from an entry without a time";
    EXPECT_FALSE(Cell(3, 2).empty());
    EXPECT_EQ(Cell(1, 0), "2") << "it keeps its place";
}

TEST_F(RecordListTest, CtrlMMarksTheSelectedRowsAndF2GoesFromMarkToMark) {
    CaptureSized(6);
    Open();
    ClickRow(1);
    ClickRow(4, Qt::ControlModifier);
    QTest::keyClick(&Table(), Qt::Key_M, Qt::ControlModifier);
    const QModelIndex marked = Model().index(1, 0);
    EXPECT_TRUE(Model().data(marked, Qt::BackgroundRole).isValid()) << "a marked row is coloured";
    EXPECT_FALSE(Model().data(Model().index(2, 0), Qt::BackgroundRole).isValid());

    ClickRow(0);
    QTest::keyClick(&Table(), Qt::Key_F2);
    EXPECT_EQ(CurrentRow(), 1);
    EXPECT_EQ(form->CurIndex(), 1) << "going to a mark shows it in the log window";
    QTest::keyClick(&Table(), Qt::Key_F2);
    EXPECT_EQ(CurrentRow(), 4);
    QTest::keyClick(&Table(), Qt::Key_F2);
    EXPECT_EQ(CurrentRow(), 1) << "F2 wraps around";
    QTest::keyClick(&Table(), Qt::Key_F2, Qt::ShiftModifier);
    EXPECT_EQ(CurrentRow(), 4);

    QTest::keyClick(&Table(), Qt::Key_M, Qt::ControlModifier);  // unmarks row 4
    EXPECT_FALSE(Model().data(Model().index(4, 0), Qt::BackgroundRole).isValid());
}

// After a filter no row is current; Tab into the table makes one current,
// and shows it in the log window: it is the selected row, so the keys that
// act on the selection act on the row the operator sees.
TEST_F(RecordListTest, TabIntoTheTableSelectsTheRowItMakesCurrent) {
    CaptureSized(5);
    Open();
    ASSERT_NO_FATAL_FAILURE(FilterThenTab("fn == 102 or fn == 104", 2));
    ASSERT_EQ(CurrentRow(), 0);
    EXPECT_EQ(form->CurIndex(), 1);
    EXPECT_TRUE(Table().selectionModel()->isRowSelected(0)) << "the current row is the selected one";
    QTest::keyClick(&Table(), Qt::Key_M, Qt::ControlModifier);
    EXPECT_TRUE(Model().data(Model().index(0, 0), Qt::BackgroundRole).isValid()) << "and Ctrl+M marks it";
}

TEST_F(RecordListTest, TabIntoTheTableLandsOnTheRecordTheLogWindowShows) {
    CaptureSized(5);
    Open();
    for (const char* button : {"lastbtn", "upbtn", "upbtn"}) Click(button);
    ASSERT_EQ(form->CurIndex(), 2);
    ASSERT_NO_FATAL_FAILURE(FilterThenTab("fn == 102 or fn == 103 or fn == 105", 3));
    EXPECT_EQ(CurrentRow(), 1) << "the row of the record on display, not the first";
    EXPECT_TRUE(Table().selectionModel()->isRowSelected(1));
    EXPECT_EQ(form->CurIndex(), 2);
    EXPECT_TRUE(AutoRoll().isChecked()) << "landing on the record shown is no pick of another";
}

TEST_F(RecordListTest, ABadFilterLeavesTheRowsAndSaysWhatAndWhere) {
    CaptureSized(4);
    Open();
    QLineEdit& filter = Filter();
    filter.setText("fn == 102");
    QTest::keyClick(&filter, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(Model().rowCount(), 1, 5000);
    filter.setText("fn == ");
    QTest::keyClick(&filter, Qt::Key_Return);
    EXPECT_EQ(Model().rowCount(), 1) << "the list stays as it was";
    EXPECT_EQ(Status(), "第7列: expected a value after '=='");
    filter.clear();
    QTest::keyClick(&filter, Qt::Key_Return);
    EXPECT_EQ(Model().rowCount(), 4);
    EXPECT_EQ(Status(), "4 / 4") << "an empty filter shows every record";
}

TEST_F(RecordListTest, AFilterNarrowsTheRowsAndTestsNewRecordsAsTheyArrive) {
    CaptureSized(5);
    Open();
    Filter().setText("fn >= 103");
    QTest::keyClick(&Filter(), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(Status(), std::string("3 / 5"), 5000);
    EXPECT_EQ(Cell(0, 0), "3") << "rows keep the records' positions in the store";
    EXPECT_FALSE(Progress().isVisible()) << "the progress bar goes when the filter is done";
    Capture(Packet(101));
    Capture(Packet(110));
    EXPECT_EQ(Model().rowCount(), 4);
    EXPECT_EQ(Cell(3, 0), "7");
    EXPECT_EQ(Status(), "4 / 7");
}

TEST_F(RecordListTest, EscStopsARunningFilterAndShowsEveryRecordThenCloses) {
    CaptureSized(5);
    Open();
    Filter().setText("fn == 101");
    QTest::keyClick(&Filter(), Qt::Key_Return);
    ASSERT_TRUE(Progress().isVisible()) << "a filter runs in slices, on the event loop";
    QTest::keyClick(&Table(), Qt::Key_Escape);
    EXPECT_FALSE(Progress().isVisible());
    EXPECT_EQ(Model().rowCount(), 5);
    EXPECT_NE(List(), nullptr) << "the first Esc only stops the filter";
    QTest::keyClick(&Table(), Qt::Key_Escape);
    Settle();
    EXPECT_EQ(List(), nullptr);
}

TEST_F(RecordListTest, CtrlCCopiesTheSelectedRowsWithTheTitlesAsTabSeparatedText) {
    CaptureSized(3);
    Open();
    ClickRow(0);
    ClickRow(2, Qt::ControlModifier);
    QTest::keyClick(&Table(), Qt::Key_C, Qt::ControlModifier);
    const QStringList lines = QGuiApplication::clipboard()->text().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 4) << "titles, two rows, and the end of the last line";
    EXPECT_EQ(lines[0].toStdString(),
              "序号\t时间\t间隔(毫秒)\t方向\t功能号\t发送方\t包标记\t错误号\t长度\t配对\t摘要");
    for (int i : {1, 2}) {
        const QStringList cells = lines[i].split(u'\t');
        ASSERT_EQ(cells.size(), 11) << i;
        const int row = i == 1 ? 0 : 2;
        for (int c = 0; c < 11; ++c)
            EXPECT_EQ(cells[c].toStdString(), Cell(row, c)) << "row " << row << " column " << c;
    }
    EXPECT_EQ(lines[2].split(u'\t')[0], "3");
    EXPECT_TRUE(lines[3].isEmpty());
}

// Texts from packets holding a tab, CR, LF, a C1 control and a byte that is
// not UTF-8: the table and the copy show them escaped alike, every copied
// row stays one line of eleven cells, and the log window's grid keeps them
// as they came.
TEST_F(RecordListTest, PacketTextsAreCopiedAndShownPrintable) {
    const std::string raw =
        "a\tb\nc\rd\xc2\x85"
        "e\xff|";
    const std::string printable =
        "a\\x09b\\x0ac\\x0dd\\xc2\\x85"
        "e\\xff|";
    fake::ScriptedPacket failed;
    failed.functionNo = 200;
    failed.errorNo = 5;
    failed.errorInfo = raw;
    Capture(Packet(failed));
    fake::ScriptedBody body;
    body.fields = {{"memo\t1", 'S', 0}, {"password", 'S', 0}};
    body.rows = {{Variant(raw), Variant("x\ty")}};
    fake::ScriptedPacket fields;
    fields.functionNo = 201;
    fields.body = script.AddBody('0', body);
    Capture(Packet(fields));
    Open();
    ClickRow(0);
    ClickRow(1, Qt::ControlModifier);
    QTest::keyClick(&Table(), Qt::Key_C, Qt::ControlModifier);

    const std::string want[] = {printable, "memo\\x091=" + printable + "  password=******"};
    const QString copied = QGuiApplication::clipboard()->text();
    const QStringList lines = copied.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 4) << "titles, two rows, and the end of the last line:\n" << copied.toStdString();
    for (int row : {0, 1}) {
        const QStringList cells = lines[row + 1].split(u'\t');
        ASSERT_EQ(cells.size(), 11) << lines[row + 1].toStdString();
        EXPECT_EQ(cells[10].toStdString(), want[row]);
        EXPECT_EQ(Cell(row, 10), want[row]) << "the table shows what is copied";
    }
    for (QChar ch : copied)
        EXPECT_TRUE(ch.category() != QChar::Other_Control || ch == u'\t' || ch == u'\r' || ch == u'\n')
            << "U+" << std::hex << static_cast<int>(ch.unicode()) << " copied";
    EXPECT_FALSE(copied.contains(QChar::ReplacementCharacter)) << "a byte not UTF-8 is escaped, not replaced";
    EXPECT_EQ(Grid().Cells(1, 0), "memo\t1") << "the log window's grid is as it was";
    EXPECT_EQ(Grid().Cells(1, 1), raw);
}

TEST_F(RecordListTest, CtrlSSavesTheShownOrTheSelectedRecordsAsTheSaveButtonDoes) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CaptureSized(3);
    Open();
    struct Case {
        const char* name;
        std::vector<int> clickRows;
        size_t expectedBytes;  // entries of 5 + 9, 10, 11 bytes
    };
    for (const Case& c : {Case{"all", {}, 14 + 15 + 16}, Case{"selected", {0, 2}, 14 + 16}}) {
        const std::string path = dir.filePath(c.name).toStdString();
        world.saveAnswer = path;
        world.messages.clear();
        Table().clearSelection();
        for (size_t i = 0; i < c.clickRows.size(); ++i)
            ClickRow(c.clickRows[i], i ? Qt::ControlModifier : Qt::NoModifier);
        QTest::keyClick(&Table(), Qt::Key_S, Qt::ControlModifier);
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(bytes.size(), c.expectedBytes) << c.name;
        ASSERT_EQ(world.messages.size(), 1U) << c.name;
        EXPECT_EQ(world.messages[0].text, "日志保存成功!") << c.name;
    }
    world.saveAnswer.reset();  // cancelled: nothing written, nothing told
    world.messages.clear();
    QTest::keyClick(&Table(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(world.messages.empty());
}

class ThrowingTranslator final : public ITranslator {
public:
    std::string Translate(std::string_view key, std::string_view) override {
        throw std::runtime_error("no text for " + std::string(key));
    }
};

TEST_F(RecordListTest, AFailingTranslatorGivesTheDefaultTextsAndNoBox) {
    ThrowingTranslator translator;
    form->ReleaseUnpackers();
    form->BindObjectPool(&host.pool, &translator);
    CaptureSized(1);
    Show();
    world.messages.clear();  // the log window's own captions are not guarded
    QTest::keyClick(form.get(), Qt::Key_L, Qt::ControlModifier);
    ASSERT_NE(List(), nullptr);
    EXPECT_EQ(List()->windowTitle().toStdString(), "记录列表");
    EXPECT_EQ(Model().headerData(0, Qt::Horizontal).toString().toStdString(), "序号");
    EXPECT_TRUE(world.messages.empty());
    form.reset();
}

// The log window of the host's contract, with the list never opened: no
// object of the list's, no key of its texts asked, and Ctrl+L kept for the
// user alone.
TEST_F(RecordListTest, NeverOpenedTheListLeavesNoTraceInTheWindowOrTheTranslator) {
    // In any order: the focus frame moves to the control with the focus.
    auto tree = [this] {
        std::multiset<std::string> objects;
        for (QObject* o : form->findChildren<QObject*>())
            objects.insert(std::string(o->metaObject()->className()) + ":" + o->objectName().toStdString());
        return objects;
    };
    const std::multiset<std::string> built = tree();
    Show();
    CaptureSized(3);
    Click("headbtn");
    platform::WindowMessage language(platform::WindowMessage::kLanguageChanged, 0, 0);
    QCoreApplication::sendEvent(form.get(), &language);
    EXPECT_EQ(tree(), built);
    EXPECT_TRUE(form->findChildren<QShortcut*>().isEmpty());
    for (const std::string& key : host.translator.keysAsked) {
        EXPECT_NE(key.rfind("List", 0), 0U) << key;
        EXPECT_NE(key, "RecordList");
        EXPECT_NE(key, "OpenRecordList");
    }
    const size_t asked = host.translator.keysAsked.size();
    Open();
    EXPECT_GT(host.translator.keysAsked.size(), asked) << "the list's texts go through the translator";
}

}  // namespace
