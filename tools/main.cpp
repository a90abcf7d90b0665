// commlog-dump: prints dump files decoded (docs/dump-format.md).
#include <iostream>

#include "tools/DumpTool.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    return dumptool::Run(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
