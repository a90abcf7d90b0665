// A host that loads the built plug-in and calls Init, ShowCommForm and
// Uninit sees nothing on stderr, on the offscreen platform and on a real X
// server through xcb. Each run is a child process of this test, whose whole
// stderr is read; the xcb one runs on an Xvfb of its own, and is skipped,
// saying why, where Xvfb cannot start.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <QWidget>
#include <string>

#include "CommLog.h"
#include "support/FakeHost.h"
#include "support/ScriptableUnpackers.h"
#include "support/Xvfb.h"

namespace {

constexpr const char* kChildVariable = "COMMLOG_QUIET_START_CHILD";

// The child's part: the exports as a host calls them, a record shown.
void InitShowUninit() {
    const char* bin = std::getenv("COMMLOG_BIN_DIR");
    const std::string path = std::string(bin ? bin : ".") + "/libcominfo.so";
    void* plugin = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(plugin, nullptr) << dlerror();
    auto init = reinterpret_cast<InitFn>(dlsym(plugin, "Init"));
    auto show = reinterpret_cast<ShowCommFormFn>(dlsym(plugin, "ShowCommForm"));
    auto setLogNum = reinterpret_cast<SetLogNumFn>(dlsym(plugin, "SetLogNum"));
    auto uninit = reinterpret_cast<UninitFn>(dlsym(plugin, "Uninit"));
    ASSERT_TRUE(init && show && setLogNum && uninit);
    {
        fake::Host host;
        fake::Script script;
        host.pool.factory = [&](std::string_view name) { return script.Make(name); };
        fake::ScriptedPacket scripted;
        scripted.functionNo = 403;
        const std::vector<uint8_t> packet = script.AddPacket(scripted);
        QWidget owner;
        ASSERT_NE(init(&owner, &host), 0);
        setLogNum(1, 10);
        ASSERT_TRUE(host.comm.Deliver(packet));
        ASSERT_NE(show(), 0) << "the child runs with the switch";
        auto* window = owner.findChild<QWidget*>("frmComminfo");
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, 5000)) << "the log window was not exposed in 5 s";
        QTest::qWait(200);  // what the showing posted runs too
        uninit();
    }
    dlclose(plugin);
}

// Runs this test again as a child with env; fails with what it printed.
void ExpectAQuietChild(QProcessEnvironment env) {
    env.insert(kChildVariable, "1");
    env.insert("QT_FORCE_STDERR_LOGGING", "1");
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QString("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name()), "-NetTap"});
    const bool finished = child.waitForFinished(60000);
    if (!finished) support::Stop(child);
    const std::string out = child.readAllStandardOutput().toStdString();
    const std::string err = child.readAllStandardError().toStdString();
    ASSERT_TRUE(finished) << "the child did not end within 60 s\n" << out << err;
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << out << err;
    EXPECT_EQ(child.exitCode(), 0) << out;
    EXPECT_EQ(err, "") << "printed on stderr by Init, ShowCommForm and Uninit";
}

TEST(QuietStart, NothingOnStderrOffscreen) {
    if (qEnvironmentVariableIsSet(kChildVariable)) return InitShowUninit();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    ExpectAQuietChild(env);
}

TEST(QuietStart, NothingOnStderrOnXcb) {
    if (qEnvironmentVariableIsSet(kChildVariable)) return InitShowUninit();
    support::Xvfb server;
    if (const QString why = server.Start(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
    ExpectAQuietChild(server.XcbEnvironment());
}

}  // namespace
