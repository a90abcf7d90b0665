// The process's command line, read anew at every call.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// Index 0 is the program itself.
std::vector<std::string> CommandLineArguments();

// Replaces the real arguments, for tests; nullopt goes back to the real ones.
void SetCommandLineForTest(std::optional<std::vector<std::string>> arguments);

}  // namespace platform
