// A scratch file for targets that must hand the code under test a path.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "FuzzCheck.h"

struct TempFile {
    explicit TempFile(const char* stem) {
        std::string name = std::string("/tmp/") + stem + ".XXXXXX";
        const int fd = mkstemp(name.data());
        FUZZ_REQUIRE(fd >= 0);
        close(fd);
        path = name;
    }
    ~TempFile() { unlink(path.c_str()); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    std::string path;
};
