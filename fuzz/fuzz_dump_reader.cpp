// Reads arbitrary bytes as a dump twice, with the file reader (through a
// temporary file) and with the framer fed in chunks of varying size, and
// checks that both see the same entries and the same fault.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "TempFile.h"
#include "logformat/DumpFormat.h"

namespace {

std::string Framed(const uint8_t* data, size_t size, uint32_t seed, std::vector<logformat::Entry>& out) {
    logformat::Framer framer;
    uint32_t state = seed * 2654435761u + 1;
    for (size_t at = 0; at < size;) {
        state = state * 1103515245u + 12345u;
        const size_t n = std::min<size_t>(1 + (state >> 16) % 97, size - at);
        framer.Feed(data + at, n);
        at += n;
        while (auto entry = framer.Next()) out.push_back(std::move(*entry));
    }
    FUZZ_REQUIRE(framer.Finish() == !framer.Failed());
    FUZZ_REQUIRE(!framer.HasPartial());
    std::string error = framer.Error();
    // The framer says "stream" where the file reader says "file".
    const std::string word = "end of the stream";
    if (const size_t at = error.find(word); at != std::string::npos)
        error.replace(at, word.size(), "end of the file");
    return error;
}

// The framer refuses a length over the limit of streams at once; a regular
// file's reader reads any length it has the bytes for, so for an input this
// small it says that the length runs past the end: the same entry, offset
// and length either way.
bool SameFault(const std::string& framed, const std::string& read) {
    if (framed == read) return true;
    const size_t over = framed.find(" exceeds the limit of ");
    const size_t past = read.find(" runs past the end of the file (");
    return over != std::string::npos && over == past && framed.compare(0, over, read, 0, past) == 0;
}

std::string Read(const std::string& path, std::vector<logformat::Entry>& out) {
    logformat::FileReader reader(path);
    logformat::Entry entry;
    while (reader.Next(entry)) out.push_back(entry);
    FUZZ_REQUIRE(!reader.Next(entry));
    return reader.Error();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint32_t seed = data[0];  // the first byte picks the chunk sizes
    ++data;
    --size;

    static TempFile file("fuzz_dump_reader");
    std::ofstream(file.path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    std::vector<logformat::Entry> framed, read;
    const std::string framedError = Framed(data, size, seed, framed);
    const std::string readError = Read(file.path, read);

    FUZZ_REQUIRE(SameFault(framedError, readError));
    FUZZ_REQUIRE(framed.size() == read.size());
    // The entries are the input's prefix, encoded again byte for byte.
    std::vector<uint8_t> again;
    for (size_t i = 0; i < read.size(); ++i) {
        FUZZ_REQUIRE(read[i].index == i && framed[i].index == i);
        FUZZ_REQUIRE(read[i].offset == again.size() && framed[i].offset == again.size());
        FUZZ_REQUIRE(read[i].bytes == framed[i].bytes);
        logformat::AppendEntry(again, read[i].bytes.data(), static_cast<uint32_t>(read[i].bytes.size()));
    }
    FUZZ_REQUIRE(again.size() <= size && std::equal(again.begin(), again.end(), data));
    FUZZ_REQUIRE(readError.empty() == (again.size() == size));
    return 0;
}
