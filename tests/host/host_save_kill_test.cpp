// commlog-host killed with SIGKILL at random moments while it saves to the
// configured dump file, again and again: afterwards the file is always the
// previous dump or the new one, whole, and the next save leaves no
// temporary file.
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>
#include <random>

#include "HostRunner.h"
#include "codec/PacketCodec.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kRecords = 40;
constexpr size_t kRecordBytes = 256 * 1024;
constexpr int kTries = 16;

// The save's own temporary naming.
bool IsSaveTemporary(const QString& name) {
    static const QRegularExpression naming("^\\.commlog-save-[0-9a-z]{10}$");
    return naming.match(name).hasMatch();
}

Bytes FileData(int i) {
    codec::Packet p;
    p.header.functionNo = codec::kFileDataFunction;
    p.body.assign(kRecordBytes, static_cast<uint8_t>(i));
    return codec::EncodePacket(p);
}

class HostSaveKillTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkpath("logs"));
        std::vector<Bytes> packets;
        for (int i = 0; i < kRecords; ++i) packets.push_back(FileData(i));
        ASSERT_TRUE(host_runner::WriteDump(dir.filePath("in.dat"), packets));
        ASSERT_TRUE(host_runner::WriteDump(previousPath(), {FileData(200), FileData(201)}));
        QFile ini(dir.filePath("host.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(("[Config]\nLogFile=" + target() + "\n").toUtf8());
    }

    QString target() const { return dir.filePath("logs/all.dat"); }
    QString previousPath() const { return dir.filePath("previous.dat"); }

    QStringList Args(bool save) const {
        QStringList args = {"-NetTap",
                            "--config",
                            dir.filePath("host.ini"),
                            "--capacity",
                            QString::number(kRecords),
                            "--feed",
                            "replay:" + dir.filePath("in.dat"),
                            "--do",
                            "feed"};
        if (save)
            args << "--do"
                 << "click:savebtn";
        return args << "--exit";
    }

    // Starts the host, which saves once when save is set, and kills it after
    // delayMs; -1 lets it finish. The time it ran.
    qint64 RunHost(bool save, int delayMs) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(dir.path());
        QElapsedTimer ran;
        ran.start();
        process.start(host_runner::BinDir() + "/commlog-host", Args(save));
        EXPECT_TRUE(process.waitForStarted(10000)) << "commlog-host did not start in 10 s";
        if (delayMs < 0) {
            EXPECT_TRUE(process.waitForFinished(60000)) << "commlog-host did not end in 60 s";
            EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        } else if (!process.waitForFinished(delayMs)) {
            process.kill();
            EXPECT_TRUE(process.waitForFinished(60000)) << "commlog-host did not end in 60 s after SIGKILL";
            ++killed;
        }
        return ran.elapsed();
    }

    QTemporaryDir dir;
    int killed = 0;  // runs that were still going when their time was up
};

TEST_F(HostSaveKillTest, KilledDuringASaveLeavesThePreviousOrTheNewFileWhole) {
    const QByteArray previous = host_runner::ReadAll(previousPath());
    const QByteArray fresh = host_runner::ReadAll(dir.filePath("in.dat"));
    ASSERT_EQ(fresh.size(), static_cast<qint64>(kRecords * (5 + FileData(0).size())));

    // Whole runs first: about when the save begins and when it has ended,
    // and that it succeeds.
    ASSERT_TRUE(QFile::copy(previousPath(), target()));
    const qint64 begins = RunHost(false, -1);
    ASSERT_EQ(host_runner::ReadAll(target()), previous);
    const qint64 ends = RunHost(true, -1);
    ASSERT_EQ(host_runner::ReadAll(target()), fresh);

    std::mt19937 random(20261222);
    // Start-up times vary from run to run, so the kills spread well beyond.
    std::uniform_int_distribution<qint64> when(begins / 2, std::max(begins, ends) * 3 / 2);
    int keptPrevious = 0;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        QFile::remove(target());
        ASSERT_TRUE(QFile::copy(previousPath(), target()));
        const int delay = static_cast<int>(when(random));
        RunHost(true, delay);
        const QByteArray after = host_runner::ReadAll(target());
        EXPECT_TRUE(after == previous || after == fresh)
            << "killed after " << delay << " ms: " << after.size() << " bytes, neither the previous "
            << previous.size() << " nor the new " << fresh.size();
        // A kill between the link and the rename leaves one temporary of the
        // save's own naming, which the next save removes.
        QStringList files = QDir(dir.filePath("logs")).entryList(QDir::Files | QDir::Hidden);
        files.removeAll("all.dat");
        EXPECT_TRUE(files.isEmpty() || (files.size() == 1 && IsSaveTemporary(files[0])))
            << "killed after " << delay << " ms: " << files.join(' ').toStdString();
        keptPrevious += after == previous;
    }
    RunHost(true, -1);
    EXPECT_EQ(QDir(dir.filePath("logs")).entryList(QDir::Files | QDir::Hidden), QStringList{"all.dat"})
        << "a whole save left what the killed ones left";
    std::printf(
        "kill -9 during a save: %d of %d runs killed; %d kept the previous file, the others had the "
        "new one (the save ran from about %lld to %lld ms)\n",
        killed, kTries, keptPrevious, static_cast<long long>(begins), static_cast<long long>(ends));
}

}  // namespace
