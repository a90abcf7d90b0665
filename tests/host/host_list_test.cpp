// The record list driven through the reference host: opened with Ctrl+L,
// its rows, filter and marks in --state, its controls reached by name, and
// its picture.
#include <QImage>
#include <QJsonArray>

#include "HostRunner.h"
#include "codec/PacketCodec.h"

namespace {

using codec::FieldType;
using host_runner::HostRun;
using Bytes = std::vector<uint8_t>;

Bytes Packet(int32_t function, int32_t mark, bool response, int32_t errorNo = 0) {
    codec::BizTable t;
    t.fields = {{"account", FieldType::Text}, {"password", FieldType::Text}};
    t.rows = {{"1008", "s3cret"}};
    codec::Packet p;
    p.header.functionNo = function;
    p.header.senderMark = 7;
    p.header.packetMark = mark;
    p.header.response = response;
    p.header.errorNo = errorNo;
    if (errorNo != 0) p.header.errorInfo = "no such account";
    p.body = codec::EncodeBody(t, codec::BodyFormat::Biz1);
    return codec::EncodePacket(p);
}

// A request answered later, a request never answered, the answer, and an
// error answer that no request asked for.
const std::vector<Bytes>& Fixture() {
    static const std::vector<Bytes> packets = {Packet(200, 1, false), Packet(401, 2, false),
                                               Packet(200, 1, true), Packet(500, 3, true, 12)};
    return packets;
}

enum Column { kNo, kTime, kDelta, kDir, kFunction, kSender, kMark, kError, kLength, kPair, kSummary };

class HostRecordList : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(host_runner::WriteDump(dir.filePath("in.dat"), Fixture()));
    }
    HostRun Replay(const QStringList& actions, QStringList options = {}) {
        options << "-NetTap"
                << "--lang"
                << "en"
                << "--feed"
                << "replay:" + dir.filePath("in.dat") << "--do"
                << "feed"
                << "--do"
                << "show";
        for (const QString& a : actions) options << "--do" << a;
        return host_runner::Host(dir, options);
    }
    static QJsonObject List(const HostRun& run) { return run.state["list"].toObject(); }
    // The No. of every shown row.
    static QStringList Numbers(const HostRun& run) {
        QStringList numbers;
        for (const QJsonValue& row : List(run)["rows"].toArray()) numbers << row.toArray()[kNo].toString();
        return numbers;
    }
    static QString CellOf(const HostRun& run, int row, Column column) {
        return List(run)["rows"].toArray()[row].toArray()[column].toString();
    }
    static std::vector<int> Selected(const HostRun& run) {
        std::vector<int> numbers;
        for (const QJsonValue& n : List(run)["selected"].toArray()) numbers.push_back(n.toInt());
        return numbers;
    }
    QTemporaryDir dir;
};

TEST_F(HostRecordList, CtrlLShowsEveryRecordWithItsPairAndMaskedSummary) {
    const QString picture = dir.filePath("list.png");
    const HostRun run = Replay({"list"}, {"--screenshot-list", picture});
    ASSERT_EQ(run.exitCode, 0) << run.stdErr.toStdString();
    const QJsonObject list = List(run);
    EXPECT_TRUE(list["visible"].toBool());
    EXPECT_EQ(list["status"].toString(), "4 / 4");
    EXPECT_EQ(list["filter"].toString(), "");
    EXPECT_EQ(Numbers(run), QStringList({"1", "2", "3", "4"}));
    ASSERT_EQ(list["rows"].toArray()[0].toArray().size(), kSummary + 1);
    EXPECT_EQ(CellOf(run, 0, kDir), "Request");
    EXPECT_EQ(CellOf(run, 0, kFunction), "200");
    EXPECT_EQ(CellOf(run, 0, kSender), "7");
    EXPECT_EQ(CellOf(run, 0, kMark), "1");
    EXPECT_TRUE(CellOf(run, 0, kPair).startsWith("→ #3 +")) << CellOf(run, 0, kPair).toStdString();
    EXPECT_EQ(CellOf(run, 1, kPair), "…");
    EXPECT_EQ(CellOf(run, 2, kPair), "← #1");
    EXPECT_EQ(CellOf(run, 3, kPair), "");
    EXPECT_EQ(CellOf(run, 0, kSummary), "account=1008  password=******");
    EXPECT_EQ(CellOf(run, 3, kError), "12");
    EXPECT_EQ(CellOf(run, 3, kSummary), "no such account");
    EXPECT_FALSE(QJsonDocument(list).toJson().contains("s3cret"));
    // The list opens on the record the log window shows.
    EXPECT_EQ(run.Label("countpos"), "1 / 4");
    EXPECT_EQ(Selected(run), std::vector<int>{1});

    const QImage image(picture, "PNG");
    ASSERT_FALSE(image.isNull()) << "no picture of the list";
    EXPECT_GT(image.width(), 200);
}

TEST_F(HostRecordList, FiltersNarrowTheRowsAndABadOneLeavesThemAsTheyWere) {
    const struct {
        QStringList actions;
        QStringList numbers;
        const char* status;
        const char* filter;
    } cases[] = {
        {{"list", "filter:fn == 200"}, {"1", "3"}, "2 / 4", "fn == 200"},
        {{"list", "filter:request and not answered"}, {"2"}, "1 / 4", "request and not answered"},
        {{"list", "filter:fn == 200", "filter:"}, {"1", "2", "3", "4"}, "4 / 4", ""},
        // Enter pressed by hand in the line reached by name.
        {{"list", "text:recordFilter=err != 0", "key:recordFilter=Return"}, {"4"}, "1 / 4", "err != 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.actions.join(' ').toStdString());
        const HostRun run = Replay(c.actions);
        ASSERT_EQ(run.exitCode, 0) << run.stdErr.toStdString();
        EXPECT_EQ(Numbers(run), c.numbers);
        EXPECT_EQ(List(run)["status"].toString(), c.status);
        EXPECT_EQ(List(run)["filter"].toString(), c.filter);
    }

    const HostRun bad = Replay({"list", "filter:fn == 200", "filter:fn =="});
    ASSERT_EQ(bad.exitCode, 0) << bad.stdErr.toStdString();
    EXPECT_EQ(Numbers(bad), QStringList({"1", "3"}));
    const QString status = List(bad)["status"].toString();
    EXPECT_TRUE(status.startsWith("column ")) << status.toStdString();
}

TEST_F(HostRecordList, SelectionMarksAndEscReachTheListByName) {
    // Home selects the first row and the log window shows its record.
    const HostRun home = Replay({"list", "key:recordList=Home"});
    ASSERT_EQ(home.exitCode, 0) << home.stdErr.toStdString();
    EXPECT_EQ(Selected(home), std::vector<int>{1});
    EXPECT_EQ(home.Label("countpos"), "1 / 4");
    EXPECT_EQ(home.Label("functionedt"), "200");

    const HostRun marked = Replay({"list", "key:recordList=Home", "mark", "key:recordList=End", "mark",
                                   "key:recordList=Up", "mark", "mark", "filter:marked"});
    ASSERT_EQ(marked.exitCode, 0) << marked.stdErr.toStdString();
    EXPECT_EQ(Numbers(marked), QStringList({"1", "4"}));

    const HostRun closed = Replay({"list", "key:recordList=Escape"});
    ASSERT_EQ(closed.exitCode, 0) << closed.stdErr.toStdString();
    EXPECT_FALSE(List(closed)["visible"].toBool());
    EXPECT_TRUE(List(closed)["rows"].toArray().isEmpty());
}

TEST_F(HostRecordList, NeverOpenedItIsNotInTheStateAndItsActionsFail) {
    const HostRun plain = Replay({});
    ASSERT_EQ(plain.exitCode, 0) << plain.stdErr.toStdString();
    EXPECT_EQ(List(plain), QJsonObject({{"visible", false},
                                        {"rows", QJsonArray()},
                                        {"filter", ""},
                                        {"status", ""},
                                        {"selected", QJsonArray()}}));
    EXPECT_FALSE(plain.state["geometry"].toObject().contains("recordList"));

    const struct {
        QStringList actions;
        QStringList options;
        const char* error;
    } cases[] = {
        {{"mark"}, {}, "--do mark: the record list is not open (do list first)"},
        {{"filter:fn == 1"}, {}, "--do filter:fn == 1: the record list is not open"},
        {{"click:recordList"}, {}, "the log window has no control named \"recordList\""},
        {{}, {"--screenshot-list", "l.png"}, "no record list to take a picture of"},
        {{"list", "click:recordList"}, {}, "\"recordList\" is no button"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        const HostRun run = Replay(c.actions, c.options);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.stdErr.contains(c.error)) << run.stdErr.toStdString();
    }
}

}  // namespace
