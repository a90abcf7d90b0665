// The heap in use right now, for tests and benchmarks that look for growth.
// Header only, so benchmarks can use it without the test support library.
#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime; g++ ships no header for it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace support {

// Bytes the heap has handed out and not taken back, block headers included.
// Under AddressSanitizer its own count, which counts the bytes asked for
// only and leaves blocks waiting in quarantine out.
inline size_t LiveHeapBytes() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

}  // namespace support
