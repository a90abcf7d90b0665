// The process's command line, read anew at every call. The window and the
// module read it through OutsideWorld, whose real one calls this.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Index 0 is the program itself.
std::vector<std::string> CommandLineArguments();

}  // namespace platform
