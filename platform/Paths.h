// File-system questions in the module's terms, on POSIX paths.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The directory of the running executable, ending in "/".
std::string ExecutableDirectory();
// A regular file (or anything but a directory) of that name exists.
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
// Creates the directory and every missing one above it; true when it exists after.
bool ForceDirectories(const std::string& path);
// The text before the last "/"; "/" for a file in the root; empty for a bare name.
std::string DirectoryPart(const std::string& path);
// The text after the last "/"; all of it for a bare name.
std::string_view NamePart(std::string_view path);

}  // namespace platform
