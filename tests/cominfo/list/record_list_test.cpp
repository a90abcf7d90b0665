// The record list's engine over a real log window and scripted unpackers:
// rows, pairs, times and marks as the store changes, the filter and its
// runner, and the log window's own display after the list has unpacked.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <string>
#include <vector>

#include "../FormFixture.h"
#include "cominfo/list/RecordList.h"
#include "logformat/DumpFormat.h"

namespace {

using recordlist::PairInfo;
using recordlist::RecordList;
using recordlist::Summary;

// Every notification, as text, in order.
class Events final : public recordlist::RowsObserver {
public:
    void RowsInserted(int32_t first, int32_t count) override { Note("+", first, count); }
    void RowsRemoved(int32_t first, int32_t count) override { Note("-", first, count); }
    void RowsReset() override { log.push_back("reset"); }
    void RowsChanged(int32_t first, int32_t last) override { Note("~", first, last); }
    void CurrentChanged(int32_t index) override { log.push_back("current " + std::to_string(index)); }
    void FilterProgress(int64_t done, int64_t total) override {
        lastProgress = {done, total};
        ++progressReports;
    }
    void FilterFinished(bool cancelled) override { log.push_back(cancelled ? "cancelled" : "finished"); }
    void SourceDestroyed() override { log.push_back("gone"); }

    std::vector<std::string> Take() { return std::exchange(log, {}); }
    std::vector<std::string> log;
    std::pair<int64_t, int64_t> lastProgress;
    int progressReports = 0;

private:
    void Note(const char* what, int32_t a, int32_t b) {
        log.push_back(std::string(what) + std::to_string(a) + "," + std::to_string(b));
    }
};

class RecordListTest : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        form->SetAutoRoll(false);
        form->SetMaxRecords(1000);
    }
    void TearDown() override {
        list.reset();
        FormTest::TearDown();
    }

    void Open() {
        list = std::make_unique<RecordList>(form->ListSource());
        list->SetObserver(&events);
    }
    // A request or answer of function fn, with a body of one row when given.
    std::vector<uint8_t> Packet(int32_t fn, bool response, int32_t mark = 7, std::vector<uint8_t> body = {}) {
        fake::ScriptedPacket p;
        p.functionNo = fn;
        p.response = response;
        p.senderMark = 3;
        p.packetMark = mark;
        p.body = std::move(body);
        return script.AddPacket(p);
    }
    std::vector<uint8_t> Body(std::vector<fake::ScriptedField> fields, std::vector<Variant> row,
                              uint8_t first = 'A') {
        fake::ScriptedBody body;
        body.fields = std::move(fields);
        body.rows = {std::move(row)};
        return script.AddBody(first, body);
    }
    // "=k" paired with position k (from 1), "?" waiting, "-" nothing, per record.
    std::string Pairs() const {
        std::string out;
        for (int32_t i = 0; i < form->Records().Count(); ++i) {
            const PairInfo pair = list->Pair(i);
            if (!out.empty()) out += ' ';
            if (pair.kind == PairInfo::Kind::Waiting) {
                out += '?';
            } else if (pair.kind == PairInfo::Kind::None) {
                out += '-';
            } else {
                out += (pair.kind == PairInfo::Kind::Answered ? ">" : "<") + std::to_string(pair.other + 1);
            }
        }
        return out;
    }
    // The shown rows as positions (from 1), blank separated.
    std::string Shown() const {
        std::string out;
        for (int32_t row = 0; row < list->RowCount(); ++row) {
            if (!out.empty()) out += ' ';
            out += std::to_string(list->IndexOfRow(row) + 1);
        }
        return out;
    }
    // Applies a filter and runs it to its end on the event loop.
    void Filter(const std::string& text) {
        const recordlist::FilterOutcome outcome = list->ApplyFilter(text);
        ASSERT_TRUE(outcome.ok) << text << ": " << outcome.message;
        QElapsedTimer waited;
        waited.start();
        while (list->FilterRunning() && waited.elapsed() < 5000) QApplication::processEvents();
        ASSERT_FALSE(list->FilterRunning()) << "the filter " << text << " did not finish within 5 s";
    }

    std::unique_ptr<RecordList> list;
    Events events;
};

// Opening over stored records pairs them; each new record pairs as it
// comes; eviction shifts positions, and a pair whose request went shows
// nothing on the answer's side.
TEST_F(RecordListTest, PairsWhatIsStoredAndWhatComes) {
    form->SetMaxRecords(5);
    Capture(Packet(1, false));
    Capture(Packet(2, false));
    Capture(Packet(2, true));
    Open();
    EXPECT_EQ(Pairs(), "? >3 <2");
    Capture(Packet(1, true));
    Capture(Packet(9, true));
    EXPECT_EQ(Pairs(), ">4 >3 <2 <1 -");
    EXPECT_EQ(events.Take(), (std::vector<std::string>{"+3,1", "~0,0", "+4,1"}));
    Capture(Packet(5, false));
    EXPECT_EQ(Pairs(), ">2 <1 - - ?");
    EXPECT_EQ(events.Take(), (std::vector<std::string>{"-0,1", "+4,1"}));
}

// Answers that carry other marks than their requests: the Pair column
// stays empty, while the filter still finds the waiting requests.
TEST_F(RecordListTest, HostsWhoseMarksDoNotPairGetAnEmptyPairColumn) {
    Capture(Packet(1, false, 10));
    Capture(Packet(1, true, 11));
    Open();
    EXPECT_EQ(Pairs(), "- -");
    Filter("request and not answered");
    EXPECT_EQ(Shown(), "1");
    ASSERT_TRUE(list->ApplyFilter("").ok);
    Capture(Packet(2, false, 12));
    Capture(Packet(2, true, 12));
    EXPECT_EQ(Pairs(), "? - >4 <3");
}

// A list opened over many records pairs them in slices after it opens:
// records not reached yet show no pair, and what comes, goes or is trimmed
// meanwhile ends as if all had been paired at once.
TEST_F(RecordListTest, PairsInSlicesAfterItOpens) {
    form->SetMaxRecords(6);
    for (const auto& [fn, response] :
         std::vector<std::pair<int, bool>>{{1, false}, {2, false}, {2, true}, {3, false}})
        Capture(Packet(fn, response));
    list = std::make_unique<RecordList>(form->ListSource(), std::chrono::microseconds(0));
    list->SetObserver(&events);
    ASSERT_TRUE(list->PairingPending());
    EXPECT_EQ(Pairs(), "- - - -");
    Capture(Packet(1, true));  // waits behind the others
    Capture(Packet(3, true));
    Capture(Packet(9, false));  // evicts the first request
    form->SetMaxRecords(10);
    form->SetMaxRecords(5);  // trims the last
    EXPECT_EQ(list->RowCount(), 5);
    events.Take();
    while (!list->PairSlice(std::chrono::microseconds(0))) {
    }
    EXPECT_FALSE(list->PairingPending());
    // 2 (>3), A2 (<2), 3 (>5), A1 (its request evicted), A3 (<3).
    EXPECT_EQ(Pairs(), ">2 <1 >5 - <3");
    const std::vector<std::string> changed = events.Take();
    ASSERT_FALSE(changed.empty());
    EXPECT_EQ(changed.back(), "~0,4") << "the rows hear of their pairs";
}

// A filter applied while pairs are still being found starts once they are.
TEST_F(RecordListTest, FilterWaitsForThePairs) {
    for (int i = 0; i < 40; ++i) Capture(Packet(i % 2 == 0 ? 1 : 2, i % 4 >= 2));
    list = std::make_unique<RecordList>(form->ListSource(), std::chrono::microseconds(0));
    list->SetObserver(&events);
    ASSERT_TRUE(list->ApplyFilter("request and not answered").ok);
    Filter("request and not answered");
    EXPECT_EQ(list->RowCount(), 0) << "every request of the 40 has its answer";
    Capture(Packet(7, false));
    EXPECT_EQ(Shown(), "41");
}

TEST_F(RecordListTest, LatencyIsTheTimeBetweenRequestAndAnswer) {
    Open();
    Capture(Packet(1, false));
    QTest::qWait(15);
    Capture(Packet(1, true));
    const PairInfo request = list->Pair(0);
    const PairInfo answer = list->Pair(1);
    ASSERT_EQ(request.kind, PairInfo::Kind::Answered);
    ASSERT_EQ(answer.kind, PairInfo::Kind::Answers);
    EXPECT_EQ(request.latencyUs, answer.latencyUs);
    EXPECT_EQ(request.latencyUs, list->TimeAt(1) - list->TimeAt(0));
    EXPECT_GE(request.latencyUs, 14000);
    EXPECT_LT(request.latencyUs, 5'000'000);
}

// SetLogNum keeps the oldest: a request whose answer was trimmed waits
// again and pairs with the next answer; a clear starts afresh.
TEST_F(RecordListTest, FollowsTrimAndClear) {
    for (const bool response : {false, false, true, true}) Capture(Packet(4, response));
    Open();
    EXPECT_EQ(Pairs(), ">4 >3 <2 <1");
    form->SetMaxRecords(3);
    EXPECT_EQ(Pairs(), "? >3 <2");
    EXPECT_EQ(events.Take(), (std::vector<std::string>{"-3,1", "current 1"}));
    form->SetMaxRecords(1000);
    events.Take();
    Capture(Packet(4, true));
    EXPECT_EQ(Pairs(), ">4 >3 <2 <1");
    EXPECT_EQ(events.Take(), (std::vector<std::string>{"+3,1", "~0,0"}));
    QTest::mouseClick(&support::Control<QWidget>(*form, "clearbtn"), Qt::LeftButton);
    EXPECT_EQ(list->RowCount(), 0);
    EXPECT_EQ(events.Take(), (std::vector<std::string>{"reset"}));
    Capture(Packet(4, true));
    EXPECT_EQ(Pairs(), "-");
}

TEST_F(RecordListTest, HearsTheLogWindowsNavigationAndItsEnd) {
    for (int i = 0; i < 3; ++i) Capture(Packet(i, false));
    Open();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    events.Take();
    QTest::mouseClick(&support::Control<QWidget>(*form, "lastbtn"), Qt::LeftButton);
    form->ListSource().ShowRecordAt(1);
    EXPECT_EQ(form->CurIndex(), 1);
    EXPECT_EQ(support::Control<QLabel>(*form, "countpos").text().toStdString(), "2 / 3");
    form.reset();
    EXPECT_EQ(events.Take(), (std::vector<std::string>{"current 2", "current 1", "gone"}));
    // The engine outlives the window and calls nothing of it.
    EXPECT_EQ(list->Facts(0).decoded, false);
    list.reset();
}

// The list's unpacks move the shared header unpacker: the log window then
// unpacks its record again before it shows the other body.
TEST_F(RecordListTest, LogWindowShowsItsOwnOtherBodyAfterTheListUnpacked) {
    fake::ScriptedPacket withOther;
    withOther.functionNo = 10;
    withOther.body = Body({{"a", 'S', 0}}, {Variant("main")});
    withOther.otherBody = Body({{"b", 'S', 0}}, {Variant("other of 1")});
    Capture(script.AddPacket(withOther));
    fake::ScriptedPacket second = withOther;
    second.otherBody = Body({{"b", 'S', 0}}, {Variant("other of 2")});
    Capture(script.AddPacket(second));
    form->SetCurIndex(0);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    Open();
    (void)list->SummaryAt(1);
    QTest::mouseClick(&support::Control<QWidget>(*form, "Switchbtn"), Qt::LeftButton);
    EXPECT_EQ(support::Grid(*form).Cells(1, 1), "other of 1");
}

TEST_F(RecordListTest, SummariesAndFacts) {
    Capture(Packet(100, false, 7,
                   Body({{"acct", 'S', 0}, {"fund_password", 'S', 0}, {"raw", 'R', 12}},
                        {Variant("1001"), Variant("secret"), Variant("")})));
    fake::ScriptedPacket failed;
    failed.functionNo = 100;
    failed.errorNo = -12;
    failed.errorInfo = "no funds";
    Capture(script.AddPacket(failed));
    fake::ScriptedPacket broken;
    broken.unpackOk = false;
    Capture(script.AddPacket(broken));
    fake::ScriptedPacket file;
    file.functionNo = 9999;
    file.body = {1, 2, 3, 4};
    Capture(script.AddPacket(file));
    Open();
    const Summary fields = list->SummaryAt(0);
    EXPECT_EQ(fields.kind, Summary::Kind::Fields);
    EXPECT_EQ(fields.text, "acct=1001  fund_password=******  raw=12");
    EXPECT_EQ(list->SummaryAt(1).kind, Summary::Kind::Error);
    EXPECT_EQ(list->SummaryAt(1).text, "no funds");
    EXPECT_EQ(list->SummaryAt(2).kind, Summary::Kind::NotDecoded);
    EXPECT_EQ(list->SummaryAt(3).text, "FileSize=4");
    const recordlist::RowFacts facts = list->Facts(1);
    EXPECT_TRUE(facts.decoded);
    EXPECT_EQ(facts.function, 100);
    EXPECT_EQ(facts.errorNo, -12);
    EXPECT_FALSE(list->Facts(2).decoded);
    EXPECT_EQ(list->Facts(0).length, form->Records().At(0)->Size);
}

TEST_F(RecordListTest, MarksAndTheirNavigation) {
    for (int i = 0; i < 5; ++i) Capture(Packet(i, false));
    Open();
    EXPECT_EQ(list->NextMarked(0), -1);
    list->SetMarked(1, true);
    list->SetMarked(3, true);
    EXPECT_EQ(list->NextMarked(1), 3);
    EXPECT_EQ(list->NextMarked(3), 1) << "wraps";
    EXPECT_EQ(list->PreviousMarked(1), 3) << "wraps";
    EXPECT_EQ(list->PreviousMarked(4), 3);
    EXPECT_EQ(events.Take(), (std::vector<std::string>{"~1,1", "~3,3"}));
    Filter("fn != 3");
    EXPECT_EQ(list->NextMarked(1), 1) << "a mark the filter hides is passed over";
    EXPECT_EQ(list->PreviousMarked(4), 1);
    list->ApplyFilter("");
    Capture(Packet(9, false));
    form->SetMaxRecords(10);
    EXPECT_TRUE(list->Marked(1)) << "marks stay with their records";
}

// The records below, each filter with the positions it shows.
TEST_F(RecordListTest, FiltersPickTheirRecords) {
    const auto body = [this](const char* acct) {
        return Body({{"acct", 'S', 0}, {"password", 'S', 0}}, {Variant(acct), Variant("hunter2")});
    };
    Capture(Packet(100, false, 1, body("1001")));  // 1: request, answered by 3
    Capture(Packet(200, false, 2, body("2002")));  // 2: request, never answered
    Capture(Packet(100, true, 1, body("1001")));   // 3: answer of 1
    fake::ScriptedPacket broken;
    broken.unpackOk = false;
    Capture(script.AddPacket(broken));  // 4: not decoded
    Capture(Packet(300, true, 5,
                   Body({{"acct", 'S', 0}}, {Variant("3003")}, '!')));  // 5: answer without request, Biz2
    Open();
    list->SetMarked(4, true);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"fn == 100", "1 3"},
        {"response", "3 5"},
        {"not decoded", "4"},
        {"body.acct == \"2002\"", "2"},
        {"any.acct ~ \"1?01\"", "1 3"},
        {"body.password == \"hunter2\"", ""},
        {"body.password", ""},
        {"\"hunter2\"", ""},
        {"\"2002\"", "2"},
        {"body.acct == \"3003\"", "5"},
        {"request and not answered", "2"},
        {"answered", "1"},
        {"latency >= 0", "1 3"},
        {"marked", "5"},
        {"entry in {2..4}", "2 3 4"},
        {"time matches \"^[0-2][0-9]:[0-5][0-9]:[0-5][0-9]\\.[0-9]{3}$\"", "1 2 3 4 5"},
    };
    for (const auto& [text, shown] : cases) {
        Filter(text);
        EXPECT_EQ(Shown(), shown) << text;
        EXPECT_EQ(list->FilterText(), text);
    }
    Filter("fn == 100");
    const recordlist::FilterOutcome bad = list->ApplyFilter("fn == ");
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.column, 7);
    EXPECT_FALSE(bad.message.empty());
    EXPECT_EQ(Shown(), "1 3") << "a bad text leaves the list as it was";
    EXPECT_EQ(list->FilterText(), "fn == 100");
    ASSERT_TRUE(list->ApplyFilter("  ").ok);
    EXPECT_EQ(Shown(), "1 2 3 4 5");
}

// Records captured while a filter is applied are tested as they come; a
// request that gets its answer leaves a filter of waiting requests.
TEST_F(RecordListTest, FilterFollowsCapture) {
    Capture(Packet(1, false));
    Capture(Packet(2, false));
    Open();
    Filter("request and not answered");
    EXPECT_EQ(Shown(), "1 2");
    events.Take();
    Capture(Packet(3, false));
    Capture(Packet(1, true));
    EXPECT_EQ(Shown(), "2 3");
    // The first pair: every row's Pair cell changes, waiting requests now wait.
    EXPECT_EQ(events.Take(), (std::vector<std::string>{"+2,1", "~0,2", "-0,1"}));
    form->SetMaxRecords(4);
    Capture(Packet(7, false));
    EXPECT_EQ(Shown(), "1 2 4") << "positions of now, after an eviction";
}

// A run over many records goes in slices with progress; Esc's cancel shows
// every record again.
TEST_F(RecordListTest, RunnerWorksInSlicesAndCancels) {
    for (int i = 0; i < 200; ++i) Capture(Packet(i % 4, false));
    Open();
    ASSERT_TRUE(list->ApplyFilter("fn == 0").ok);
    EXPECT_TRUE(list->FilterRunning());
    EXPECT_FALSE(list->RunFilterSlice(std::chrono::microseconds(0)));
    EXPECT_GT(events.lastProgress.first, 0);
    EXPECT_LT(events.lastProgress.first, 200);
    EXPECT_EQ(events.lastProgress.second, 200);
    Capture(Packet(0, false));  // reached by the run, not tested twice
    while (!list->RunFilterSlice(std::chrono::microseconds(0))) {
    }
    EXPECT_EQ(list->RowCount(), 51);
    EXPECT_EQ(events.lastProgress, (std::pair<int64_t, int64_t>{201, 201}));
    ASSERT_TRUE(list->ApplyFilter("fn == 1").ok);
    list->RunFilterSlice(std::chrono::microseconds(0));
    events.Take();
    list->CancelFilter();
    EXPECT_FALSE(list->FilterRunning());
    EXPECT_EQ(list->RowCount(), 201);
    EXPECT_EQ(list->FilterText(), "");
    EXPECT_EQ(events.Take(), (std::vector<std::string>{"reset", "cancelled"}));
}

// The function number of each packet a dump holds, in order.
std::vector<int32_t> SavedFunctions(const std::string& path, fake::Script& script) {
    std::vector<int32_t> functions;
    logformat::FileReader reader(path);
    logformat::Entry entry;
    while (reader.Next(entry)) {
        const fake::ScriptedPacket* packet =
            script.FindPacket(entry.bytes.data(), static_cast<int32_t>(entry.bytes.size()));
        functions.push_back(packet ? packet->functionNo : -1);
    }
    return functions;
}

// The list saves records named by sequence number, looked up once the
// dialog has closed: capture goes on while it is open, and a record
// released meanwhile is missing and makes the save a failure.
TEST_F(RecordListTest, SavesTheRecordsThatAreStillThereAfterTheDialog) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    form->SetMaxRecords(3);
    for (int fn = 1; fn <= 3; ++fn) Capture(Packet(fn, false));
    Open();
    struct Case {
        const char* name;
        std::function<void()> meanwhile;
        std::vector<int32_t> saved;
        const char* told;
    };
    const std::vector<Case> cases = {
        {"nothing happens", nullptr, {1, 2, 3}, "日志保存成功!"},
        {"the oldest is evicted",
         [this] { Capture(Packet(4, false)); },
         {2, 3},
         "日志保存出现异常，保存失败!"},
        {"a trim gives the newest's number to another",
         [this] {
             form->SetMaxRecords(2);
             form->SetMaxRecords(3);
             Capture(Packet(5, false));
         },
         {2, 3},
         "日志保存出现异常，保存失败!"},
    };
    for (const Case& c : cases) {
        const std::vector<int64_t> seqs = {list->SeqAt(0), list->SeqAt(1), list->SeqAt(2)};
        const std::string path = dir.filePath(c.name).toStdString() + ".dat";
        world.saveAnswer = path;
        world.whileSaveDialogShown = c.meanwhile;
        world.messages.clear();
        form->ListSource().SaveRecords(seqs);
        EXPECT_EQ(SavedFunctions(path, script), c.saved) << c.name;
        ASSERT_EQ(world.messages.size(), 1u) << c.name;
        EXPECT_EQ(world.messages[0].text, c.told) << c.name;
    }
}

}  // namespace
