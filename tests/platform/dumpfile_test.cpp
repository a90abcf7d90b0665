#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numeric>

#include "FailingDumpSink.h"
#include "platform/DumpFile.h"

namespace {

using platform::DumpFileError;
using platform::DumpStream;

std::vector<uint8_t> Bytes(size_t n, uint8_t seed = 1) {
    std::vector<uint8_t> out(n);
    std::iota(out.begin(), out.end(), seed);
    return out;
}

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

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
    ADD_FAILURE() << "no DumpFileError thrown";
    return DumpFileError(0, "");
}

class DumpFileTest : public ::testing::Test {
protected:
    std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }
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
}

TEST_F(DumpFileTest, ExistingFileIsTruncated) {
    const std::string path = Path("old.dat");
    WriteFile(path, std::string(5000, 'x'));
    DumpStream stream(path);
    stream.Write("ab", 2);
    stream.Finish();
    EXPECT_EQ(ReadFile(path), (std::vector<uint8_t>{'a', 'b'}));
}

// flock locks belong to the open file description, so a second open in this
// process stands in for another program holding the file.
TEST_F(DumpFileTest, FileLockedElsewhereIsRefusedAndLeftIntact) {
    const std::string path = Path("locked.dat");
    WriteFile(path, "keep me");
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);

    const DumpFileError e = ErrorOf([&] { DumpStream stream(path); });
    EXPECT_EQ(e.code().value(), EWOULDBLOCK);
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("locked by another process"), std::string::npos);
    EXPECT_EQ(ReadFile(path), (std::vector<uint8_t>{'k', 'e', 'e', 'p', ' ', 'm', 'e'}));
    close(fd);
}

TEST_F(DumpFileTest, LockIsHeldUntilTheStreamCloses) {
    const std::string path = Path("held.dat");
    {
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

TEST_F(DumpFileTest, FullDeviceFailsTheSave) {
    const DumpFileError e = ErrorOf([] {
        DumpStream stream("/dev/full");
        stream.Write("abc", 3);
        stream.Finish();
    });
    EXPECT_EQ(e.code().value(), ENOSPC);
    EXPECT_STREQ(e.what(), "cannot write dump file \"/dev/full\": No space left on device");
}

TEST_F(DumpFileTest, DestructorWritesBufferedBytesWithoutFinish) {
    const std::string path = Path("unfinished.dat");
    { DumpStream(path).Write("xyz", 3); }
    EXPECT_EQ(ReadFile(path), (std::vector<uint8_t>{'x', 'y', 'z'}));
}

TEST(DumpStreamTest, SmallWritesAreBufferedAndLargeOnesGoStraightThrough) {
    auto device = std::make_shared<fake::DeviceState>();
    const auto small = Bytes(100);
    const auto large = Bytes(DumpStream::kBufferSize + 10, 7);
    auto stream = fake::StreamOn(device);
    for (int i = 0; i < 1000; ++i) stream->Write(small.data(), small.size());
    EXPECT_EQ(device->writeCalls, 0);
    stream->Write(large.data(), large.size());
    EXPECT_EQ(device->writeCalls, 2);  // the buffer, then the large write itself
    stream->Write(small.data(), small.size());
    stream->Finish();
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
    device->capacity = 20;
    device->maxChunk = 8;
    const auto data = Bytes(30);
    auto stream = fake::StreamOn(device);
    stream->Write(data.data(), data.size());  // still in the buffer
    const DumpFileError e = ErrorOf([&] { stream->Finish(); });
    EXPECT_EQ(e.code().value(), ENOSPC);
    EXPECT_STREQ(e.what(), "cannot write dump file \"device.dat\": No space left on device");
    EXPECT_EQ(device->bytes, std::vector<uint8_t>(data.begin(), data.begin() + 20));
    EXPECT_EQ(device->syncCalls, 0);
    EXPECT_EQ(device->closeCalls, 1);
}

TEST(DumpStreamTest, LaterWritesAfterAFailureThrowToo) {
    auto device = std::make_shared<fake::DeviceState>();
    device->capacity = 0;
    const auto large = Bytes(DumpStream::kBufferSize + 1);
    auto stream = fake::StreamOn(device);
    EXPECT_THROW(stream->Write(large.data(), large.size()), DumpFileError);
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
        {"close", [](fake::DeviceState& s) { s.closeError = EIO; },
         "cannot close dump file \"device.dat\": Input/output error"},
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

}  // namespace
