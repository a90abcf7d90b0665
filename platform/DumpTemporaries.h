// The temporary files a save makes beside its target. Their names have one
// short length whatever the target is called, so a target of any name the
// file system allows can be saved. A save holds its temporary file locked
// (exclusive flock) from before it has a name until it is gone, so one that
// is not locked was left by a save that died.
#pragma once

#include <string>

namespace platform {

// ".commlog-save-" and 10 random lower-case letters and digits.
std::string NewTemporaryName();

// Locks the temporary file open as fd, just made as name in the folder open
// as dirFd. False when a removal of leftovers took the name first: then the
// name is to be given up and another one made.
bool LockNewTemporary(int dirFd, int fd, const std::string& name);

// Removes from the folder open as dirFd what saves that died left: regular
// files (never a link, never followed) of exactly this naming, owned by
// this user and locked by no one. What cannot be removed stays; this never
// fails a save.
void RemoveLeftoverTemporaries(int dirFd);

}  // namespace platform
