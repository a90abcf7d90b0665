// The reference host's services: INI values, language files and the
// language switch, the registry and the object pool.
#include <gtest/gtest.h>

#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "CollectObject.h"
#include "WindowMessage.h"
#include "X7CommObject.h"
#include "host/services/ConfigService.h"
#include "host/services/HostServices.h"
#include "host/services/IniFile.h"
#include "host/services/LanguageSwitch.h"
#include "host/services/ObjectPoolService.h"
#include "host/services/SysIniConfigService.h"
#include "host/services/Translator.h"

namespace {

using host::IniFile;
using host::LanguageFile;
using host::Translator;

// The root comes from COMMLOG_SOURCE_DIR if set. Otherwise it is found from this source's own path
// by going up three levels: tests/host/host_services_test.cpp gives tests/host, then tests, then
// the root. If the compiler was given a relative path, that fallback depends on the working
// directory.
std::string LanguageDir() {
    const char* root = std::getenv("COMMLOG_SOURCE_DIR");
    const std::filesystem::path source =
        root ? std::filesystem::path(root)
             : std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
    return (source / "host" / "lang").string();
}

// ---- host INI ----

IniFile ParseIni(const std::string& text) {
    // A failed parse is reported through EXPECT_TRUE and yields an empty IniFile, so the caller's
    // checks fail normally instead of dereferencing an empty result.
    std::string error;
    auto ini = IniFile::Parse(text, error);
    EXPECT_TRUE(ini) << error;
    return ini ? *ini : IniFile();
}

TEST(HostIni, ReadsValuesTheWayAProfileFileDoes) {
    // The text mixes both comment signs, LF and CRLF line ends, section and key names in unusual
    // case, and a repeated key.
    const IniFile ini = ParseIni(
        "; comment\n"
        "# another\n"
        "[config]\r\n"
        "  LOGFILE = /tmp/a,b;c.dat  \r\n"
        "logfile=/second/ignored.dat\n"
        "Quoted=\"  with blanks  \"\n"
        "Equals=a=b\n"
        "[SysIniConfig]\n"
        "BannerTitle=\n");
    EXPECT_EQ(ini.Value("Config", "LogFile"), "/tmp/a,b;c.dat");  // first occurrence, trimmed, commas kept
    // Quotes are removed but the blanks inside them stay; that is how a value keeps outer blanks
    // that would otherwise be trimmed.
    EXPECT_EQ(ini.Value("CONFIG", "quoted"), "  with blanks  ");
    // The key ends at the first equals sign, and later ones belong to the value.
    EXPECT_EQ(ini.Value("Config", "equals"), "a=b");
    // A key with nothing after the equals sign is present with an empty value, which differs from
    // the nullopt of an absent key or section.
    EXPECT_EQ(ini.Value("SysIniConfig", "BannerTitle"), "");
    EXPECT_EQ(ini.Value("SysIniConfig", "BannerSubtitle"), std::nullopt);
    EXPECT_EQ(ini.Value("Nowhere", "LogFile"), std::nullopt);
}

TEST(HostIni, MalformedLinesAreErrorsNamingTheLine) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"LogFile=/x\n", "1: key=value before any [Section]"},
        {"[Config]\nno value here\n", "2: expected key=value"},
        {"[Config]\n=value\n", "2: expected key=value"},
        {"[Config\n", "1: a section header must look like [Name]"},
        {"[ ]\n", "1: a section header must look like [Name]"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(IniFile::Parse(c.text, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(HostIni, AMissingFileIsAnErrorNamingIt) {
    std::string error;
    EXPECT_FALSE(IniFile::Load("/nonexistent/commlog-host.ini", error));
    EXPECT_NE(error.find("/nonexistent/commlog-host.ini"), std::string::npos) << error;
}

TEST(HostConfig, AnswersConfigValuesByNameAndNullWhenAbsent) {
    // OnlyHere stands in another section to show that ReadValue looks in [Config] alone and does
    // not fall back to the rest of the file.
    const IniFile ini = ParseIni("[Config]\nLogFile=/var/tmp/comm.dat\n[Other]\nOnlyHere=1\n");
    host::ConfigService config(&ini);
    const Variant logFile = config.ReadValue("LogFile");
    ASSERT_TRUE(logFile.IsText());
    EXPECT_EQ(logFile.AsText(), "/var/tmp/comm.dat");
    EXPECT_EQ(config.ReadValue("logfile").AsText(), "/var/tmp/comm.dat");
    EXPECT_TRUE(config.ReadValue("OnlyHere").IsNull());
    // The service also works without an INI: a null pointer makes the value absent, not an error.
    EXPECT_TRUE(host::ConfigService(nullptr).ReadValue("LogFile").IsNull());
}

TEST(HostSysIniConfig, AnswersTheBannerTextsAsWritten) {
    // The quotes keep the blanks around "Desk 7", which shows that the service does not trim the
    // value again.
    const IniFile ini = ParseIni("[SysIniConfig]\nBannerTitle=\" Desk 7 \"\nBannerSubtitle=欢迎\n");
    host::SysIniConfigService sys(&ini);
    EXPECT_EQ(sys.GetBannerTitle(), " Desk 7 ");
    EXPECT_EQ(sys.GetBannerSubtitle(), "欢迎");
    host::SysIniConfigService none(nullptr);
    // Here an absent text is an empty string, whereas ConfigService answers a null Variant.
    EXPECT_EQ(none.GetBannerTitle(), "");
    EXPECT_EQ(none.GetBannerSubtitle(), "");
}

// ---- language files ----

struct Caption {
    const char* key;
    const char* defaultText;
};

// Every key the log window asks, with the window's default text.
// "HeaderLength" has two defaults and is checked on its own.
const Caption kCaptions[] = {
    {"comminfo", "通信日志"},
    {"record", "记录"},
    {"PacketType", "包类型"},
    {"FunctionNo", "功能号"},
    {"Language", "语言"},
    {"PacketMark", "包标识"},
    {"Priority ", "优先级"},
    {"SenderMark", "发送者标识"},
    {"LivingTime", "生存期"},
    {"BizLength", "业务包长度"},
    {"Return", "返回值"},
    {"First", "头"},
    {"Pre", "上"},
    {"Next", "下"},
    {"Last", "尾"},
    {"AutoRoll", "自动滚动"},
    {"SwitchTo", "跳到"},
    {"save", "保存"},
    {"ClearRecords", "清除记录"},
    {"errno", "错误号"},
    {"ARGroup ", "AR组名"},
    {"ARID", "AR编号"},
    {"errinfo", "错误信息"},
    {"warning", "警告"},
    {"noRitViewLog", "对不起,你无权查看通讯日志。"},
    {"Response", "应答"},
    {"Request", "请求"},
    // The record list.
    {"OpenRecordList", "打开记录列表"},
    {"RecordList", "记录列表"},
    {"ListNo", "序号"},
    {"ListTime", "时间"},
    {"ListDelta", "间隔(毫秒)"},
    {"ListDir", "方向"},
    {"ListFunction", "功能号"},
    {"ListSender", "发送方"},
    {"ListMark", "包标记"},
    {"ListError", "错误号"},
    {"ListLength", "长度"},
    {"ListPair", "配对"},
    {"ListSummary", "摘要"},
    {"ListFilter", "过滤"},
    {"ListFilterHint", "过滤表达式, 回车应用"},
    {"ListFilterProgress", "过滤进度"},
    {"ListKeys", "Ctrl+M 标记, F2 下一个标记, Shift+F2 上一个标记, Ctrl+C 复制, Ctrl+S 保存"},
    {"ListNotDecoded", "未解码"},
    {"ListFilterStatus", "显示 / 总数"},
    {"ListFilterCancel", "按 Esc 取消过滤"},
    {"ListFilterError", "第%1列: %2"},
};
// Taken from the array itself, so the size checks follow when a caption is added. A new key must
// then go into both language files as well.
constexpr size_t kCaptionCount = sizeof kCaptions / sizeof kCaptions[0];

TEST(HostLanguageFiles, ChineseHoldsExactlyTheWindowDefaults) {
    Translator t(LanguageDir());
    std::string error;
    ASSERT_TRUE(t.Load("zh", error)) << error;
    // The fallback "?" matches no caption, so a key missing from the file fails here instead of
    // passing on its default text.
    for (const Caption& c : kCaptions) EXPECT_EQ(t.Translate(c.key, "?"), c.defaultText) << c.key;
    // Either default of the header-length caption stands.
    EXPECT_EQ(t.Translate("HeaderLength", "包头长度"), "包头长度");
    // Each caller gets back the default it passed, which works only because the Chinese file has
    // no entry for this key. An entry would force one text on both places.
    EXPECT_EQ(t.Translate("HeaderLength", "通讯包长度"), "通讯包长度");
    std::string why;
    // All listed keys were found above, so an equal count means that the file has no further keys.
    EXPECT_EQ(LanguageFile::Load(t.PathOf("zh"), why)->Size(), kCaptionCount);
}

TEST(HostLanguageFiles, EnglishTranslatesEveryKeyInPlainAscii) {
    Translator t(LanguageDir());
    std::string error;
    ASSERT_TRUE(t.Load("en", error)) << error;
    std::vector<Caption> keys(std::begin(kCaptions), std::end(kCaptions));
    // English needs an entry for this key, since neither Chinese default would do as a fallback.
    // That makes the English file one entry larger than the Chinese one.
    keys.push_back({"HeaderLength", "包头长度"});
    for (const Caption& c : keys) {
        const std::string text = t.Translate(c.key, c.defaultText);
        // Translate returns the default for a missing key, so a text equal to the default means
        // that the key is untranslated.
        EXPECT_NE(text, c.defaultText) << c.key;
        EXPECT_FALSE(text.empty()) << c.key;
        // Where plain char is signed, bytes from 0x80 up are negative and would pass the
        // comparison; the cast prevents that.
        for (char ch : text) EXPECT_LT(static_cast<unsigned char>(ch), 0x80) << c.key;
    }
    std::string why;
    EXPECT_EQ(LanguageFile::Load(t.PathOf("en"), why)->Size(), keys.size());
    // The trailing blank is part of the key.
    EXPECT_EQ(t.Translate("Priority", "D"), "D");
    EXPECT_EQ(t.Translate("nosuchkey", "默认"), "默认");
}

TEST(HostLanguageFiles, ParseKeepsKeysAndTextsExactly) {
    std::string error;
    // A byte order mark, a comment and a blank line are skipped and the CR of a CRLF is dropped,
    // which leaves three entries.
    auto file = LanguageFile::Parse("\xEF\xBB\xBF# note\n\nPriority =Prio\r\nk=a=b\nempty=\n", error);
    ASSERT_TRUE(file) << error;
    EXPECT_EQ(file->Size(), 3u);
    EXPECT_EQ(*file->Find("Priority "), "Prio");
    // Find returns a null pointer for an unknown key, and "Priority" without its trailing blank is
    // one.
    EXPECT_EQ(file->Find("Priority"), nullptr);
    EXPECT_EQ(*file->Find("k"), "a=b");
    // An empty text is still an entry: the pointer is valid and refers to an empty string.
    EXPECT_EQ(*file->Find("empty"), "");
}

// A repeated key is an error in a language file, while the INI reader above keeps the first value.
// Bytes that are not UTF-8 are reported without a line number.
TEST(HostLanguageFiles, MalformedFilesAreErrorsNamingTheLine) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"a=1\nnoequals\n", "2: expected key=text"},
        {"=text\n", "1: expected key=text"},
        {"a=1\nb=2\na=3\n", "3: key \"a\" given twice"},
        {"a=\xff\xfe\n", "not UTF-8 text"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(LanguageFile::Parse(c.text, error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

TEST(HostTranslator, AFailedLoadKeepsTheCurrentLanguage) {
    Translator t(LanguageDir());
    std::string error;
    ASSERT_TRUE(t.Load("en", error)) << error;
    EXPECT_FALSE(t.Load("xx", error));
    EXPECT_NE(error.find("xx.lang"), std::string::npos) << error;
    // As a path this would lead back to the existing English file, so the refusal shows that the
    // argument is checked as a language code and not simply joined to the directory.
    EXPECT_FALSE(t.Load("../lang/en", error));
    EXPECT_EQ(t.Language(), "en");
    // The old texts must survive as well as the old name, so a failed load may not clear the table
    // first.
    EXPECT_EQ(t.Translate("save", "保存"), "Save");
}

// A window that notes every window message it gets, and what the translator
// answers at that moment.
class MessageRecorder : public QWidget {
public:
    explicit MessageRecorder(ITranslator* translator, QWidget* parent = nullptr)
        : QWidget(parent), translator_(translator) {}
    std::vector<uint32_t> messages;
    std::vector<std::string> saveCaptions;

protected:
    bool event(QEvent* e) override {
        if (e->type() == platform::WindowMessage::kType) {
            // The cast is valid because the event's type was checked just before.
            messages.push_back(static_cast<platform::WindowMessage*>(e)->Msg);
            // The caption is asked for while the message is being handled, so the record shows
            // whether the switch came before the announcement.
            saveCaptions.push_back(translator_->Translate("save", "保存"));
            return true;
        }
        return QWidget::event(e);
    }

private:
    // Not owned; the translator must outlive the window.
    ITranslator* translator_;
};

TEST(HostLanguageSwitch, AnnouncesTheNewLanguageToEveryTopLevelWindow) {
    Translator t(LanguageDir());
    std::string error;
    ASSERT_TRUE(t.Load("zh", error)) << error;
    MessageRecorder shown(&t), hidden(&t);
    // The child has a parent and so is not a top-level window. It is declared after shown and
    // therefore destroyed first, which takes it off its parent's list before the parent deletes
    // its remaining children.
    MessageRecorder child(&t, &shown);
    shown.show();

    ASSERT_TRUE(host::SwitchLanguage(t, "en", error)) << error;
    for (MessageRecorder* w : {&shown, &hidden}) {
        // Comparing the whole vector also proves that the message came exactly once, to the window
        // never shown as well as to the visible one.
        EXPECT_EQ(w->messages, std::vector<uint32_t>{0x0412});
        // Already switched when the window hears of it.
        EXPECT_EQ(w->saveCaptions, std::vector<std::string>{"Save"});
    }
    EXPECT_TRUE(child.messages.empty());

    EXPECT_FALSE(host::SwitchLanguage(t, "xx", error));
    // A failed switch announces nothing: the count is still the 1 from the successful switch.
    EXPECT_EQ(shown.messages.size(), 1u);
    EXPECT_EQ(t.Language(), "en");
}

// ---- registry and pool ----

TEST(HostRegistry, CountsReferencesAndForgetsItsServicesAtTheLast) {
    host::ServiceRegistry registry;
    host::ConfigService config;
    registry.Register(u"Config", &config);
    // A new registry already holds one reference, its creator's. Two AddRef calls make 3, two
    // Release calls bring it back to 1, and the services stay until the next Release.
    EXPECT_EQ(registry.RefCount(), 1);
    registry.AddRef();
    registry.AddRef();
    EXPECT_EQ(registry.RefCount(), 3);
    registry.Release();
    registry.Release();
    EXPECT_EQ(registry.GetService(u"Config"), &config);
    // Service names are case-sensitive, unlike INI sections and keys.
    EXPECT_EQ(registry.GetService(u"config"), nullptr);
    registry.Release();
    EXPECT_EQ(registry.RefCount(), 0);
    // At zero the registry drops its entries but must not delete the services: config lives on the
    // stack here.
    EXPECT_EQ(registry.GetService(u"Config"), nullptr);
    registry.Release();  // one too many: refused, not negative
    EXPECT_EQ(registry.RefCount(), 0);
}

TEST(HostRegistry, NamesTheFiveServicesAsTheirInterfaces) {
    host::HostServices services(nullptr, LanguageDir());
    auto& r = services.registry;
    // Each result is cast to the interface under which a plug-in would use it, then compared with
    // the member's own address, so two services registered under swapped names would show up.
    EXPECT_EQ(static_cast<ITranslator*>(r.GetService(u"Internationalization")), &services.translator);
    EXPECT_EQ(static_cast<IConfig*>(r.GetService(u"Config")), &services.config);
    EXPECT_EQ(static_cast<IObjectPool*>(r.GetService(u"ObjectPool")), &services.pool);
    EXPECT_EQ(static_cast<IX7Comm*>(r.GetService(u"X7Comm")), &services.channel);
    EXPECT_EQ(static_cast<ISysIniConfig*>(r.GetService(u"SysIniConfig")), &services.sysIni);
    // A name that was not registered gives null.
    EXPECT_EQ(r.GetService(u"CollectObject"), nullptr);
}

TEST(HostPool, MakesTheThreeUnpackersAndTakesOnlyItsOwnBack) {
    host::ObjectPoolService pool;
    IPoolObject* header = pool.CreateObject("TX7CommDataUnpacker");
    IPoolObject* biz1 = pool.CreateObject("TBiz1Unpacker");
    IPoolObject* biz2 = pool.CreateObject("TBiz2Unpacker");
    // The cast goes across from the pool's interface to the one the unpacker's user needs, and
    // gives null if the object does not implement both.
    EXPECT_NE(dynamic_cast<IX7CommDataUnpacker*>(header), nullptr);
    EXPECT_NE(dynamic_cast<IBizUnpacker*>(biz1), nullptr);
    EXPECT_NE(dynamic_cast<IBizUnpacker*>(biz2), nullptr);
    // An unknown class name gives null and adds nothing, so the live count is still 3.
    EXPECT_EQ(pool.CreateObject("TBiz3Unpacker"), nullptr);
    EXPECT_EQ(pool.Live(), 3u);

    pool.ReleaseObject(biz1);
    EXPECT_EQ(pool.Live(), 2u);
    // This comes before the next CreateObject on purpose: a new object could get the freed
    // address, and the stale pointer would then name a live object. The pool may only compare the
    // address, since the object behind it is gone.
    pool.ReleaseObject(biz1);  // twice: ignored, no double free
    IPoolObject* stranger = pool.CreateObject("TBiz1Unpacker");
    host::ObjectPoolService other;
    other.ReleaseObject(stranger);  // not the other pool's: left alone
    // Three were made, one released and one added, which gives 3 again; a release through the
    // other pool must not change this count.
    EXPECT_EQ(pool.Live(), 3u);
    // header, biz2 and stranger are freed with the pool.
}

}  // namespace
