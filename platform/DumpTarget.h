// The file side of a dump save: the target checked and locked, a temporary
// file beside it, and the replacement of the target by that file.
#pragma once

#include <memory>
#include <string>

#include "platform/DumpFile.h"

namespace platform {

// A sink writing into a temporary file in the target's directory; Commit
// renames it over the target. Throws DumpFileError as DumpStream's
// constructor describes.
std::unique_ptr<DumpSink> OpenDumpTarget(const std::string& path);

}  // namespace platform
