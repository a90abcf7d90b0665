#include "platform/DumpFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <climits>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numeric>
#include <optional>

#include "FailingDumpSink.h"
#include "support/OtherUser.h"

namespace {

using platform::DumpFileError;
using platform::DumpStream;
using platform::SaveStep;

// Counts up from seed and wraps after 255, so Bytes(3000) repeats every 256 bytes. A lost or
// doubled piece shows in a comparison unless its length is a multiple of 256.
std::vector<uint8_t> Bytes(size_t n, uint8_t seed = 1) {
    std::vector<uint8_t> out(n);
    std::iota(out.begin(), out.end(), seed);
    return out;
}

// A file that cannot be opened reads as empty, just like a file without contents.
std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The unnamed stream is destroyed at the end of the statement, so the file is flushed and closed
// before the caller goes on. Opening truncates an existing file but leaves its mode alone.
void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The error a call throws, or a failure of the test when it throws none.
template <class F>
DumpFileError ErrorOf(F&& f) {
    try {
        f();
    } catch (const DumpFileError& e) {
        return e;
    }
    // ADD_FAILURE marks the test as failed without leaving the function, so a placeholder must
    // still be returned. Exceptions of other types pass through to the test framework.
    ADD_FAILURE() << "no DumpFileError thrown";
    return DumpFileError(0, "");
}

std::string Text(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

void Save(const std::string& path, const std::string& text) {
    DumpStream stream(path);
    stream.Write(text.data(), text.size());
    stream.Finish();
}

// GoogleTest builds a new fixture for each test, so each starts with an empty directory of its
// own, removed when dir is destroyed.
class DumpFileTest : public ::testing::Test {
protected:
    std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }
    // Every name in the directory, hidden ones included: a temporary file
    // left behind shows here.
    QStringList Names() const {
        // QDir::System brings in FIFOs, sockets and dangling links. The list is sorted by name, so
        // it can be compared with a fixed one.
        return QDir(dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    QTemporaryDir dir;
};

TEST_F(DumpFileTest, NewFileIsPrivateAndHoldsWhatWasWritten) {
    const std::string path = Path("new.dat");
    const auto data = Bytes(3000);
    {
        DumpStream stream(path);
        stream.Write(data.data(), 1000);
        stream.Write(data.data() + 1000, 2000);
        stream.Finish();
    }
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(ReadFile(path), data);
    EXPECT_EQ(Names(), QStringList{"new.dat"});
}

// The old file stays whole until the new one replaces it at once.
TEST_F(DumpFileTest, ExistingFileIsReplacedAndKeepsItsMode) {
    const std::string path = Path("old.dat");
    WriteFile(path, std::string(5000, 'x'));
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    DumpStream stream(path);
    stream.Write("ab", 2);
    // The stream is open and has been given two bytes, yet the path still shows the 5,000 old
    // ones: opening must not truncate the target.
    EXPECT_EQ(ReadFile(path).size(), 5000u);
    stream.Finish();
    EXPECT_EQ(Text(ReadFile(path)), "ab");
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(Names(), QStringList{"old.dat"});
}

struct stat StatOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path << ": " << std::strerror(errno);
    return st;
}

TEST_F(DumpFileTest, ReplacementKeepsTheOwnerAndGroup) {
    if (geteuid() != 0) GTEST_SKIP() << "only root may give a new file another owner";
    const support::Team ids = support::UnusedTeam();
    const std::string path = Path("theirs.dat");
    WriteFile(path, "old");
    ASSERT_EQ(chown(path.c_str(), ids.alice, ids.team), 0);
    ASSERT_EQ(chmod(path.c_str(), 0664), 0);
    const ino_t before = StatOf(path).st_ino;
    Save(path, "new");
    const struct stat after = StatOf(path);
    EXPECT_NE(after.st_ino, before) << "written in place, not replaced";
    EXPECT_EQ(after.st_uid, ids.alice);
    EXPECT_EQ(after.st_gid, ids.team);
    EXPECT_EQ(after.st_mode & 07777, 0664u);
    EXPECT_EQ(Text(ReadFile(path)), "new");
}

// A rename would give the saved name a new file and leave the other name
// with the old contents.
TEST_F(DumpFileTest, HardLinkedFileIsWrittenInPlace) {
    const std::string path = Path("a.dat");
    WriteFile(path, "old contents");
    ASSERT_EQ(link(path.c_str(), Path("b.dat").c_str()), 0);
    const ino_t before = StatOf(path).st_ino;
    Save(path, "new");
    EXPECT_EQ(StatOf(path).st_ino, before);
    EXPECT_EQ(StatOf(path).st_nlink, 2u);
    EXPECT_EQ(Text(ReadFile(Path("b.dat"))), "new");
    EXPECT_EQ(Names(), (QStringList{"a.dat", "b.dat"}));
    // A finished save of nothing, as of an empty store, empties it.
    Save(path, "");
    EXPECT_EQ(Text(ReadFile(Path("b.dat"))), "");
    EXPECT_EQ(StatOf(path).st_ino, before);
}

// Bob, in group team, saves files in a team folder and in a folder he may
// not write. Where a new file could not keep what the old one is, the old
// one is written in place; where it could, it is replaced; a file he may
// not write is refused.
TEST_F(DumpFileTest, AnotherUsersSaveReplacesOnlyWhatItCanKeep) {
    const std::string why = support::WhyNotAnotherUser();
    if (!why.empty()) GTEST_SKIP() << why;
    const auto [alice, bob, team, bobs] = support::UnusedTeam();
    ASSERT_EQ(chmod(dir.path().toUtf8().constData(), 0755), 0);
    enum Outcome { Replaced, InPlace, Refused };
    struct Case {
        const char* file;
        uid_t owner;
        gid_t group;
        mode_t mode;
        Outcome outcome;
    };
    // team/ is alice:team 2775, closed/ alice:team 0755.
    const Case cases[] = {
        {"team/alices.dat", alice, team, 0664, InPlace},    // another owner
        {"team/other.dat", bob, alice, 0666, InPlace},      // a group bob is not in
        {"team/bobs.dat", bob, team, 0640, Replaced},       // his own, in his group
        {"team/private.dat", bob, bobs, 0640, Replaced},    // his group, not the folder's
        {"closed/bobs.dat", bob, bobs, 0600, InPlace},      // no new file in the folder
        {"closed/open.dat", alice, team, 0666, InPlace},    // open to all
        {"closed/alices.dat", alice, team, 0644, Refused},  // not his to write
        {"team/readonly.dat", alice, team, 0644, Refused},
    };
    for (const char* folder : {"team", "closed"}) {
        ASSERT_TRUE(QDir(dir.path()).mkpath(folder));
        ASSERT_EQ(chown(Path(folder).c_str(), alice, team), 0);
        ASSERT_EQ(chmod(Path(folder).c_str(), std::string(folder) == "team" ? 02775 : 0755), 0);
    }
    for (const Case& c : cases) {
        const std::string path = Path(c.file);
        WriteFile(path, "old");
        ASSERT_EQ(chown(path.c_str(), c.owner, c.group), 0);
        ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        const QStringList names = QDir(QFileInfo(QString::fromStdString(path)).path())
                                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        const ino_t before = StatOf(path).st_ino;
        int error = 0;
        {
            const support::AsUser as(bob, bobs, {team});
            try {
                Save(path, "new");
            } catch (const DumpFileError& e) {
                error = e.code().value();
            }
        }
        const struct stat after = StatOf(path);
        EXPECT_EQ(Text(ReadFile(path)), c.outcome == Refused ? "old" : "new") << c.file;
        EXPECT_EQ(error, c.outcome == Refused ? EACCES : 0) << c.file;
        EXPECT_EQ(after.st_ino == before, c.outcome != Replaced) << c.file;
        EXPECT_EQ(after.st_uid, c.owner) << c.file;
        EXPECT_EQ(after.st_gid, c.group) << c.file;
        EXPECT_EQ(after.st_mode & 07777, c.mode) << c.file;
        EXPECT_EQ(QDir(QFileInfo(QString::fromStdString(path)).path())
                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  names)
            << c.file;
    }
}

// Written in place, the file keeps what reached it: nothing while the bytes
// wait in the buffer, the bytes written before a failure after that.
TEST_F(DumpFileTest, AFailedSaveInPlaceKeepsWhatWasWritten) {
    const std::string path = Path("linked.dat");
    WriteFile(path, "previous");
    ASSERT_EQ(link(path.c_str(), Path("other.dat").c_str()), 0);
    const auto large = Bytes(DumpStream::kBufferSize + 5);
    const std::string largeText = Text(large);
    struct Case {
        const char* name;
        SaveStep step;
        int nth;
        std::string after;
    };
    const Case cases[] = {
        {"nothing written yet", SaveStep::Write, 0, ""},
        {"the second write", SaveStep::Write, 1, largeText},
        {"the sync", SaveStep::Sync, 0, largeText + "tail"},
    };
    {
        DumpStream stream(path);
        stream.Write("tail", 4);
    }
    EXPECT_EQ(Text(ReadFile(path)), "previous");
    for (const Case& c : cases) {
        WriteFile(path, "previous");
        fake::StepFaults faults;
        faults.Fail(c.step, EIO, c.nth);
        EXPECT_THROW(
            {
                DumpStream stream(path);
                stream.Write(large.data(), large.size());
                stream.Write("tail", 4);
                stream.Finish();
            },
            DumpFileError)
            << c.name;
        EXPECT_EQ(Text(ReadFile(path)), c.after) << c.name;
        EXPECT_EQ(Text(ReadFile(Path("other.dat"))), c.after) << c.name;
    }
}

// The links stay links; the file at their end gets the new contents.
TEST_F(DumpFileTest, SymbolicLinksAreFollowedAndKept) {
    ASSERT_TRUE(QDir(dir.path()).mkpath("real"));
    WriteFile(Path("real/data.dat"), "old");
    struct Case {
        const char* link;
        std::string target;  // what the link holds
        const char* file;    // where the contents must land
    };
    // The order matters: chain.dat points at absolute.dat, which the first case creates. Relative
    // targets are resolved from the link's own directory, not the working directory. real/new.dat
    // does not exist yet, so the save through dangling.dat has to create it.
    const Case cases[] = {
        {"absolute.dat", Path("real/data.dat"), "real/data.dat"},
        {"relative.dat", "real/data.dat", "real/data.dat"},
        {"chain.dat", "absolute.dat", "real/data.dat"},
        {"dangling.dat", "real/new.dat", "real/new.dat"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(symlink(c.target.c_str(), Path(c.link).c_str()), 0) << c.link;
        // The link's name doubles as the text saved, so contents left by an earlier case cannot
        // pass for this one's.
        Save(Path(c.link), c.link);
        struct stat st {};
        // lstat looks at the link itself; stat would follow it and report a regular file either
        // way.
        ASSERT_EQ(lstat(Path(c.link).c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << c.link;
        EXPECT_EQ(Text(ReadFile(Path(c.file))), c.link);
    }
    EXPECT_EQ(QDir(dir.filePath("real")).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"data.dat", "new.dat"}));
}

// The temporary file's name fits beside a target of the longest name the
// file system allows, whether it is anonymous until the rename or named.
TEST_F(DumpFileTest, TargetOfTheLongestNameIsSaved) {
    const std::string name = std::string(NAME_MAX - 4, 'n') + ".dat";
    const std::string path = Path(name.c_str());
    for (bool named : {false, true}) {
        fake::StepFaults faults;
        if (named) {
            faults.Fail(SaveStep::CreateTemporary, EOPNOTSUPP, 0);  // the first save's anonymous file
            faults.Fail(SaveStep::CreateTemporary, EOPNOTSUPP, 2);  // the second's
        }
        std::filesystem::remove(path);
        for (const char* contents : {"created", "replaced"}) {
            EXPECT_NO_THROW(Save(path, contents)) << named << " " << contents;
            EXPECT_EQ(Text(ReadFile(path)), contents) << named;
        }
        EXPECT_EQ(Names(), QStringList{QString::fromStdString(name)}) << named;
    }
}

// flock locks belong to the open file description, so a second open in this
// process stands in for another program holding the file.
TEST_F(DumpFileTest, FileLockedElsewhereIsRefusedAndLeftIntact) {
    const std::string path = Path("locked.dat");
    WriteFile(path, "keep me");
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);

    // The refusal has to come from the constructor, before the caller can write anything.
    const DumpFileError e = ErrorOf([&] { DumpStream stream(path); });
    EXPECT_EQ(e.code().value(), EWOULDBLOCK);
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("locked by another process"), std::string::npos);
    EXPECT_EQ(ReadFile(path), (std::vector<uint8_t>{'k', 'e', 'e', 'p', ' ', 'm', 'e'}));
    close(fd);
}

TEST_F(DumpFileTest, LockIsHeldUntilTheStreamCloses) {
    const std::string path = Path("held.dat");
    WriteFile(path, "");
    {
        // There is no Finish here: leaving the scope has to release the lock even when the save
        // was given up.
        DumpStream first(path);
        EXPECT_EQ(ErrorOf([&] { DumpStream second(path); }).code().value(), EWOULDBLOCK);
    }
    EXPECT_NO_THROW(DumpStream again(path));
}

TEST_F(DumpFileTest, OpenFailuresNameTheFileAndTheReason) {
    struct Case {
        std::string path;
        int error;
    };
    // The causes are a parent directory that does not exist, a directory as the target, and a
    // regular file used as a directory.
    const Case cases[] = {
        {Path("missing/dir/x.dat"), ENOENT},
        {dir.path().toStdString(), EISDIR},
        {"/etc/passwd/x.dat", ENOTDIR},
    };
    for (const Case& c : cases) {
        const DumpFileError e = ErrorOf([&] { DumpStream stream(c.path); });
        EXPECT_EQ(e.code().value(), c.error) << c.path;
        EXPECT_EQ(std::string(e.what()),
                  "cannot open dump file \"" + c.path + "\": " + std::strerror(c.error));
    }
}

// None of these may block the caller, as opening a FIFO without a reader
// for writing would, and none is a file that holds a dump.
TEST_F(DumpFileTest, TargetsThatAreNotRegularFilesAreRefusedAtOnce) {
    const std::string fifo = Path("fifo.dat");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string socketPath = Path("socket.dat");
    const int sock = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path is a short fixed array; a strictly smaller size leaves room for the terminating
    // null that strcpy adds.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(symlink(fifo.c_str(), Path("to-fifo.dat").c_str()), 0);

    // The link is refused for what it leads to, while the message names the path the caller gave.
    // /proc/self/comm reports itself as a regular file, so a check of the file type alone would
    // let it pass; the two x.dat names do not exist, so they have no type to check.
    for (const std::string& path :
         {fifo, socketPath, Path("to-fifo.dat"), std::string("/dev/null"), std::string("/dev/full"),
          std::string("/proc/self/comm"), std::string("/proc/x.dat"), std::string("/sys/x.dat")}) {
        const DumpFileError e = ErrorOf([&] { DumpStream stream(path); });
        EXPECT_EQ(std::string(e.what()), "cannot open dump file \"" + path + "\": not a regular file");
    }
    close(sock);
    // A FIFO still at this path shows that neither attempt, direct or through the link, replaced
    // it with a regular file.
    struct stat st {};
    ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// Writes past the file size limit fail like a full disk, on a real file.
TEST_F(DumpFileTest, WriteErrorOnARealFileKeepsThePreviousFile) {
    const std::string path = Path("dump.dat");
    const std::string previous(17301, 'p');
    WriteFile(path, previous);
    // This is well over the 64 KiB limit set below: the buffer alone holds at least the 100,000
    // bytes that SmallWritesAreBufferedAndLargeOnesGoStraightThrough writes without reaching the
    // device.
    const auto data = Bytes(3 * DumpStream::kBufferSize);

    struct sigaction ignore {
    }, old{};
    // By default SIGXFSZ ends the process; when it is ignored, the write fails with EFBIG instead.
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &old), 0);
    rlimit limit{}, saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    limit = saved;
    // Lowers just the soft limit. The hard limit stays, so the old value can be put back without
    // privileges.
    limit.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const DumpFileError e = ErrorOf([&] {
        DumpStream stream(path);
        stream.Write(data.data(), data.size());
        stream.Finish();
    });
    // The limit and the signal action belong to the whole process, so they are restored before the
    // checks and before later tests write files.
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &old, nullptr);

    EXPECT_EQ(e.code().value(), EFBIG);
    EXPECT_EQ(std::string(e.what()), "cannot write dump file \"" + path + "\": File too large");
    EXPECT_EQ(Text(ReadFile(path)), previous);
    EXPECT_EQ(Names(), QStringList{"dump.dat"});
}

// Each step of the save failing in turn: until the rename the target keeps
// its previous contents; a failed sync of the directory after it is still
// a failure. No temporary file is left in any case.
TEST_F(DumpFileTest, AFailureAtAnyStepLeavesAWholeFileAndNoTemporary) {
    struct Case {
        SaveStep step;
        int nth;
        bool inConstructor;
        const char* contentsAfter;
    };
    const Case cases[] = {
        {SaveStep::OpenTarget, 0, true, "previous"},      {SaveStep::LockTarget, 0, true, "previous"},
        {SaveStep::CreateTemporary, 0, true, "previous"}, {SaveStep::Write, 0, false, "previous"},
        {SaveStep::Write, 1, false, "previous"},          {SaveStep::Sync, 0, false, "previous"},
        {SaveStep::Replace, 0, false, "previous"},        {SaveStep::SyncDirectory, 0, false, "new contents"},
    };
    const std::string path = Path("dump.dat");
    const std::string fresh = "new contents";
    // Five bytes more than the buffer size, which forces a write call before Finish.
    const auto large = Bytes(DumpStream::kBufferSize + 5);
    for (const Case& c : cases) {
        const std::string label = std::to_string(static_cast<int>(c.step)) + "/" + std::to_string(c.nth);
        WriteFile(path, "previous");
        // A new object for each case starts the step counts at 0 and drops the previous case's
        // plan.
        fake::StepFaults faults;
        faults.Fail(c.step, EIO, c.nth);
        // Stays false when the constructor throws, which tells a failure to open from one in Write
        // or Finish.
        bool opened = false;
        const DumpFileError e = ErrorOf([&] {
            DumpStream stream(path);
            opened = true;
            stream.Write(large.data(), large.size());  // the first write call
            stream.Write(fresh.data(), fresh.size());  // buffered: the second one, in Finish
            stream.Finish();
        });
        EXPECT_EQ(e.code().value(), EIO) << label << ": " << e.what();
        EXPECT_EQ(opened, !c.inConstructor) << label;
        const std::string after = Text(ReadFile(path));
        // Converted to std::string because == on two char pointers would compare addresses. In the
        // other branch the file holds large followed by fresh, so skipping large.size() bytes
        // leaves the new text.
        if (std::string(c.contentsAfter) == "previous")
            EXPECT_EQ(after, "previous") << label;
        else
            EXPECT_EQ(after.substr(large.size()), fresh) << label;
        EXPECT_EQ(Names(), QStringList{"dump.dat"}) << label;
    }
}

// A save killed between naming its temporary file and the rename leaves it
// beside the target, the whole dump in it; the next save into the folder
// removes it. Nothing else goes: not a live save's temporary file, not what
// only looks like one, not what another user owns.
TEST_F(DumpFileTest, TheNextSaveRemovesLeftoversOfItsOwnNamingOnly) {
    WriteFile(Path("kept.dat"), "kept");
    for (const char* name : {".commlog-save-0123456789", ".commlog-save-zzzzzzzzzz"})
        WriteFile(Path(name), "a whole dump, passwords included");
    QStringList kept = {"dump.dat", "kept.dat"};
    for (const char* name :
         {".commlog-save-ABCDEFGHIJ", ".commlog-save-012345678", ".commlog-save-01234567890",
          "commlog-save-0123456789", ".dump.dat.abcdefgh", ".commlog-save-0123456789.dat"}) {
        WriteFile(Path(name), "the user's");
        kept << name;
    }
    ASSERT_EQ(symlink("kept.dat", Path(".commlog-save-link000000").c_str()), 0);
    ASSERT_EQ(mkfifo(Path(".commlog-save-fifo000000").c_str(), 0600), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir(".commlog-save-dir0000000"));
    kept << ".commlog-save-link000000"
         << ".commlog-save-fifo000000"
         << ".commlog-save-dir0000000";
    if (geteuid() == 0) {
        WriteFile(Path(".commlog-save-theirs0000"), "another user's");
        ASSERT_EQ(chown(Path(".commlog-save-theirs0000").c_str(), support::UnusedTeam().alice, 0), 0);
        kept << ".commlog-save-theirs0000";
    }
    // A save still under way, with a named temporary file.
    std::optional<DumpStream> live;
    {
        fake::StepFaults faults;
        faults.Fail(SaveStep::CreateTemporary, EOPNOTSUPP);
        live.emplace(Path("live.dat"));
    }

    Save(Path("dump.dat"), "new");
    QStringList others = Names();
    for (const QString& name : kept) others.removeAll(name);
    ASSERT_EQ(others.size(), 1) << "the live save's temporary file alone: " << others.join(" ").toStdString();
    EXPECT_TRUE(others.front().startsWith(".commlog-save-")) << others.front().toStdString();
    live->Write("live", 4);
    live->Finish();
    kept << "live.dat";
    QStringList names = Names();
    names.sort();
    kept.sort();
    EXPECT_EQ(names, kept);
    EXPECT_EQ(Text(ReadFile(Path("live.dat"))), "live");
    EXPECT_EQ(Text(ReadFile(Path("kept.dat"))), "kept");
}

// Where the file system has no anonymous files, the temporary one has a
// name until the rename; a failure removes it too.
TEST_F(DumpFileTest, NamedTemporaryFileIsRemovedOrRenamed) {
    const std::string path = Path("dump.dat");
    for (bool fail : {true, false}) {
        WriteFile(path, "previous");
        fake::StepFaults faults;
        // EOPNOTSUPP on the first attempt plays a file system without anonymous files; the
        // constructor must carry on with a named file instead of throwing.
        faults.Fail(SaveStep::CreateTemporary, EOPNOTSUPP, 0);
        if (fail) faults.Fail(SaveStep::Sync, EIO);
        // Declared after faults, so it is destroyed first, while they are still installed.
        DumpStream stream(path);
        EXPECT_EQ(Names().size(), 2u);  // the target and the temporary file beside it
        stream.Write("new", 3);
        if (fail)
            EXPECT_THROW(stream.Finish(), DumpFileError);
        else
            stream.Finish();
        EXPECT_EQ(Text(ReadFile(path)), fail ? "previous" : "new");
        // The stream is still alive here, so the temporary name must already be gone when Finish
        // returns or throws, not just after the destructor.
        EXPECT_EQ(Names(), QStringList{"dump.dat"});
    }
}
TEST(DumpStreamTest, SmallWritesAreBufferedAndLargeOnesGoStraightThrough) {
    auto device = std::make_shared<fake::DeviceState>();
    const auto small = Bytes(100);
    // Seed 7 makes this block start differently from the small ones, so blocks sent in the wrong
    // order would be noticed.
    const auto large = Bytes(DumpStream::kBufferSize + 10, 7);
    auto stream = fake::StreamOn(device);
    // 1,000 writes of 100 bytes make 100,000, which must fit in the buffer without a device call.
    for (int i = 0; i < 1000; ++i) stream->Write(small.data(), small.size());
    EXPECT_EQ(device->writeCalls, 0);
    stream->Write(large.data(), large.size());
    EXPECT_EQ(device->writeCalls, 2);  // the buffer, then the large write itself
    stream->Write(small.data(), small.size());
    stream->Finish();
    // The last 100 bytes are the third call. The stream still exists, so the sync and the close
    // are the work of Finish, not of the destructor.
    EXPECT_EQ(device->writeCalls, 3);
    EXPECT_EQ(device->syncCalls, 1);
    EXPECT_EQ(device->closeCalls, 1);

    std::vector<uint8_t> expected;
    for (int i = 0; i < 1000; ++i) expected.insert(expected.end(), small.begin(), small.end());
    expected.insert(expected.end(), large.begin(), large.end());
    expected.insert(expected.end(), small.begin(), small.end());
    EXPECT_EQ(device->bytes, expected);
}

TEST(DumpStreamTest, ShortAndInterruptedWritesAreCompleted) {
    auto device = std::make_shared<fake::DeviceState>();
    // With both settings on, calls alternate: the first fails with EINTR, the second takes at most
    // 7 bytes, the third fails again. EINTR must lead to a retry, and a short count must move the
    // start forward by just that many bytes.
    device->maxChunk = 7;
    device->interruptEveryOther = true;
    const auto data = Bytes(DumpStream::kBufferSize * 2 + 3);
    auto stream = fake::StreamOn(device);
    stream->Write(data.data(), 50);
    stream->Write(data.data() + 50, data.size() - 50);
    stream->Finish();
    EXPECT_EQ(device->bytes, data);
}

TEST(DumpStreamTest, DeviceFullHalfwayThrowsAndKeepsFailing) {
    auto device = std::make_shared<fake::DeviceState>();
    // Finish has 30 bytes to send: the device takes 8, 8 and then the 4 it still has room for, and
    // the next call fails with ENOSPC.
    device->capacity = 20;
    device->maxChunk = 8;
    const auto data = Bytes(30);
    auto stream = fake::StreamOn(device);
    stream->Write(data.data(), data.size());  // still in the buffer
    const DumpFileError e = ErrorOf([&] { stream->Finish(); });
    EXPECT_EQ(e.code().value(), ENOSPC);
    EXPECT_STREQ(e.what(), "cannot write dump file \"device.dat\": No space left on device");
    EXPECT_EQ(device->bytes, std::vector<uint8_t>(data.begin(), data.begin() + 20));
    // After a failed write no sync is tried, but the device is still closed before Finish throws.
    EXPECT_EQ(device->syncCalls, 0);
    EXPECT_EQ(device->closeCalls, 1);
}

TEST(DumpStreamTest, LaterWritesAfterAFailureThrowToo) {
    auto device = std::make_shared<fake::DeviceState>();
    device->capacity = 0;
    const auto large = Bytes(DumpStream::kBufferSize + 1);
    auto stream = fake::StreamOn(device);
    EXPECT_THROW(stream->Write(large.data(), large.size()), DumpFileError);
    // One byte would fit in an empty buffer without a device call, so this throw shows that the
    // stream remembers its failure.
    EXPECT_THROW(stream->Write("a", 1), DumpFileError);
    EXPECT_THROW(stream->Finish(), DumpFileError);
    stream.reset();
    EXPECT_EQ(device->closeCalls, 1);
}

TEST(DumpStreamTest, SyncCloseAndZeroByteWritesAreFailures) {
    struct Case {
        const char* name;
        void (*setUp)(fake::DeviceState&);
        const char* message;
    };
    const Case cases[] = {
        {"sync", [](fake::DeviceState& s) { s.syncError = EIO; },
         "cannot sync dump file \"device.dat\": Input/output error"},
        {"commit", [](fake::DeviceState& s) { s.commitError = EIO; },
         "cannot replace dump file \"device.dat\": Input/output error"},
        {"folder sync", [](fake::DeviceState& s) { s.syncDirectoryError = ENOSPC; },
         "cannot sync the folder of dump file \"device.dat\": No space left on device; the new contents are "
         "in "
         "place but may not survive a crash"},
        {"close", [](fake::DeviceState& s) { s.closeError = EIO; },
         "cannot close dump file \"device.dat\": Input/output error; the new contents are in place but may "
         "not "
         "survive a crash"},
        {"zero", [](fake::DeviceState& s) { s.writeZero = true; },
         "cannot write dump file \"device.dat\": no bytes written"},
    };
    for (const Case& c : cases) {
        auto device = std::make_shared<fake::DeviceState>();
        c.setUp(*device);
        auto stream = fake::StreamOn(device);
        stream->Write("abc", 3);
        const DumpFileError e = ErrorOf([&] { stream->Finish(); });
        EXPECT_STREQ(e.what(), c.message) << c.name;
        stream.reset();
        EXPECT_EQ(device->closeCalls, 1) << c.name;
    }
}

// A 64 KiB file system holding a 17,301-byte dump, and a larger save onto
// it, in a program of its own: it needs a mount namespace.
TEST(FullDiskTest, SaveOntoAFullFileSystemFailsAndKeepsThePreviousDump) {
    QTemporaryDir mountPoint;
    ASSERT_TRUE(mountPoint.isValid());
    const char* bin = std::getenv("COMMLOG_BIN_DIR");
    QProcess helper;
    helper.start(
        (bin ? QString::fromLocal8Bit(bin) : QCoreApplication::applicationDirPath()) + "/full_disk_save",
        {mountPoint.path()});
    ASSERT_TRUE(helper.waitForFinished(30000)) << "the helper did not end in 30 s";
    const std::string said = helper.readAllStandardOutput().toStdString();
    if (helper.exitCode() == 77) GTEST_SKIP() << "cannot make a small file system here: " << said;
    EXPECT_EQ(helper.exitCode(), 0) << said;
    EXPECT_NE(said.find("No space left on device"), std::string::npos) << said;
}

}  // namespace
