// Replays kept inputs of the module-path fuzz target through the same
// driver: the committed seeds and every input that once broke the path
// (regressions/module_path/), each with the window's display checked
// against the codec after every step.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/ModulePath.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> KeptInputs() {
    const char* source = std::getenv("COMMLOG_SOURCE_DIR");
    const fs::path root = source ? source : ".";
    std::vector<fs::path> files;
    for (const fs::path& dir :
         {root / "fuzz/corpus/fuzz_module_path", root / "tests/reliability/regressions/module_path"}) {
        if (!fs::is_directory(dir)) continue;
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(ModulePathReplay, EveryKeptInputShowsWhatTheCodecSays) {
    const std::vector<fs::path> files = KeptInputs();
    ASSERT_FALSE(files.empty()) << "no seeds found; is COMMLOG_SOURCE_DIR set?";
    module_path::Driver driver;
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        EXPECT_EQ(driver.Run(bytes.data(), bytes.size()), "") << file.filename().string();
    }
    EXPECT_GT(driver.Delivered(), files.size());
}

}  // namespace
