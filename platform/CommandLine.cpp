#include "platform/CommandLine.h"

#include <fstream>
#include <iterator>

namespace platform {

namespace {
std::optional<std::vector<std::string>>& Override() {
    static std::optional<std::vector<std::string>> value;
    return value;
}
}  // namespace

std::vector<std::string> CommandLineArguments() {
    if (Override()) return *Override();
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\0', start);
        if (end == std::string::npos) end = all.size();
        args.emplace_back(all, start, end - start);
        start = end + 1;
    }
    return args;
}

void SetCommandLineForTest(std::optional<std::vector<std::string>> arguments) {
    Override() = std::move(arguments);
}

}  // namespace platform
