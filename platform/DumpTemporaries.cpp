#include "platform/DumpTemporaries.h"

#include <random>
#include <string_view>

namespace platform {

namespace {

constexpr std::string_view kPrefix = ".commlog-save-";
constexpr size_t kRandomLength = 10;
constexpr std::string_view kDigits = "abcdefghijklmnopqrstuvwxyz0123456789";

}  // namespace

std::string NewTemporaryName() {
    static std::mt19937 engine{std::random_device{}()};
    std::uniform_int_distribution<size_t> pick(0, kDigits.size() - 1);
    std::string name(kPrefix);
    for (size_t i = 0; i < kRandomLength; ++i) name += kDigits[pick(engine)];
    return name;
}

}  // namespace platform
