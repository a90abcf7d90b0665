// commlog-dump: prints dump files decoded (docs/dump-format.md).
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "tools/DumpTool.h"

namespace {

// The width list lines are cut to: COLUMNS or the terminal's, when the
// output is a terminal.
dumptool::Terminal OutputTerminal() {
    dumptool::Terminal terminal;
    if (!isatty(STDOUT_FILENO)) return terminal;
    terminal.columns = 80;
    if (const char* columns = std::getenv("COLUMNS")) {
        char* end = nullptr;
        const long n = std::strtol(columns, &end, 10);
        if (end != columns && *end == '\0' && n > 0) {
            terminal.columns = static_cast<size_t>(n);
            return terminal;
        }
    }
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) terminal.columns = size.ws_col;
    return terminal;
}

}  // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    return dumptool::Run(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr,
                         OutputTerminal());
}
