// commlog-dump as a function, so tests can run it in-process too.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace dumptool {

constexpr int kExitOk = 0;
constexpr int kExitBadFile = 1;
constexpr int kExitUsage = 2;

// Where the output goes: columns is the width of the terminal list lines
// are cut to, 0 when the output is no terminal.
struct Terminal {
    size_t columns = 0;
};

// args without the program name. Entries go to out, problems to err.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, Terminal terminal = {});

}  // namespace dumptool
