// The temporary files a save makes beside its target. Their names have one
// short length whatever the target is called, so a target of any name the
// file system allows can be saved.
#pragma once

#include <string>

namespace platform {

// ".commlog-save-" and 10 random lower-case letters and digits.
std::string NewTemporaryName();

}  // namespace platform
