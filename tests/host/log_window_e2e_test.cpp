// The log window driven end to end through the reference host: what a
// replayed packet of each kind looks like, navigation and copying, and a
// save read back with commlog-dump.
#include <QJsonArray>

#include "HostRunner.h"
#include "codec/PacketCodec.h"

namespace {

using codec::FieldType;
using host_runner::HostRun;
using Bytes = std::vector<uint8_t>;

// Two of the four fields hold passwords, named in different ways and with texts of different
// length, for the masking checks.
Bytes LoginRequest() {
    codec::BizTable t;
    t.fields = {{"account", FieldType::Text},
                {"password", FieldType::Text},
                {"Fund_Password", FieldType::Text},
                {"op_station", FieldType::Text}};
    t.rows = {{"1008", "s3cret", "t0psecret", "MAC:01"}};
    codec::Packet p;
    p.header.functionNo = 200;
    // The window shows this in two parts, "trade" as the name and "3" as the number.
    p.header.arInfo = "trade#3";
    // 200 is above 127, so a priority taken as a signed byte on the way would show as -56.
    p.header.priority = 200;
    p.body = codec::EncodeBody(t, codec::BodyFormat::Biz1);
    return codec::EncodePacket(p);
}

// Values follow from the row index, so that a cell can be computed: the last of 250 rows has i =
// 249, which gives the code 601249 and the amount 24900.
Bytes QueryAnswer(int rows) {
    codec::BizTable t;
    t.fields = {
        {"stock_code", FieldType::Text}, {"amount", FieldType::Integer}, {"error_info", FieldType::Text}};
    for (int i = 0; i < rows; ++i)
        t.rows.push_back({"60" + std::to_string(1000 + i), std::to_string(i * 100), ""});
    codec::Packet p;
    p.header.functionNo = 401;
    p.header.response = true;
    p.body = codec::EncodeBody(t, codec::BodyFormat::Biz2);
    return codec::EncodePacket(p);
}

Bytes FileData(size_t size) {
    codec::Packet p;
    p.header.functionNo = codec::kFileDataFunction;
    // Plain bytes and no encoded table, so the grid has no fields to show from it.
    p.body.assign(size, 0x5A);
    return codec::EncodePacket(p);
}

// The two bodies use different formats and share no field name, so a cell tells which body is on
// show.
Bytes WithOtherBody() {
    codec::BizTable main;
    main.fields = {{"order_no", FieldType::Integer}};
    main.rows = {{"77"}};
    codec::BizTable other;
    other.fields = {{"note", FieldType::Text}, {"blob", FieldType::Raw}};
    // Twelve unprintable bytes: the grid is expected to show their number, not the bytes.
    other.rows = {{"pushed", std::string(12, '\x01')}};
    codec::Packet p;
    p.header.functionNo = 620;
    p.body = codec::EncodeBody(main, codec::BodyFormat::Biz1);
    p.otherBody = codec::EncodeBody(other, codec::BodyFormat::Biz2);
    return codec::EncodePacket(p);
}

// Function number and seq both follow from i, so a test can tell from the labels which record is
// shown. The two rows differ in their note and give the copy test more than one line.
Bytes Numbered(int i) {
    codec::BizTable t;
    t.fields = {{"seq", FieldType::Integer}, {"tmp_password", FieldType::Text}, {"note", FieldType::Text}};
    t.rows = {{std::to_string(i), "pw" + std::to_string(i), "a"}, {std::to_string(i), "pw", "b"}};
    codec::Packet p;
    p.header.functionNo = 3000 + i;
    p.body = codec::EncodeBody(t, codec::BodyFormat::Biz1);
    return codec::EncodePacket(p);
}

class LogWindowEndToEnd : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // The replay of packets, fed and shown, then the extra actions.
    HostRun Replay(const std::vector<Bytes>& packets, QStringList actions = {}, QStringList options = {}) {
        // A further replay in the same test overwrites this file. It stays after the run, so a
        // save can be compared with it.
        const QString file = dir.filePath("in.dat");
        EXPECT_TRUE(host_runner::WriteDump(file, packets));
        // The actions run in the order given: the packets are fed and the window shown before a
        // test's own clicks are added.
        QStringList args = {"-NetTap", "--feed", "replay:" + file, "--do", "feed", "--do", "show"};
        for (const QString& a : actions) args << "--do" << a;
        return host_runner::Host(dir, options + args);
    }
    QTemporaryDir dir;
};

TEST_F(LogWindowEndToEnd, LoginRequestShowsItsPasswordsMasked) {
    const HostRun run = Replay({LoginRequest()});
    ASSERT_EQ(run.exitCode, 0) << run.stdErr.toStdString();
    EXPECT_EQ(run.Label("countpos"), "1 / 1");
    EXPECT_EQ(run.Label("functionedt"), "200");
    EXPECT_EQ(run.Label("typeedt"), "请求");
    EXPECT_EQ(run.Label("proedt"), "200");
    EXPECT_EQ(run.Label("edtarnm"), "trade");
    EXPECT_EQ(run.Label("edtarno"), "3");
    // Cell takes the column first. Row 0 holds the captions and column 0 the row number, so the
    // first field of the first row is at (1, 1).
    EXPECT_EQ(run.Cell(0, 0), "No.");
    EXPECT_EQ(run.Cell(1, 1), "1008");
    // Six stars for both "s3cret" with 6 characters and "t0psecret" with 9: the mask does not give
    // the length away.
    EXPECT_EQ(run.Cell(2, 1), "******");
    EXPECT_EQ(run.Cell(3, 1), "******");
    EXPECT_EQ(run.Cell(4, 1), "MAC:01");
    // The packet has no other body, so there is nothing to switch to.
    EXPECT_FALSE(run.state["switchEnabled"].toBool());
}

TEST_F(LogWindowEndToEnd, QueryAnswerShowsEveryRow) {
    const HostRun run = Replay({QueryAnswer(250)});
    ASSERT_EQ(run.exitCode, 0) << run.stdErr.toStdString();
    EXPECT_EQ(run.Label("typeedt"), "应答");
    // Three fields and the number column make 4 columns; 250 rows and the caption row make 251.
    EXPECT_EQ(run.Grid("cols"), 4);
    EXPECT_EQ(run.Grid("rows"), 251);
    EXPECT_EQ(run.Cell(0, 250), "250");
    EXPECT_EQ(run.Cell(1, 250), "601249");
    EXPECT_EQ(run.Cell(2, 250), "24900");
}

TEST_F(LogWindowEndToEnd, FileDataShowsItsSize) {
    const HostRun run = Replay({FileData(4096)});
    ASSERT_EQ(run.exitCode, 0) << run.stdErr.toStdString();
    EXPECT_EQ(run.Grid("cols"), 2);
    EXPECT_EQ(run.Grid("rows"), 2);
    EXPECT_EQ(run.Cell(0, 0), "FileSize");
    // The size stands in decimal in place of the 4096 bytes themselves.
    EXPECT_EQ(run.Cell(0, 1), "4096");
}

TEST_F(LogWindowEndToEnd, SwitchShowsTheOtherBody) {
    const HostRun main = Replay({WithOtherBody()});
    ASSERT_EQ(main.exitCode, 0) << main.stdErr.toStdString();
    EXPECT_TRUE(main.state["switchEnabled"].toBool());
    EXPECT_EQ(main.Cell(1, 0), "order_no");

    // The state is read from a finished run, so the view after the click takes a run of its own.
    const HostRun other = Replay({WithOtherBody()}, {"click:Switchbtn"});
    ASSERT_EQ(other.exitCode, 0) << other.stdErr.toStdString();
    // Once the other body is shown the button is disabled.
    EXPECT_FALSE(other.state["switchEnabled"].toBool());
    EXPECT_EQ(other.Cell(1, 0), "note");
    EXPECT_EQ(other.Cell(1, 1), "pushed");
    EXPECT_EQ(other.Cell(2, 1), "12");
    // Switching changes the grid only; the header labels still belong to the same packet.
    EXPECT_EQ(other.Label("functionedt"), "620");
}

TEST_F(LogWindowEndToEnd, NavigatesJumpsAndCopies) {
    std::vector<Bytes> ten;
    for (int i = 1; i <= 10; ++i) ten.push_back(Numbered(i));
    // From record 1 down to 2 and 3, then up again to 2.
    const HostRun run = Replay(ten, {"click:headbtn", "click:downbtn", "click:downbtn", "click:upbtn"});
    ASSERT_EQ(run.exitCode, 0) << run.stdErr.toStdString();
    EXPECT_EQ(run.Label("countpos"), "2 / 10");
    EXPECT_EQ(run.Label("functionedt"), "3002");

    // Jumps to record 3, then selects grid rows 1 to 2, which are both of its data rows.
    const HostRun jumped = Replay(ten, {"text:moveto=3", "click:mvbtn", "select:1-2", "copy"});
    ASSERT_EQ(jumped.exitCode, 0) << jumped.stdErr.toStdString();
    EXPECT_EQ(jumped.Label("countpos"), "3 / 10");
    EXPECT_EQ(jumped.Label("functionedt"), "3003");
    EXPECT_EQ(jumped.state["moveto"].toString(), "3");
    // Each cell is followed by a comma, the last one too, and each row ends in CRLF. The first row
    // reads number 1, seq 3, the mask and note a: the clipboard gets the mask, not the password.
    EXPECT_EQ(jumped.state["clipboard"].toString(), "1,3,******,a,\r\n2,3,******,b,\r\n");

    const HostRun cleared = Replay(ten, {"click:clearbtn"});
    ASSERT_EQ(cleared.exitCode, 0) << cleared.stdErr.toStdString();
    EXPECT_EQ(cleared.Label("countpos"), "0 / 0");
    // The cell is empty as well, so clearing removes the shown record and not only the count.
    EXPECT_EQ(cleared.Cell(1, 1), "");
}

TEST_F(LogWindowEndToEnd, ConfiguredSaveWritesTheReplayBackAndTheReaderMasksIt) {
    const std::vector<Bytes> packets = {LoginRequest(), QueryAnswer(3), FileData(10), WithOtherBody()};
    const QString out = dir.filePath("logs/saved.dat");
    QFile ini(dir.filePath("host.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(("[Config]\nLogFile=" + out + "\n").toUtf8());
    // QFile buffers its writes; closing it puts the text on disk before the host reads it.
    ini.close();
    const HostRun run =
        Replay(packets, {"click:savebtn"}, {"--config", dir.filePath("host.ini"), "--capacity", "4"});
    ASSERT_EQ(run.exitCode, 0) << run.stdErr.toStdString();
    const QJsonArray messages = run.state["messages"].toArray();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].toObject()["text"].toString(), "日志保存成功!");
    // Equal byte for byte: the save writes the packets as they were replayed, and masking happens
    // only where they are displayed.
    EXPECT_EQ(host_runner::ReadAll(out), host_runner::ReadAll(dir.filePath("in.dat")));

    const HostRun read = host_runner::Run(dir, "commlog-dump", {"--format", "json", out});
    ASSERT_EQ(read.exitCode, 0) << read.stdErr.toStdString();
    // One line of JSON for each of the four packets.
    EXPECT_EQ(read.stdOut.count('\n'), 4);
    // The mask must be there, so the password fields are printed masked and not merely left out.
    EXPECT_TRUE(read.stdOut.contains("\"******\""));
    EXPECT_FALSE(read.stdOut.contains("s3cret"));
    EXPECT_FALSE(read.stdOut.contains("t0psecret"));
}

}  // namespace
