// commlog-host run as a process, loading the built plug-in as any host
// would, driven by --do actions and read back through --state.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "HostRunner.h"
#include "codec/PacketCodec.h"
#include "logformat/DumpFormat.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Packet i (from 1) has function 5000 + i and a one-row body "seq" = i.
Bytes NumberedPacket(int i) {
    // The password column is there to be masked: the tests expect asterisks where "secret25" would
    // stand. For i = 25 the row is {"25", "secret25"} and the function number is 5025.
    codec::BizTable body;
    body.fields = {{"seq", codec::FieldType::Integer}, {"password", codec::FieldType::Text}};
    body.rows = {{std::to_string(i), "secret" + std::to_string(i)}};
    codec::Packet p;
    p.header.functionNo = 5000 + i;
    p.header.packetMark = i;
    // The body is encoded first because the packet carries it as finished bytes.
    p.body = codec::EncodeBody(body, codec::BodyFormat::Biz1);
    return codec::EncodePacket(p);
}

using host_runner::HostRun;

// Each test gets its own directory with a replay dump and an INI, runs the host as a separate
// process, and judges it by exit status, standard error, the recorded state and the files it
// wrote.
class HostProcess : public ::testing::Test {
protected:
    // More packets than the log can hold, so the replay must push out the oldest: with 25 packets
    // and room for 10, numbers 16 to 25 remain.
    static constexpr int kPackets = 25;
    static constexpr int kCapacity = 10;

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        std::vector<Bytes> packets;
        for (int i = 1; i <= kPackets; ++i) packets.push_back(NumberedPacket(i));
        ASSERT_TRUE(host_runner::WriteDump(dir.filePath("replay.dat"), packets));
        // An INI of our own: no LogFile, so the save button asks.
        QFile ini(dir.filePath("host.ini"));
        // The file is closed, and so flushed, when ini goes out of scope at the end of SetUp,
        // before a test starts the host.
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[SysIniConfig]\nBannerTitle=Test desk\n");
    }

    HostRun Host(QStringList args) { return host_runner::Host(dir, std::move(args)); }

    // The common start of a command line. Actions run in order, so "feed" waits for the whole
    // replay before "show", and whatever a test appends acts on a full log. -NetTap must stay
    // first, since one test drops it with removeFirst.
    QStringList Replay(int capacity) const {
        return {"-NetTap",
                "--config",
                dir.filePath("host.ini"),
                "--feed",
                "replay:" + dir.filePath("replay.dat"),
                "--capacity",
                QString::number(capacity),
                "--do",
                "feed",
                "--do",
                "show"};
    }

    static QString Label(const HostRun& run, const char* name) { return run.Label(name); }
    static QString Cell(const HostRun& run, int col, int row) { return run.Cell(col, row); }

    QTemporaryDir dir;
};

TEST_F(HostProcess, TheLogHoldsExactlyTheLastPacketsOfTheReplay) {
    const HostRun shown = Host(Replay(kCapacity));
    ASSERT_EQ(shown.exitCode, 0) << shown.stdErr.toStdString();
    EXPECT_TRUE(shown.state["visible"].toBool());
    // Only the total is pinned here; the current position is checked after a button click below.
    EXPECT_TRUE(Label(shown, "countpos").endsWith("/ 10")) << Label(shown, "countpos").toStdString();
    EXPECT_EQ(Label(shown, "RzLabel6"), "Test desk");

    const struct {
        const char* button;
        const char* counter;
        // The packet expected at that end of the log: 25 at the last record and 25 - 10 + 1 = 16
        // at the first, hence function numbers 5025 and 5016.
        int packet;
    } ends[] = {{"lastbtn", "10 / 10", kPackets}, {"headbtn", "1 / 10", kPackets - kCapacity + 1}};
    for (const auto& end : ends) {
        // Every button gets a new process with a fresh replay, so the first click cannot influence
        // the second.
        const HostRun run = Host(Replay(kCapacity) << "--do" << QString("click:") + end.button);
        ASSERT_EQ(run.exitCode, 0) << run.stdErr.toStdString();
        EXPECT_EQ(Label(run, "countpos"), end.counter);
        EXPECT_EQ(Label(run, "functionedt"), QString::number(5000 + end.packet));
        // Row 0 of the grid holds the field names and row 1 the packet's only data row.
        EXPECT_EQ(Cell(run, 1, 0), "seq");
        EXPECT_EQ(Cell(run, 1, 1), QString::number(end.packet));
        // The mask is six asterisks although "secret25" has eight characters, so it does not
        // reveal the length.
        EXPECT_EQ(Cell(run, 2, 1), "******");
        EXPECT_TRUE(run.state["messages"].toArray().isEmpty());
    }
}

TEST_F(HostProcess, SelectsCopiesAndSwitchesLanguage) {
    const HostRun run = Host(Replay(kCapacity) << "--do"
                                               << "click:lastbtn"
                                               << "--do"
                                               << "select:1-1"
                                               << "--do"
                                               << "copy"
                                               << "--do"
                                               << "lang:en");
    ASSERT_EQ(run.exitCode, 0) << run.stdErr.toStdString();
    // Each copied cell is followed by a comma and the row ends with CRLF. The password is masked
    // on the clipboard too.
    EXPECT_EQ(run.state["clipboard"].toString(), "1,25,******,\r\n");
    // The language changes after the copy, so this shows that an open window takes on new
    // captions.
    EXPECT_EQ(Label(run, "lbl1"), "Rec:");
    EXPECT_EQ(run.state["title"].toString(), "Communication log");
}

TEST_F(HostProcess, TheSaveDialogIsAnsweredAndItsMessageRecorded) {
    const QString saved = dir.filePath("one.dat");
    // The answer is given before the click, because it has to be ready when the click on savebtn
    // opens the dialog.
    const HostRun run = Host(Replay(kCapacity) << "--do"
                                               << "click:lastbtn"
                                               << "--do"
                                               << "answer:" + saved << "--do"
                                               << "click:savebtn");
    ASSERT_EQ(run.exitCode, 0) << run.stdErr.toStdString();
    const QJsonArray messages = run.state["messages"].toArray();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].toObject()["caption"].toString(), "提示");
    EXPECT_EQ(messages[0].toObject()["text"].toString(), "日志保存成功!");
    EXPECT_EQ(messages[0].toObject()["icon"].toString(), "information");
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The expected file is built with the same encoder and holds one entry, packet 25: the button
    // saves the current record, not all ten in the log.
    Bytes expected;
    const Bytes last = NumberedPacket(kPackets);
    logformat::AppendEntry(expected, last.data(), static_cast<uint32_t>(last.size()));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), expected);
}

TEST_F(HostProcess, WithoutTheSwitchTheRefusalIsRecorded) {
    QStringList args = Replay(kCapacity);
    args.removeFirst();  // -NetTap
    const HostRun run = Host(args);
    // The refusal is an ordinary outcome with status 0: the window stays hidden and one warning is
    // recorded.
    ASSERT_EQ(run.exitCode, 0) << run.stdErr.toStdString();
    EXPECT_FALSE(run.state["visible"].toBool());
    const QJsonArray messages = run.state["messages"].toArray();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].toObject()["caption"].toString(), "警告");
    EXPECT_EQ(messages[0].toObject()["icon"].toString(), "warning");
}

// Under a file-size limit (SIGXFSZ ignored, so writes fail with EFBIG)
// each output is refused with status 2, and a file already there is left
// as it was, never cut.
TEST_F(HostProcess, AnOutputThatCannotBeWrittenWholeIsAnErrorAndLeavesTheOldFile) {
    constexpr rlim_t kLimit = 4096;
    // An ignored signal and a resource limit both survive exec, so they hold in the host program
    // too. Soft and hard limits are equal, which keeps an unprivileged process from raising its
    // own limit again.
    const auto limited = [] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{kLimit, kLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    };
    const struct {
        const char* option;
        const char* file;
        // Extra actions the output depends on: the list screenshot needs the record list opened
        // first.
        QStringList actions;
    } outputs[] = {{"--state", "out.json", {}},
                   {"--screenshot", "out.png", {}},
                   {"--screenshot-list", "outlist.png", {"--do", "list"}}};
    for (const auto& [option, file, actions] : outputs) {
        SCOPED_TRACE(option);
        const QString path = dir.filePath(file);
        {
            // The inner scope closes the file, so "old" is on disk before the host runs.
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        const HostRun run = host_runner::Run(
            dir, "commlog-host", Replay(kCapacity) << actions << option << path << "--exit", limited);
        EXPECT_EQ(run.exitCode, 2) << run.stdErr.toStdString();
        // "File too large" is the system's text for EFBIG, which shows that the size limit caused
        // the failure and not, say, a bad path.
        EXPECT_TRUE(run.stdErr.contains("cannot write " + path + ": File too large"))
            << run.stdErr.toStdString();
        EXPECT_TRUE(host_runner::ReadAll(path) == "old") << "the file there before was replaced";
        // Unlimited, the same output is whole and larger than the limit.
        const HostRun free =
            host_runner::Run(dir, "commlog-host", Replay(kCapacity) << actions << option << path << "--exit");
        ASSERT_EQ(free.exitCode, 0) << free.stdErr.toStdString();
        // If the output fitted into 4096 bytes, the limited run would prove nothing.
        EXPECT_GT(host_runner::ReadAll(path).size(), qsizetype{kLimit});
    }
    // No temporary file is left beside them.
    EXPECT_EQ(QDir(dir.path()).entryList({"*out*"}, QDir::Files | QDir::Hidden),
              QStringList({"out.json", "out.png", "outlist.png"}));
}

// RTLD_NOLOAD returns a handle only if the library is already in this process and loads nothing.
// The path is copied into a string before dlclose because l_name belongs to the loader. The result
// is empty if the library is not loaded or the lookup fails.
std::string LoadedLibraryPath(const char* soname) {
    void* handle = dlopen(soname, RTLD_NOW | RTLD_NOLOAD);
    if (!handle) return {};
    link_map* map = nullptr;
    const bool ok = dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map;
    std::string path = ok ? map->l_name : "";
    dlclose(handle);
    return path;
}

TEST_F(HostProcess, AMissingPluginOrExportIsAnErrorWithStatus2) {
    const HostRun missing = Host({"-NetTap", "--module", dir.filePath("nothing/libcominfo.so")});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_TRUE(missing.stdErr.contains("nothing/libcominfo.so")) << missing.stdErr.toStdString();
    // The host stops before it has any state to report.
    EXPECT_TRUE(missing.state.isEmpty());

    // libm can be loaded but has none of the plug-in's exports, so this reaches the check for
    // exports instead of failing at the load as the case above does.
    const std::string libm = LoadedLibraryPath("libm.so.6");
    ASSERT_FALSE(libm.empty());
    const HostRun wrong = Host({"-NetTap", "--module", QString::fromStdString(libm)});
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_TRUE(wrong.stdErr.contains("lacks the exports Init, Uninit, ShowCommForm, SetLogNum"))
        << wrong.stdErr.toStdString();
}

TEST_F(HostProcess, AnUnknownControlOrBadOptionStopsWithStatus2) {
    const HostRun control = Host(Replay(kCapacity) << "--do"
                                                   << "click:nosuchbutton");
    // A misspelled control name must not pass as an action that did nothing.
    EXPECT_EQ(control.exitCode, 2);
    EXPECT_TRUE(control.stdErr.contains("nosuchbutton")) << control.stdErr.toStdString();
    // No feed or module is named, since the bad capacity alone must stop the host.
    const HostRun option = Host({"--capacity", "many"});
    EXPECT_EQ(option.exitCode, 2);
    EXPECT_TRUE(option.stdErr.contains("--capacity")) << option.stdErr.toStdString();
}

}  // namespace
