/*
 * Takes the module through Init, use and Uninit inside the test process and checks what each call
 * leaves behind in the window and in the fake host. Init needs the switch among the arguments;
 * once it succeeds, module::frmComminfo points to the one window, which holds the records, the
 * capture setting and the unpackers. SetLogNum, ShowCommForm and the packet callback all work on
 * that window and have no effect on a later one when there is none yet. Uninit, or freeing the
 * owner, ends the window and gives the callback and unpackers back. Arguments and host values must
 * be set before the call meant to read them.
 */
#include <unistd.h>

#include <QTemporaryDir>

#include "ModuleFixture.h"
#include "platform/Text.h"

namespace {

struct SwitchCase {
    std::vector<std::string> args;
    bool unlocked;
};

class SwitchTest : public ModuleTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SwitchTest, OnlyTheWholeArgumentInAnyCaseUnlocks) {
    SetArgs(GetParam().args);
    EXPECT_EQ(module::HasCmdSwitch("-NetTap", world), GetParam().unlocked);
    EXPECT_EQ(module::Init(nullptr, &host, world), GetParam().unlocked);
    EXPECT_EQ(module::frmComminfo != nullptr, GetParam().unlocked);
}

// One character more on either side, even a space, keeps the log locked. The first argument counts
// like the others, so "-NetTap" alone unlocks, and an empty list is simply a refusal.
INSTANTIATE_TEST_SUITE_P(
    Arguments, SwitchTest,
    ::testing::Values(SwitchCase{{"host", "-NetTap"}, true}, SwitchCase{{"host", "-NETTAP"}, true},
                      SwitchCase{{"host", "-nettap"}, true}, SwitchCase{{"host", "x-NetTap"}, false},
                      SwitchCase{{"host", "-NetTapx"}, false}, SwitchCase{{"host", " -NetTap"}, false},
                      SwitchCase{{"host"}, false}, SwitchCase{{}, false}, SwitchCase{{"-NetTap"}, true}));

// The same world answers differently once its arguments change, so no earlier answer may be kept.
TEST_F(ModuleTest, CommandLineIsReadAnewAtEveryCall) {
    SetArgs({"host"});
    EXPECT_FALSE(module::HasCmdSwitch("-NetTap", world));
    SetArgs({"host", "-NetTap"});
    EXPECT_TRUE(module::HasCmdSwitch("-NetTap", world));
}

TEST_F(ModuleTest, InitWithoutSwitchSetsOnlyTheTranslator) {
    SetArgs({"host"});
    // Uninit leaves the translator set, so a pointer from an earlier test may still be here;
    // clearing it proves that this Init sets it.
    module::GTranslator = nullptr;
    EXPECT_FALSE(module::Init(nullptr, &host, world));
    EXPECT_EQ(module::GTranslator, &host.translator);
    EXPECT_EQ(host.asked, std::vector<std::u16string>{u"Internationalization"});
    // No reference taken from the host may remain after the refusal.
    EXPECT_EQ(host.refs, 0);
    EXPECT_TRUE(host.pool.created.empty());

    // Filled in after Init, so the two texts must be looked up when the refusal is shown.
    host.translator.translations = {{"warning", "Warning"}, {"noRitViewLog", "No right"}};
    EXPECT_FALSE(module::ShowCommForm(world));
    ASSERT_EQ(world.messages.size(), 1u);
    EXPECT_EQ(world.messages[0].caption, "Warning");
    EXPECT_EQ(world.messages[0].text, "No right");
    EXPECT_EQ(world.messages[0].flags, platform::kIconWarning);
}

// With no translation service there is nothing to look the texts up in, so the built-in Chinese
// ones appear.
TEST_F(ModuleTest, RefusalWithoutTranslatorShowsTheDefaults) {
    SetArgs({"host"});
    host.Without(u"Internationalization");
    EXPECT_FALSE(module::Init(nullptr, &host, world));
    EXPECT_FALSE(module::ShowCommForm(world));
    ASSERT_EQ(world.messages.size(), 1u);
    EXPECT_EQ(world.messages[0].caption, "警告");
    EXPECT_EQ(world.messages[0].text, "对不起,你无权查看通讯日志。");
}

// Unlike a refusal for want of the switch, this one must come before the translator is touched.
TEST_F(ModuleTest, InitWithNullHostIsRefusedAndChangesNothing) {
    module::GTranslator = &host.translator;
    EXPECT_FALSE(module::Init(nullptr, nullptr, world));
    EXPECT_EQ(module::frmComminfo, nullptr);
    EXPECT_EQ(module::GTranslator, &host.translator);
}

TEST_F(ModuleTest, InitBindsEveryServiceInOrder) {
    host.config.values["LogFile"] = Variant("");
    host.sysIni.title = "Desk";
    host.sysIni.subtitle = "  welcome  ";
    ASSERT_TRUE(module::Init(nullptr, &host, world));
    // The order is part of the check: the translator comes first, as it is also wanted when the
    // log stays locked.
    EXPECT_EQ(host.asked, (std::vector<std::u16string>{u"Internationalization", u"Config", u"ObjectPool",
                                                       u"X7Comm", u"SysIniConfig"}));
    EXPECT_EQ(host.refs, 0);
    EXPECT_EQ(host.config.namesAsked, std::vector<std::string>{"LogFile"});
    EXPECT_EQ(host.pool.created,
              (std::vector<std::string>{"TX7CommDataUnpacker", "TBiz1Unpacker", "TBiz2Unpacker"}));
    EXPECT_EQ(host.comm.callback, &module::OnCommData);
    TfrmComminfo& form = Form();
    EXPECT_EQ(form.Translator(), &host.translator);
    EXPECT_NE(form.PacketUnpacker(), nullptr);
    EXPECT_NE(form.Biz2Unpacker(), nullptr);
    EXPECT_TRUE(Get<QCheckBox>("atutoroll").isChecked());
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.MaxRecords(), 10);
    EXPECT_EQ(Text("RzLabel6"), "Desk");
    // The spaces survive: blanks matter only in deciding whether a banner text is empty.
    EXPECT_EQ(Text("RzLabel7"), "  welcome  ");

    // Capture stays off until SetLogNum switches it on.
    const uint8_t packet[] = {1, 2, 3};
    host.comm.Deliver(packet, 3);
    EXPECT_EQ(form.Records().Count(), 0);
    // One call sets both the capture switch and the limit, which drops from 10 to 5.
    module::SetLogNum(true, 5);
    host.comm.Deliver(packet, 3);
    EXPECT_EQ(form.Records().Count(), 1);
    EXPECT_EQ(form.MaxRecords(), 5);
}

TEST_F(ModuleTest, BlankBannerKeepsTheDesignCaption) {
    // Only blanks and a tab, so it counts as no title and the form's own caption stays.
    host.sysIni.title = " \t ";
    ASSERT_TRUE(module::Init(nullptr, &host, world));
    EXPECT_EQ(Text("RzLabel6"), "VeltraneV2.0");
    EXPECT_EQ(Text("RzLabel7"), "welcome to quenmar");
}

TEST_F(ModuleTest, MissingServicesOnlySkipWhatNeedsThem) {
    for (const std::u16string name : {u"Config", u"ObjectPool", u"X7Comm", u"SysIniConfig"}) {
        SCOPED_TRACE(platform::FromQ(QString::fromStdU16String(name)));
        // A fresh host for each round, so that calls and objects from one round cannot satisfy the
        // checks of the next.
        fake::Host partial;
        partial.pool.factory = [this](std::string_view n) { return script.Make(n); };
        partial.config.values["LogFile"] = Variant("/tmp");
        partial.sysIni.title = "Desk";
        partial.Without(name);
        ASSERT_TRUE(module::Init(nullptr, &partial, world));
        TfrmComminfo& form = Form();
        // Each comparison works both ways: in the Config round the path must be empty, and in the
        // other three it must be set.
        EXPECT_EQ(form.LogFile().empty(), name == u"Config");
        EXPECT_EQ(form.PacketUnpacker() == nullptr, name == u"ObjectPool");
        EXPECT_EQ(partial.comm.callback == nullptr, name == u"X7Comm");
        EXPECT_EQ(Text("RzLabel6") == "Desk", name != u"SysIniConfig");
        // Must run before the round ends, as the window still holds unpackers and a callback
        // registration of a host that is about to be destroyed.
        module::Uninit();
        EXPECT_EQ(partial.pool.live, 0);
    }
}

TEST_F(ModuleTest, SecondInitKeepsTheWindowAndRecordsAndRebinds) {
    ASSERT_TRUE(module::Init(nullptr, &host, world));
    const TfrmComminfo* first = &Form();
    module::SetLogNum(true, 10);
    const uint8_t packet[] = {7};
    host.comm.Deliver(packet, 1);
    ASSERT_TRUE(module::Init(nullptr, &host, world));
    EXPECT_EQ(&Form(), first);
    EXPECT_EQ(Form().Records().Count(), 1);
    EXPECT_EQ(host.comm.calls, 2);
    // Each Init makes three unpackers: two calls make 6, the first 3 are released and 3 stay live.
    // The callback is registered once per Init, hence the 2 calls above.
    EXPECT_EQ(host.pool.created.size(), 6u);
    EXPECT_EQ(host.pool.released.size(), 3u);
    EXPECT_EQ(host.pool.live, 3);
}

TEST_F(ModuleTest, UninitUnregistersReleasesAndFrees) {
    ASSERT_TRUE(module::Init(nullptr, &host, world));
    // Noted before Uninit, since the window that hands them out is gone afterwards. Only the
    // addresses are compared, and they must be released in the order they were created.
    const std::vector<const IPoolObject*> made = {Form().PacketUnpacker(), Form().Biz1Unpacker(),
                                                  Form().Biz2Unpacker()};
    module::Uninit();
    EXPECT_EQ(host.comm.callback, nullptr);
    EXPECT_EQ(std::vector<const IPoolObject*>(host.pool.released.begin(), host.pool.released.end()), made);
    EXPECT_EQ(module::frmComminfo, nullptr);
    EXPECT_EQ(module::GTranslator, &host.translator);
    module::Uninit();  // a second one does nothing
    // One call registered the callback and one removed it; the second Uninit adds none.
    EXPECT_EQ(host.comm.calls, 2);
}

// Records, limit, capture setting and check box belong to the window, so a new window starts from
// the defaults and not from the 3 set before.
TEST_F(ModuleTest, InitAfterUninitStartsAfresh) {
    ASSERT_TRUE(module::Init(nullptr, &host, world));
    module::SetLogNum(true, 3);
    const uint8_t packet[] = {7};
    host.comm.Deliver(packet, 1);
    module::Uninit();
    ASSERT_TRUE(module::Init(nullptr, &host, world));
    EXPECT_EQ(Form().Records().Count(), 0);
    EXPECT_EQ(Form().MaxRecords(), 10);
    EXPECT_FALSE(Form().LogEnabled());
    EXPECT_TRUE(Get<QCheckBox>("atutoroll").isChecked());
}

TEST_F(ModuleTest, ExportsWithoutWindowDoNothing) {
    // The switch is present here, so the call fails without a message; the refusal box is only for
    // a missing switch.
    EXPECT_FALSE(module::ShowCommForm(world));
    EXPECT_TRUE(world.messages.empty());
    // A setting made before there is a window is lost, not kept for the next Init.
    module::SetLogNum(true, 3);
    ASSERT_TRUE(module::Init(nullptr, &host, world));
    EXPECT_FALSE(Form().LogEnabled());
    EXPECT_EQ(Form().MaxRecords(), 10);
}

TEST_F(ModuleTest, ShowCommFormShowsTheWindow) {
    ASSERT_TRUE(module::Init(nullptr, &host, world));
    EXPECT_TRUE(module::ShowCommForm(world));
    EXPECT_TRUE(Form().isVisible());
    EXPECT_EQ(Form().windowTitle().toStdString(), "通信日志");
}

TEST_F(ModuleTest, CallbackIgnoresNullAndEmptyPackets) {
    ASSERT_TRUE(module::Init(nullptr, &host, world));
    module::SetLogNum(true, 10);
    const uint8_t packet[] = {1};
    // A null pointer or a zero length leaves no trace, not even in the counter. A negative length
    // is another matter: it still takes up a place in the list.
    module::OnCommData(nullptr, 5, 0);
    module::OnCommData(packet, 0, 0);
    EXPECT_EQ(Form().Records().Count(), 0);
    EXPECT_EQ(Text("countpos"), "0 / 0");
    module::OnCommData(packet, -4, 0);  // cannot be copied: an empty entry
    EXPECT_EQ(Form().Records().Count(), 1);
    EXPECT_TRUE(Form().Records().IsEmptyEntry(0));
}

TEST_F(ModuleTest, WindowFreedWithItsOwnerIsNotUsedAgain) {
    auto* owner = new QWidget;
    ASSERT_TRUE(module::Init(owner, &host, world));
    delete owner;
    // The pointer clears itself when the window dies, which lets the late packet and the Uninit
    // below find no window.
    EXPECT_EQ(module::frmComminfo, nullptr);
    // The window let go of the host's objects as it went.
    EXPECT_EQ(host.comm.callback, nullptr);
    EXPECT_EQ(host.pool.live, 0);
    const uint8_t packet[] = {1};
    module::OnCommData(packet, 1, 0);
    module::Uninit();
}

// SetLogFile with real directories.
class LogFileTest : public ModuleTest {
protected:
    void SetUp() override {
        // The base comes first: it provides the unpacker factory and the switch, without which
        // Init would refuse.
        ModuleTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(module::Init(nullptr, &host, world));
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    }
    void TearDown() override {
        // Steps back out before the temporary directory is removed, and so that later tests do not
        // start from a working directory that no longer exists.
        ASSERT_EQ(chdir(cwd), 0);
        ModuleTest::TearDown();
    }
    std::string Path(const std::string& rest) { return dir.path().toStdString() + "/" + rest; }
    // A refused path reads back as empty and does not leave the previously accepted one in force.
    std::string Accepted(const std::string& path) {
        Form().SetLogFile(path);
        return Form().LogFile();
    }
    static void Touch(const std::string& path) {
        FILE* f = fopen(path.c_str(), "w");
        ASSERT_TRUE(f);
        fclose(f);
    }
    QTemporaryDir dir;
    char cwd[4096] = {};
};

TEST_F(LogFileTest, PathsAcceptedAndRefused) {
    EXPECT_EQ(Accepted(""), "");
    ASSERT_EQ(chdir(dir.path().toUtf8().constData()), 0);
    // A bare file name is accepted only if the file exists, so "missing.dat" is refused while
    // "here.dat" passes once it has been created.
    EXPECT_EQ(Accepted("missing.dat"), "");
    Touch(Path("here.dat"));
    EXPECT_EQ(Accepted("here.dat"), "here.dat");
    // Missing folders are created on acceptance, here three levels deep; the log file itself need
    // not exist.
    EXPECT_EQ(Accepted(Path("a/b/c/log.dat")), Path("a/b/c/log.dat"));
    EXPECT_TRUE(QDir(QString::fromStdString(Path("a/b/c"))).exists());
    Touch(Path("plain"));
    // "plain" is a file, so no folder can be made beneath it.
    EXPECT_EQ(Accepted(Path("plain/sub/log.dat")), "");
    EXPECT_EQ(Accepted(Path("a")), Path("a"));  // a directory: accepted, saves fail later
}

TEST_F(LogFileTest, InitHandsTheConfiguredPathOver) {
    host.config.values["LogFile"] = Variant(Path("logs/comm.dat"));
    // SetUp has already called Init without a path, so this also shows that a repeated Init reads
    // the setting again for the window it keeps.
    ASSERT_TRUE(module::Init(nullptr, &host, world));
    EXPECT_EQ(Form().LogFile(), Path("logs/comm.dat"));
    host.config.values.clear();  // null value: empty path, dialog mode
    ASSERT_TRUE(module::Init(nullptr, &host, world));
    EXPECT_EQ(Form().LogFile(), "");
}

}  // namespace
