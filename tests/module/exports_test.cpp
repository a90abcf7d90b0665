// Loads the built plug-in exactly as a host does: dlopen and the four exports.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QWidget>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "CommLog.h"
#include "support/FakeHost.h"
#include "support/ScriptableUnpackers.h"

namespace {

// The result has a slash even without the variable, "./libcominfo.so", so dlopen opens that very
// file and does not search the library path.
std::string PluginPath() {
    const char* bin = std::getenv("COMMLOG_BIN_DIR");
    return std::string(bin ? bin : ".") + "/libcominfo.so";
}

// The kernel separates the arguments in this file with NUL bytes, so each read yields one whole
// argument. The exports read the real command line, not a fake one, so how the test program was
// started decides which branch the tests below take.
bool ProcessHasSwitch() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string arg;
    while (std::getline(in, arg, '\0'))
        if (arg == "-NetTap") return true;
    return false;
}

struct Plugin {
    // RTLD_NOW resolves every function at load, so a missing one gives a null handle here and not
    // a crash at a later call. Pointers from Get hold only while this object lives.
    explicit Plugin(const std::string& path) : handle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {}
    ~Plugin() {
        if (handle) dlclose(handle);
    }
    template <class Fn>
    Fn Get(const char* name) const {
        return reinterpret_cast<Fn>(dlsym(handle, name));
    }
    void* handle;
};

TEST(Exports, OnlyTheFourFunctionsAreVisible) {
    const std::string command = "nm -D --defined-only '" + PluginPath() + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    ASSERT_TRUE(pipe);
    std::set<std::string> symbols;
    char line[1024];
    while (fgets(line, sizeof line, pipe.get())) {
        char type = 0;
        char name[900] = {};
        if (sscanf(line, "%*s %c %899s", &type, name) != 2) continue;
        // A lower-case type is a local symbol, which the sanitizer build may leave in the
        // dynamic table and no one can bind to; "u" is a unique global.
        if (std::isupper(static_cast<unsigned char>(type)) || type == 'u') symbols.insert(name);
    }
    EXPECT_EQ(symbols, (std::set<std::string>{"Init", "Uninit", "ShowCommForm", "SetLogNum"}));
}

TEST(Exports, HostDrivesTheModuleThroughTheExportsAlone) {
    // Declared first so that it is destroyed last: the library stays loaded until the owner widget
    // and the fake host are gone.
    Plugin plugin(PluginPath());
    ASSERT_NE(plugin.handle, nullptr) << dlerror();
    auto init = plugin.Get<InitFn>("Init");
    auto uninit = plugin.Get<UninitFn>("Uninit");
    auto show = plugin.Get<ShowCommFormFn>("ShowCommForm");
    auto setLogNum = plugin.Get<SetLogNumFn>("SetLogNum");
    ASSERT_TRUE(init && uninit && show && setLogNum);

    fake::Host host;
    fake::Script script;
    host.pool.factory = [&](std::string_view name) { return script.Make(name); };
    fake::ScriptedPacket scripted;
    scripted.functionNo = 42;
    const std::vector<uint8_t> packet = script.AddPacket(scripted);

    if (!ProcessHasSwitch()) {
        // Without the switch on the real command line the log stays locked.
        EXPECT_EQ(init(nullptr, &host), 0);
        EXPECT_EQ(host.comm.callback, nullptr);
        return;
    }
    QWidget owner;
    ASSERT_NE(init(&owner, &host), 0);
    ASSERT_NE(host.comm.callback, nullptr);
    // Capture on with a limit of 2, so the third packet below goes past the limit.
    setLogNum(1, 2);
    for (int i = 0; i < 3; ++i) host.comm.Deliver(packet);
    ASSERT_NE(show(), 0);
    QWidget* window = owner.findChild<QWidget*>("frmComminfo");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // Read by object name and Qt property, so the test needs no class from inside the plug-in.
    auto* functionLabel = window->findChild<QWidget*>("functionedt");
    ASSERT_NE(functionLabel, nullptr);
    EXPECT_EQ(functionLabel->property("text").toString().toStdString(), "42");
    uninit();
    EXPECT_EQ(host.comm.callback, nullptr);
    EXPECT_EQ(host.pool.live, 0);
    EXPECT_EQ(owner.findChild<QWidget*>("frmComminfo"), nullptr);
}

// Once the window is gone and the plug-in unloaded, nothing of it is left
// where Qt would call it: assistive technology still finds the host's widgets.
TEST(Exports, UnloadedPluginLeavesNothingBehindInQt) {
    if (!ProcessHasSwitch()) GTEST_SKIP() << "the log stays locked without the switch";
    {
        Plugin plugin(PluginPath());
        ASSERT_NE(plugin.handle, nullptr) << dlerror();
        fake::Host host;
        QWidget owner;
        ASSERT_NE(plugin.Get<InitFn>("Init")(&owner, &host), 0);
        ASSERT_NE(plugin.Get<ShowCommFormFn>("ShowCommForm")(), 0);
        plugin.Get<UninitFn>("Uninit")();
    }
    // RTLD_NOLOAD loads nothing and gives a handle only if the library is still in the process.
    // Without this check the query below could pass merely because the code was never unloaded.
    ASSERT_EQ(dlopen(PluginPath().c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr) << "the plug-in stayed loaded";
    // The query runs through the accessibility factories installed in Qt, so one left by the
    // plug-in would be called at an address no longer mapped.
    QLabel hostLabel("host");
    EXPECT_NE(QAccessible::queryAccessibleInterface(&hostLabel), nullptr);
}

}  // namespace
