#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numeric>

#include "../platform/FailingDumpSink.h"
#include "cominfo/TfrmComminfo.h"
#include "platform/DumpFile.h"
#include "support/Controls.h"
#include "support/FakeWorld.h"
#include "support/OtherUser.h"

namespace fake {
// Must live in namespace fake: comparing vectors of messages finds it there by argument-dependent
// lookup.
inline bool operator==(const Message& a, const Message& b) {
    return a.text == b.text && a.caption == b.caption && a.flags == b.flags;
}
// GoogleTest finds this by the argument's namespace and uses it to show a mismatched message as
// text, caption and hex flags.
inline void PrintTo(const Message& m, std::ostream* os) {
    *os << "{" << m.text << ", " << m.caption << ", 0x" << std::hex << m.flags << "}";
}
}  // namespace fake

namespace {

using Bytes = std::vector<uint8_t>;

// kSaved and kOpenFailed share caption and flags, so only the text tells them apart.
const fake::Message kSaved{"日志保存成功!", "提示", 0x40};
const fake::Message kFailed{"日志保存出现异常，保存失败!", "警告", 0x30};
const fake::Message kOpenFailed{"打开日志文件出错,文件可能被锁定!", "提示", 0x40};

// Values wrap after 255 because the counter is a uint8_t: Seq(300, 0) runs 0 to 255 and then 0 to
// 43.
Bytes Seq(size_t n, uint8_t first) {
    Bytes out(n);
    std::iota(out.begin(), out.end(), first);
    return out;
}

// Builds the expected dump form of one packet independently of the form's own writer: the byte
// 0x04, the length as four bytes with the highest first, then the packet. A length of 300 (0x12C)
// gives 04 00 00 01 2C, so an entry is five bytes longer than its packet.
Bytes Entry(const Bytes& packet) {
    const auto n = static_cast<uint32_t>(packet.size());
    Bytes out{0x04, uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
    out.insert(out.end(), packet.begin(), packet.end());
    return out;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A file that cannot be opened also reads as empty, so a test that expects an empty file has to
// check separately that it exists.
Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream closes at the end of the statement, so the text is in the file before the
// caller goes on. Earlier contents are replaced.
void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

class DumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<TfrmComminfo>(nullptr, world);
        form->SetLogEnabled(true);
    }

    std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }
    // Stored as capture stores it; the window has no unpackers, so nothing
    // is filtered out.
    void Store(const Bytes& packet) { form->AddPacket(packet.data(), static_cast<int32_t>(packet.size())); }
    // A capture whose copy cannot be allocated.
    void StoreEmptyEntry() {
        // The failing allocator covers this one packet only; passing nullptr afterwards lets later
        // packets be copied again.
        form->SetRecordAllocator([](size_t) -> void* { return nullptr; });
        Store({0xEE});
        form->SetRecordAllocator(nullptr);
    }
    void Configure(const std::string& path) {
        form->SetLogFile(path);
        // Reading the name back makes a name the form did not keep fail here, not as a puzzling
        // save result. A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_EQ(form->LogFile(), path);
    }

    QTemporaryDir dir;
    fake::World world;
    // Declared last so that it is destroyed first, while the world it was built on still exists.
    std::unique_ptr<TfrmComminfo> form;
};

TEST_F(DumpTest, ConfiguredModeWritesEveryRecordInStoreOrder) {
    struct Case {
        std::vector<Bytes> records;
        Bytes expected;
    };
    // A packet over 255 bytes needs a second length byte, which shows the byte order.
    const Bytes big = Seq(300, 0);
    const Bytes ten = Seq(10, 1), twenty = Seq(20, 100);
    const Case cases[] = {
        {{{0xAA, 0xBB, 0xCC}}, {0x04, 0x00, 0x00, 0x00, 0x03, 0xAA, 0xBB, 0xCC}},
        {{big}, Concat({{0x04, 0x00, 0x00, 0x01, 0x2C}, big})},
        {{ten, twenty}, Concat({Entry(ten), Entry(twenty)})},
    };
    for (const Case& c : cases) {
        // Without this, the records of the previous case would be written again in front of the
        // new ones.
        form->EmptyStore();
        world.messages.clear();
        for (const Bytes& r : c.records) Store(r);
        Configure(Path("all.dat"));
        form->savebtnClick();
        EXPECT_EQ(ReadFile(Path("all.dat")), c.expected);
        EXPECT_EQ(world.messages, std::vector<fake::Message>{kSaved});
        EXPECT_EQ(world.saveDialogsShown, 0);
    }
    // The last case writes 5 + 10 + 5 + 20 = 40 bytes over the 305 of the case before, so no tail
    // of the longer dump may remain.
    EXPECT_EQ(ReadFile(Path("all.dat")).size(), 40u);
}

TEST_F(DumpTest, EmptyStoreEmptiesTheFileAndSaysNothingInBothModes) {
    for (bool configured : {true, false}) {
        const std::string path = Path(configured ? "configured.dat" : "chosen.dat");
        WriteFile(path, "old contents");
        if (configured)
            Configure(path);
        else
            world.saveAnswer = path;
        form->savebtnClick();
        EXPECT_TRUE(std::filesystem::exists(path));
        EXPECT_TRUE(ReadFile(path).empty()) << path;
        EXPECT_TRUE(world.messages.empty()) << path;
        // Clearing the name sends the next round to the dialog.
        form->SetLogFile("");
    }
    Configure(Path("created.dat"));
    form->savebtnClick();
    EXPECT_TRUE(std::filesystem::exists(Path("created.dat")));
}

TEST_F(DumpTest, DialogModeWritesTheClampedCurrentRecordAndKeepsTheIndex) {
    const Bytes a{1}, b{2, 2}, c{3, 3, 3};
    Store(a);
    Store(b);
    Store(c);
    struct Case {
        int32_t index;
        Bytes written;
        int32_t after;
    };
    // With three records the valid indexes are 0 to 2, so 5 becomes 2 and -1 becomes 0, and the
    // clamped value is stored back. The same file is reused: the 8 bytes written first must give
    // way to 6 in the second case.
    const Case cases[] = {{5, c, 2}, {-1, a, 0}, {1, b, 1}};
    for (const Case& k : cases) {
        world.messages.clear();
        form->SetCurIndex(k.index);
        world.saveAnswer = Path("one.dat");
        form->savebtnClick();
        EXPECT_EQ(ReadFile(Path("one.dat")), Entry(k.written)) << k.index;
        EXPECT_EQ(form->CurIndex(), k.after);
        EXPECT_EQ(world.messages, std::vector<fake::Message>{kSaved});
    }
}

// A blank name stops the save in a folder too, and so does a name that
// ends in "/".
TEST_F(DumpTest, CancelledOrBlankDialogTouchesNothing) {
    Store({1, 2, 3});
    const std::string blank = " \t ";
    ASSERT_FALSE(std::filesystem::exists(blank));
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    const std::optional<std::string> answers[] = {
        std::nullopt, "", blank, Path("sub/   "), Path("sub/\t"), Path("sub/"), "/", Path("no such/  "),
    };
    for (const std::optional<std::string>& answer : answers) {
        world.saveAnswer = answer;
        form->SetCurIndex(7);
        EXPECT_NO_THROW(form->savebtnClick()) << answer.value_or("cancel");
        EXPECT_TRUE(world.messages.empty()) << answer.value_or("cancel");
        EXPECT_EQ(form->CurIndex(), 7);
    }
    EXPECT_EQ(world.saveDialogsShown, static_cast<int>(std::size(answers)));
    EXPECT_FALSE(std::filesystem::exists(blank));
    EXPECT_TRUE(QDir(Path("sub").c_str()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

// A name of blanks alone counts as cancelled, but blanks around a real name are part of it.
TEST_F(DumpTest, ChosenNameIsOpenedAsGivenNotTrimmed) {
    Store({9});
    const std::string padded = Path(" padded.dat ");
    world.saveAnswer = padded;
    form->savebtnClick();
    EXPECT_EQ(ReadFile(padded), Entry({9}));
    EXPECT_FALSE(std::filesystem::exists(Path("padded.dat")));
}

TEST_F(DumpTest, ConfiguredFileThatCannotBeOpenedSaysLockedAndStaysIntact) {
    Store({1, 2, 3});
    const std::string locked = Path("locked.dat");
    WriteFile(locked, "keep");
    // A flock belongs to the open file description, so it conflicts with a separate open even
    // within this process. The descriptor stays open until the loop is done, and LOCK_NB turns an
    // unexpected conflict into a failure instead of a hang.
    const int fd = open(locked.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    // A plain open of a FIFO for writing waits for a reader, so the save has to refuse it without
    // hanging.
    const std::string fifo = Path("fifo.dat");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    // Configured while its folder was there; the folder then became a file.
    const std::string orphan = Path("moved/x.dat");

    for (const std::string& path : {dir.path().toStdString(), locked, orphan, fifo, std::string("/dev/null"),
                                    std::string("/proc/x.dat")}) {
        world.messages.clear();
        Configure(path);
        if (path == orphan) {
            // Nothing in the test creates this folder, so a successful remove shows that
            // configuring the name made it. A regular file then takes its place, which leaves no
            // folder to open the dump in.
            ASSERT_TRUE(std::filesystem::remove(Path("moved")));
            WriteFile(Path("moved"), "");
        }
        form->savebtnClick();
        EXPECT_EQ(world.messages, std::vector<fake::Message>{kOpenFailed}) << path;
    }
    close(fd);
    EXPECT_EQ(ReadFile(locked), (Bytes{'k', 'e', 'e', 'p'}));
    EXPECT_EQ(form->Records().Count(), 1);
}

// Bob saves alice's file in their team folder, which a new file of his
// could not replace without taking it from her: it is written in place, in
// both modes, and told as saved, never as locked.
TEST_F(DumpTest, AFileOfAnotherOwnerInASharedFolderIsSavedInBothModes) {
    const std::string why = support::WhyNotAnotherUser();
    if (!why.empty()) GTEST_SKIP() << why;
    const auto [alice, bob, team, bobs] = support::UnusedTeam();
    ASSERT_EQ(chmod(dir.path().toUtf8().constData(), 0775), 0);
    ASSERT_EQ(chown(dir.path().toUtf8().constData(), alice, team), 0);
    Store({1, 2, 3});
    const std::string path = Path("shared.dat");
    for (bool configured : {true, false}) {
        WriteFile(path, "alice's");
        ASSERT_EQ(chown(path.c_str(), alice, team), 0);
        ASSERT_EQ(chmod(path.c_str(), 0664), 0);
        world.messages.clear();
        form->SetLogFile(configured ? path : "");
        world.saveAnswer = path;
        {
            const support::AsUser as(bob, bobs, {team});
            form->savebtnClick();
        }
        EXPECT_EQ(world.messages, std::vector<fake::Message>{kSaved}) << configured;
        EXPECT_EQ(ReadFile(path), Entry({1, 2, 3})) << configured;
        struct stat st {};
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, alice);
        EXPECT_EQ(st.st_gid, team);
    }
}

// A write or sync that fails, as on a full disk, is told as a failure in
// both modes, and the file keeps its previous contents.
TEST_F(DumpTest, WriteErrorIsAFailureAndKeepsThePreviousFile) {
    Store({1, 2, 3});
    const std::string path = Path("dump.dat");
    for (platform::SaveStep step : {platform::SaveStep::Write, platform::SaveStep::Sync}) {
        for (bool configured : {true, false}) {
            WriteFile(path, "previous");
            world.messages.clear();
            fake::StepFaults faults;
            faults.Fail(step, ENOSPC);
            form->SetLogFile(configured ? path : "");
            world.saveAnswer = path;
            form->savebtnClick();
            EXPECT_EQ(world.messages, std::vector<fake::Message>{kFailed});
            // The old text survives whole, so new bytes must not reach this name until writing and
            // syncing have succeeded.
            EXPECT_EQ(ReadFile(path), (Bytes{'p', 'r', 'e', 'v', 'i', 'o', 'u', 's'}));
        }
    }
}

// A folder that cannot be synced after the replacement, as on a full disk:
// the new dump is in place but may not survive a crash, so the save is told
// as failed, in both modes.
TEST_F(DumpTest, FolderSyncFailingAfterTheReplacementIsToldAsAFailure) {
    Store({1, 2, 3});
    const std::string path = Path("dump.dat");
    for (bool configured : {true, false}) {
        WriteFile(path, "previous");
        world.messages.clear();
        fake::StepFaults faults;
        faults.Fail(platform::SaveStep::SyncDirectory, ENOSPC);
        form->SetLogFile(configured ? path : "");
        world.saveAnswer = path;
        form->savebtnClick();
        EXPECT_EQ(world.messages, std::vector<fake::Message>{kFailed}) << configured;
        EXPECT_EQ(ReadFile(path), Entry({1, 2, 3})) << configured;
    }
}

// The device takes some bytes, then fails; or the sync or the close fails
// after every byte arrived. Only a save that closed cleanly is a success.
TEST_F(DumpTest, FailureAnywhereBeforeTheCloseIsTold) {
    const Bytes ten = Seq(10, 1), twenty = Seq(20, 50);
    Store(ten);
    Store(twenty);
    struct Case {
        const char* name;
        void (*setUp)(fake::DeviceState&);
        size_t bytesKept;
    };
    // All records take 15 + 25 = 40 bytes, the current one alone 25. A capacity of 20 therefore
    // cuts both saves short, while in the other cases every byte arrives and only a later step
    // fails.
    const Case cases[] = {
        {"full after 20 bytes", [](fake::DeviceState& s) { s.capacity = 20; }, 20},
        {"sync fails", [](fake::DeviceState& s) { s.syncError = EIO; }, 40},
        {"replacing fails", [](fake::DeviceState& s) { s.commitError = EIO; }, 40},
        {"close fails", [](fake::DeviceState& s) { s.closeError = EIO; }, 40},
    };
    const Bytes all = Concat({Entry(ten), Entry(twenty)});
    for (const Case& c : cases) {
        for (bool current : {false, true}) {
            world.messages.clear();
            // The test shares ownership of the device state, so bytes and close count can still be
            // read once the stream is gone.
            auto device = std::make_shared<fake::DeviceState>();
            c.setUp(*device);
            auto stream = fake::StreamOn(device);
            if (current) {
                form->SetCurIndex(1);
                form->SaveCurrentRecord(*stream);
            } else {
                form->SaveAllRecords(*stream);
            }
            // Destroying the stream before the checks shows that its destructor does not close the
            // device a second time.
            stream.reset();
            EXPECT_EQ(world.messages, std::vector<fake::Message>{kFailed}) << c.name;
            const Bytes expected = current ? Entry(twenty) : all;
            const size_t kept = std::min(c.bytesKept, expected.size());
            EXPECT_EQ(device->bytes,
                      Bytes(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(kept)))
                << c.name;
            EXPECT_EQ(device->closeCalls, 1) << c.name;
        }
    }
}

// An empty entry writes nothing, so the file stays a valid dump of the real
// records, and the save is told as incomplete.
TEST_F(DumpTest, EmptyEntriesAreSkippedAndTheSaveIsToldIncomplete) {
    const Bytes a{0xA1, 0xA2}, b{0xB1};
    Store(a);
    StoreEmptyEntry();
    Store(b);
    ASSERT_TRUE(form->Records().IsEmptyEntry(1));

    Configure(Path("all.dat"));
    form->savebtnClick();
    EXPECT_EQ(ReadFile(Path("all.dat")), Concat({Entry(a), Entry(b)}));
    EXPECT_EQ(world.messages, std::vector<fake::Message>{kFailed});

    // The one record asked for cannot be written: the chosen file stays.
    world.messages.clear();
    form->SetLogFile("");
    form->SetCurIndex(1);
    WriteFile(Path("one.dat"), "previous");
    world.saveAnswer = Path("one.dat");
    form->savebtnClick();
    EXPECT_EQ(ReadFile(Path("one.dat")), (Bytes{'p', 'r', 'e', 'v', 'i', 'o', 'u', 's'}));
    EXPECT_EQ(world.messages, std::vector<fake::Message>{kFailed});
}

TEST_F(DumpTest, WriteRecordOutsideTheStoreWritesNothing) {
    Store({1});
    auto device = std::make_shared<fake::DeviceState>();
    auto stream = fake::StreamOn(device);
    // With one record, -1 and 1 are the nearest indexes outside the store on either side.
    form->WriteRecord(*stream, -1);
    form->WriteRecord(*stream, 1);
    stream->Finish();
    EXPECT_TRUE(device->bytes.empty());
}

// In the dialog mode the failure reaches the window's error guard, which
// names the file and the reason; none of the save's own messages appear.
TEST_F(DumpTest, DialogFileThatCannotBeOpenedReachesTheErrorGuard) {
    Store({1});
    const std::string fifo = Path("fifo.dat");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    world.saveAnswer = fifo;
    try {
        form->savebtnClick();
        ADD_FAILURE() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), "cannot open dump file \"" + fifo + "\": not a regular file");
    }
    // /etc/passwd is a regular file, so nothing can be opened beneath it, whatever rights the test
    // runs with.
    world.saveAnswer = "/etc/passwd/x.dat";
    try {
        form->savebtnClick();
        ADD_FAILURE() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "cannot open dump file \"/etc/passwd/x.dat\": Not a directory");
    }
    EXPECT_TRUE(world.messages.empty());

    // The direct calls above let the exception through to the test; a real click passes through
    // the guard, which turns it into a message. The dialog answer is still the path under
    // /etc/passwd.
    QTest::mouseClick(&support::Control<QPushButton>(*form, "savebtn"), Qt::LeftButton);
    ASSERT_EQ(world.messages.size(), 1u);
    EXPECT_NE(world.messages[0].text.find("/etc/passwd/x.dat"), std::string::npos);
    EXPECT_NE(world.messages[0].text.find("Not a directory"), std::string::npos);
    EXPECT_NE(world.messages[0].caption, kFailed.caption);
}

}  // namespace
