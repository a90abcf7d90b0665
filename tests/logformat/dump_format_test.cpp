/*
 * Checks the dump format from both sides: packets are encoded as entries, then read back through
 * Framer, which is fed chunks of memory, and FileReader, which pulls from a path. An entry is the
 * tag 0x04, a big-endian length of four bytes and the packet's bytes. A framer is fed, drained
 * with Next until it gives nothing, and closed with Finish, which turns an unfinished entry into
 * an error. Both readers are held to the same packets and nearly the same table of malformed
 * input, with errors that name the entry's index and its offset in the whole stream.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QTemporaryDir>
#include <fstream>
#include <numeric>
#include <thread>

#include "logformat/DumpFormat.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Counts up from first and wraps after 255: Seq(300, 0) is 0 to 255 followed by 0 to 43. Its bytes
// include the tag value 0x04, so a reader that searched for tags instead of trusting the lengths
// would go wrong.
Bytes Seq(size_t n, uint8_t first) {
    Bytes out(n);
    std::iota(out.begin(), out.end(), first);
    return out;
}

Bytes Encode(const std::vector<Bytes>& packets) {
    Bytes out;
    for (const Bytes& p : packets) logformat::AppendEntry(out, p.data(), static_cast<uint32_t>(p.size()));
    return out;
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Three packets, the first empty, so every kind of split point occurs.
const std::vector<Bytes> kPackets = {{}, {0x7F}, Seq(300, 0)};

void ExpectPackets(const std::vector<logformat::Entry>& entries) {
    // Stops before the loop, which would otherwise index kPackets past its end if there were too
    // many entries.
    ASSERT_EQ(entries.size(), kPackets.size());
    uint64_t offset = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].index, i);
        EXPECT_EQ(entries[i].offset, offset);
        EXPECT_EQ(entries[i].bytes, kPackets[i]);
        // With a header of 5 bytes the three entries start at 0, 5 and 11, and the stream ends at
        // 316.
        offset += logformat::kEntryHeaderSize + kPackets[i].size();
    }
}

TEST(DumpEncodingTest, EntryIsTagBigEndianLengthAndBytes) {
    EXPECT_EQ(Encode({{0xAA, 0xBB, 0xCC}}), (Bytes{0x04, 0, 0, 0, 3, 0xAA, 0xBB, 0xCC}));
    // Four different bytes, so a wrong byte order cannot go unnoticed.
    const auto header = logformat::EntryHeader(0x01020304);
    EXPECT_EQ(Bytes(header.begin(), header.end()), (Bytes{0x04, 1, 2, 3, 4}));
}

TEST(FramerTest, EverySplitPointGivesTheSameEntries) {
    const Bytes stream = Encode(kPackets);
    // Both ends are included, so the first or the second feed may be empty.
    for (size_t split = 0; split <= stream.size(); ++split) {
        logformat::Framer framer;
        std::vector<logformat::Entry> entries;
        framer.Feed(stream.data(), split);
        while (auto e = framer.Next()) entries.push_back(std::move(*e));
        const size_t whole = entries.size();
        // Splits at 0, 5 and 11 fall between entries and leave nothing over; at 316 all three are
        // complete. A split at 7 gives one entry and leaves 2 bytes of the second.
        EXPECT_EQ(framer.HasPartial(), whole < kPackets.size() && split > 0 && split != 5 && split != 11);
        framer.Feed(stream.data() + split, stream.size() - split);
        while (auto e = framer.Next()) entries.push_back(std::move(*e));
        ExpectPackets(entries);
        EXPECT_FALSE(framer.HasPartial());
        EXPECT_TRUE(framer.Finish());
        EXPECT_FALSE(framer.Failed()) << framer.Error();
    }
}

TEST(FramerTest, ByteByByteFeedingGivesTheSameEntries) {
    const Bytes stream = Encode(kPackets);
    logformat::Framer framer;
    std::vector<logformat::Entry> entries;
    for (uint8_t b : stream) {
        // The byte lives only for this turn of the loop, so the framer has to keep its own copy.
        framer.Feed(&b, 1);
        while (auto e = framer.Next()) entries.push_back(std::move(*e));
    }
    ExpectPackets(entries);
}

// Many entries through one framer, fed in odd chunks: the consumed front is
// dropped on the way, and offsets stay those of the whole stream.
TEST(FramerTest, LongStreamKeepsOffsetsAcrossCompaction) {
    std::vector<Bytes> packets;
    // Lengths run from 0 to 36 again and again, so entries take 5 to 41 bytes.
    for (int i = 0; i < 2000; ++i) packets.push_back(Seq(static_cast<size_t>(i % 37), uint8_t(i)));
    const Bytes stream = Encode(packets);
    logformat::Framer framer;
    uint64_t index = 0, offset = 0;
    // 97 is no multiple of an entry's size, so the cuts fall at shifting places in headers and
    // bodies.
    for (size_t at = 0; at < stream.size(); at += 97) {
        framer.Feed(stream.data() + at, std::min<size_t>(97, stream.size() - at));
        // A chunk can complete several entries, so the framer is drained before the next feed.
        while (auto e = framer.Next()) {
            ASSERT_EQ(e->index, index);
            ASSERT_EQ(e->offset, offset);
            ASSERT_EQ(e->bytes, packets[index]);
            offset += logformat::kEntryHeaderSize + packets[index].size();
            ++index;
        }
    }
    // The checks in the loop pass when nothing comes out; this one makes sure that every packet
    // did.
    EXPECT_EQ(index, packets.size());
}

struct BadStream {
    const char* name;
    Bytes bytes;
    size_t complete;  // entries taken before the error
    std::string error;
};

const Bytes kGood = Encode({{0xAA, 0xBB, 0xCC}});  // 8 bytes

// A regular file's lengths are checked against its size, so a length over
// the limit of streams is only one the file does not have the bytes for.
std::vector<BadStream> BadStreams(const char* where, bool regularFile = false) {
    // The word from the caller completes the message, as the two readers name their source
    // differently.
    const std::string end = std::string(" runs past the end of the ") + where;
    // The offsets follow from the 8 bytes of kGood, or 16 when it comes twice. Length bytes 0x10,
    // 0, 0, 1 make 268435457, one over the limit, and 0, 0, 1, 0x2C make 300, of which only 12
    // bytes follow.
    return {
        {"bad tag", Join({kGood, {0x05, 0, 0, 0, 1, 0}}), 1, "entry 1 at offset 8: tag 0x05, expected 0x04"},
        {"bad first tag", {0xFF, 0, 0, 0, 0}, 0, "entry 0 at offset 0: tag 0xFF, expected 0x04"},
        {"over the limit", Join({kGood, {0x04, 0x10, 0, 0, 1}}), 1,
         regularFile ? "entry 1 at offset 8: length 268435457" + end + " (0 bytes left)"
                     : "entry 1 at offset 8: length 268435457 exceeds the limit of 268435456 bytes"},
        {"torn header", Join({kGood, {0x04, 0}}), 1, "entry 1 at offset 8: torn header (2 of 5 bytes)"},
        {"past the end", Join({kGood, {0x04, 0, 0, 1, 0x2C}, Seq(12, 0)}), 1,
         "entry 1 at offset 8: length 300" + end + " (12 bytes left)"},
        {"past the end, nothing left", Join({kGood, kGood, {0x04, 0, 0, 0, 9}}), 2,
         "entry 2 at offset 16: length 9" + end + " (0 bytes left)"},
    };
}

TEST(FramerTest, MalformedStreamsTellEntryOffsetAndFault) {
    for (const BadStream& c : BadStreams("stream")) {
        logformat::Framer framer;
        framer.Feed(c.bytes.data(), c.bytes.size());
        size_t taken = 0;
        while (framer.Next()) ++taken;
        // A torn header or a short body is no fault while more bytes may come; only Finish makes
        // it one.
        framer.Finish();
        // Entries ahead of the fault are still handed out.
        EXPECT_EQ(taken, c.complete) << c.name;
        EXPECT_TRUE(framer.Failed()) << c.name;
        EXPECT_EQ(framer.Error(), c.error) << c.name;
    }
}

TEST(FramerTest, HugeLengthFailsAtItsHeaderAndLaterBytesAreIgnored) {
    const Bytes header{0x04, 0xFF, 0xFF, 0xFF, 0xFF};
    logformat::Framer framer;
    framer.Feed(header.data(), header.size());
    // Neither Next nor Finish has been called: feeding the header is enough to refuse the length,
    // before any of the body arrives.
    EXPECT_TRUE(framer.Failed());
    EXPECT_EQ(framer.Error(), "entry 0 at offset 0: length 4294967295 exceeds the limit of 268435456 bytes");
    // A well-formed entry after the fault is neither handed out nor kept as a partial one.
    framer.Feed(kGood.data(), kGood.size());
    EXPECT_FALSE(framer.Next());
    EXPECT_FALSE(framer.HasPartial());
}

class FileReaderTest : public ::testing::Test {
protected:
    std::string Write(const char* name, const Bytes& bytes) {
        const std::string path = dir.filePath(name).toStdString();
        // The stream is a temporary, closed at the end of this statement, so the bytes are in the
        // file before the path is returned. An existing file of that name is replaced.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(FileReaderTest, ReadsEveryEntryThenEndsCleanly) {
    logformat::FileReader reader(Write("good.dat", Encode(kPackets)));
    std::vector<logformat::Entry> entries;
    logformat::Entry entry;
    while (reader.Next(entry)) entries.push_back(entry);
    ExpectPackets(entries);
    EXPECT_FALSE(reader.Failed());
    // Asking again after the end gives the same answer.
    EXPECT_FALSE(reader.Next(entry));
}

TEST_F(FileReaderTest, EmptyFileIsACleanEnd) {
    logformat::FileReader reader(Write("empty.dat", {}));
    logformat::Entry entry;
    // No bytes at all is an end between entries, not a torn header.
    EXPECT_FALSE(reader.Next(entry));
    EXPECT_FALSE(reader.Failed());
}

TEST_F(FileReaderTest, MalformedFilesTellEntryOffsetAndFault) {
    for (const BadStream& c : BadStreams("file", true)) {
        // The same name is rewritten for each case. The reader meets the end of the file by
        // itself, so there is no counterpart to Finish.
        logformat::FileReader reader(Write("bad.dat", c.bytes));
        logformat::Entry entry;
        size_t taken = 0;
        while (reader.Next(entry)) ++taken;
        EXPECT_EQ(taken, c.complete) << c.name;
        EXPECT_EQ(reader.Error(), c.error) << c.name;
    }
}

TEST_F(FileReaderTest, FilesThatCannotBeOpenedSaySo) {
    const std::string missing = dir.filePath("missing.dat").toStdString();
    // The constructor opens the file, so the error is there before any call to Next.
    EXPECT_EQ(logformat::FileReader(missing).Error(),
              "cannot open " + missing + ": No such file or directory");
    const std::string folder = dir.path().toStdString();
    // On Linux a directory can be opened for reading, so this error does not come from a plain
    // open.
    EXPECT_EQ(logformat::FileReader(folder).Error(), "cannot open " + folder + ": Is a directory");
}

// What the log window saves, its reader reads back: an entry of more than
// the 256 MiB a stream may hold is read when the file has its bytes (a
// sparse file, so the test writes nothing of the kind).
TEST_F(FileReaderTest, RegularFileEntriesMayExceedTheStreamLimit) {
    // 268435456 + 4096 = 268439552, the length in the last message of this test.
    const uint32_t length = logformat::kMaxPacketLength + 4096;
    const auto header = logformat::EntryHeader(length);
    const std::string path = Write("big.dat", Join({kGood, Bytes(header.begin(), header.end())}));
    // Only the header was written; truncate extends the file to the full 8 + 5 + length bytes, and
    // the added part reads as zeros.
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(kGood.size() + 5 + length)), 0);
    logformat::FileReader reader(path);
    logformat::Entry entry;
    ASSERT_TRUE(reader.Next(entry));
    ASSERT_TRUE(reader.Next(entry)) << reader.Error();
    EXPECT_EQ(entry.bytes.size(), length);
    EXPECT_EQ(entry.offset, kGood.size());
    EXPECT_FALSE(reader.Next(entry));
    EXPECT_FALSE(reader.Failed()) << reader.Error();

    // A reader's user may set a lower limit.
    logformat::FileReader lower(path, 1000);
    // The 3 bytes of the first packet are within the limit of 1000, so the second is the one
    // refused, although the file has all its bytes.
    ASSERT_TRUE(lower.Next(entry));
    EXPECT_FALSE(lower.Next(entry));
    EXPECT_EQ(lower.Error(), "entry 1 at offset 8: length 268439552 exceeds the limit of 1000 bytes");
}

// A pipe has no size to check against: the short read itself tells.
TEST_F(FileReaderTest, StreamThatEndsInsideAPacketIsTorn) {
    const std::string fifo = dir.filePath("pipe").toStdString();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const Bytes bytes = Join({kGood, {0x04, 0, 0, 1, 0x2C}, Seq(12, 0)});
    // Opening a pipe waits for the other end to be opened too, so writer and reader need a thread
    // each; on one thread the open would never return.
    std::thread writer([&] {
        std::ofstream(fifo, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    });
    logformat::FileReader reader(fifo);
    logformat::Entry entry;
    // EXPECT and not ASSERT here: leaving early would destroy a thread that has not been joined,
    // which ends the program.
    EXPECT_TRUE(reader.Next(entry));
    EXPECT_FALSE(reader.Next(entry));
    writer.join();
    // The 12 bytes are those that arrived before the writer closed its end, counted by reading.
    EXPECT_EQ(reader.Error(),
              "entry 1 at offset 8: length 300 runs past the end of the file (12 bytes left)");
}

}  // namespace
