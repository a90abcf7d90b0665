/*
 * Feeds packets to the form and checks what capture leaves behind: the stored records, the current
 * index, the countpos text and the labels. The scripted unpackers map stored bytes back to
 * function numbers, so store contents can be compared as short lists, oldest first. Capacity,
 * window visibility, auto roll, the filter and the record allocator are varied around the same
 * AddPacket path. Filter cases need the form built before the filter is loaded.
 */
#include <QTemporaryDir>
#include <fstream>

#include "FormFixture.h"

namespace {

// The function numbers of the stored records, oldest first.
std::vector<int32_t> Stored(TfrmComminfo& form, fake::Script& script) {
    // An empty entry, or bytes the script does not know, becomes -1, so the list keeps one number
    // per stored record.
    std::vector<int32_t> out;
    for (int32_t i = 0; i < form.Records().Count(); ++i) {
        const PacketRecord* r = form.Records().At(i);
        const fake::ScriptedPacket* p = r ? script.FindPacket(r->Data, r->Size) : nullptr;
        out.push_back(p ? p->functionNo : -1);
    }
    return out;
}

using CaptureTest = FormTest;

TEST_F(CaptureTest, CaptureOffChangesNothing) {
    form->SetLogEnabled(false);
    Capture(Packet(1));
    EXPECT_EQ(form->Records().Count(), 0);
    EXPECT_EQ(form->CurIndex(), 0);
    EXPECT_EQ(Text("countpos"), "0 / 0");
    EXPECT_EQ(script.unpacks, 0);
}

TEST_F(CaptureTest, FullStoreEvictsTheOldestOnePerCapture) {
    form->SetMaxRecords(3);
    for (int fn : {1, 2, 3, 4}) Capture(Packet(fn));
    EXPECT_EQ(Stored(*form, script), (std::vector<int32_t>{2, 3, 4}));
}

TEST_F(CaptureTest, StoreAboveCapacityKeepsItsSize) {
    form->SetMaxRecords(20);
    for (int fn = 1; fn <= 15; ++fn) Capture(Packet(fn));
    // Zero resets the capacity to 10 but trims nothing. With 15 records held, the next capture
    // drops record 1 and adds 16, so the count stays at 15.
    form->SetMaxRecords(0);
    EXPECT_EQ(form->MaxRecords(), 10);
    Capture(Packet(16));
    EXPECT_EQ(form->Records().Count(), 15);
    EXPECT_EQ(Stored(*form, script).front(), 2);
    EXPECT_EQ(Stored(*form, script).back(), 16);
}

TEST_F(CaptureTest, CapacityChangeTrimsTheNewestAndRepaints) {
    form->SetMaxRecords(10);
    for (int fn : {1, 2, 3, 4}) Capture(Packet(fn));
    Show();
    form->SetCurIndex(3);
    // Trimming keeps the oldest records, 1 and 2. Index 3 no longer exists, so it moves to the
    // last one left, 1.
    form->SetMaxRecords(2);
    EXPECT_EQ(Stored(*form, script), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(form->CurIndex(), 1);
    EXPECT_EQ(Text("countpos"), "2 / 2");

    form->SetCurIndex(0);
    // Raising the capacity moves the index too: from 0 to 1, the last of the two records.
    form->SetMaxRecords(5);
    EXPECT_EQ(form->Records().Count(), 2);
    EXPECT_EQ(form->CurIndex(), 1);
}

TEST_F(CaptureTest, CapacityBelowOneOnlyResetsToTen) {
    // The second pass is the telling one: two records are stored by then, so a move to the last
    // record would give index 1 instead of 0.
    for (int32_t count : {0, -5}) {
        form->SetMaxRecords(3);
        Capture(Packet(1));
        form->SetCurIndex(0);
        form->SetMaxRecords(count);
        EXPECT_EQ(form->MaxRecords(), 10);
        EXPECT_EQ(form->CurIndex(), 0);
    }
    form->EmptyStore();
    form->SetMaxRecords(5);
    EXPECT_EQ(form->CurIndex(), 0);  // empty store: only the capacity changes
}

TEST_F(CaptureTest, HiddenWindowCountsWithoutSpacesAndStaysPut) {
    for (int fn : {1, 2, 3}) Capture(Packet(fn));
    EXPECT_EQ(Text("countpos"), "1/3");
    EXPECT_EQ(form->CurIndex(), 0);
}

TEST_F(CaptureTest, VisibleWindowWithAutoRollShowsTheNewest) {
    Show();
    for (int fn : {1, 2, 3}) Capture(Packet(fn));
    EXPECT_EQ(form->CurIndex(), 2);
    EXPECT_EQ(Text("functionedt"), "3");
    EXPECT_EQ(Text("countpos"), "3 / 3");
    AutoRoll().setChecked(false);
    // The window is visible but auto roll is off, so only the counter changes. It is written
    // without spaces, as when hidden, since no record is painted.
    Capture(Packet(4));
    EXPECT_EQ(form->CurIndex(), 2);
    EXPECT_EQ(Text("functionedt"), "3");
    EXPECT_EQ(Text("countpos"), "3/4");
}

TEST_F(CaptureTest, StoredCopyOutlivesTheCallersBuffer) {
    std::vector<uint8_t> buffer = {1, 2, 3, 4};
    Capture(buffer);
    std::fill(buffer.begin(), buffer.end(), 0xEE);
    const PacketRecord* record = form->Records().At(0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(record->Data, record->Data + record->Size),
              (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST_F(CaptureTest, FailedCopyLeavesAnEmptyEntryThatCounts) {
    form->SetRecordAllocator([](size_t) -> void* { return nullptr; });
    Capture(Packet(1));
    form->SetRecordAllocator(nullptr);
    Capture(Packet(2));
    EXPECT_EQ(form->Records().Count(), 2);
    EXPECT_TRUE(form->Records().IsEmptyEntry(0));
    EXPECT_EQ(Text("countpos"), "1/2");
    // The failed copy is the older entry, so trimming to one keeps it and drops the good record.
    form->SetMaxRecords(1);
    EXPECT_EQ(form->Records().Count(), 1);
    EXPECT_TRUE(form->Records().IsEmptyEntry(0));
}

class FilteredCaptureTest : public FormTest {
protected:
    void SetUp() override {
        // The base creates the form that LoadFilter is called on, so it has to run first.
        FormTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        const std::string path = dir.path().toStdString() + "/filter_log.ini";
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // LoadFilter reads it. Both separators are covered, and "-?" takes one character after the
        // minus: -3 matches, -10 does not.
        std::ofstream(path) << "[options]\nfunctions=1000, -?;7\n";
        form->LoadFilter(path);
    }
    QTemporaryDir dir;
};

TEST_F(FilteredCaptureTest, MatchedFunctionsChangeNothingAtAll) {
    form->SetMaxRecords(2);
    Capture(Packet(1));
    Capture(Packet(2));
    // The store is already full at two, so a filtered packet that still evicted a record would
    // show up in the list.
    for (int fn : {1000, -3, 7}) Capture(Packet(fn));
    EXPECT_EQ(Stored(*form, script), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(Text("countpos"), "1/2");
    Capture(Packet(-10));
    Capture(Packet(70));
    EXPECT_EQ(Stored(*form, script), (std::vector<int32_t>{-10, 70}));
}

TEST_F(FilteredCaptureTest, FailedUnpackIsJudgedByTheReportedNumber) {
    fake::ScriptedPacket bad;
    bad.unpackOk = false;
    bad.functionNo = 1000;
    Capture(Packet(bad));
    EXPECT_EQ(form->Records().Count(), 0);
}

TEST_F(FilteredCaptureTest, NoHeaderUnpackerMeansNoFiltering) {
    RebindWithout("TX7CommDataUnpacker");
    Capture(Packet(1000));
    EXPECT_EQ(form->Records().Count(), 1);
}

}  // namespace
