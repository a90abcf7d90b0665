// commlog-dump as a function, so tests can run it in-process too.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace dumptool {

constexpr int kExitOk = 0;
constexpr int kExitBadFile = 1;
constexpr int kExitUsage = 2;

// args without the program name. Entries go to out, problems to err.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace dumptool
