// The module's capture and display path on any bytes (see ModulePath.h for
// how the input becomes packets and clicks): no crash, no bad read, and the
// window shows what the codec says each packet holds.
#include <QApplication>
#include <cstdio>

#include "FuzzCheck.h"
#include "ModulePath.h"

namespace {

// Never freed: Qt's own statics may be gone by the time an exit handler runs.
QApplication* app = nullptr;
module_path::Driver* driver = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    app = new QApplication(*argc, *argv);
    driver = new module_path::Driver();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string failure = driver->Run(data, size);
    if (!failure.empty()) std::fprintf(stderr, "module path: %s\n", failure.c_str());
    FUZZ_REQUIRE(failure.empty());
    return 0;
}
