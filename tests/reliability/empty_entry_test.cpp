// A copy that cannot be made leaves an empty entry in the middle of real
// traffic. Through the callback, the real unpackers and the window's own
// buttons: the entry counts, shows blank, is navigated over, evicted,
// trimmed and cleared, and a save writes only the real records and says it
// failed.
#include <QFileInfo>
#include <QTemporaryDir>
#include <climits>
#include <functional>
#include <tuple>

#include "codec/PacketCodec.h"
#include "logformat/DumpFormat.h"
#include "reliability/RealModule.h"

namespace {

using codec::Bytes;

// Delivers a packet whose copy cannot be allocated; the copies before and
// after it come from the store's own allocator.
void DeliverFailingCopy(fake::Comm& comm, const Bytes& packet) {
    TfrmComminfo& form = support::Window<TfrmComminfo>("frmComminfo");
    form.SetRecordAllocator([](size_t) -> void* { return nullptr; });
    comm.Deliver(packet);
    form.SetRecordAllocator(nullptr);
}

Bytes Packet(int32_t functionNo, bool withOther) {
    codec::BizTable body;
    body.fields = {{"client_id", codec::FieldType::Integer}, {"password", codec::FieldType::Text}};
    body.rows = {{"10001", "secret"}, {"10002", "other"}};
    codec::Packet p;
    p.header.functionNo = functionNo;
    p.header.arInfo = "grp#1";
    p.body = codec::EncodeBody(body, codec::BodyFormat::Biz1);
    if (withOther) p.otherBody = codec::EncodeBody(body, codec::BodyFormat::Biz2);
    return codec::EncodePacket(p);
}

const Bytes kA = Packet(100, true);
const Bytes kC = Packet(300, false);
const Bytes kD = Packet(400, true);

// The ways an entry ends up empty: the allocation fails, or the channel
// hands over a length that cannot be allocated.
struct Cause {
    const char* name;
    std::function<void(fake::Comm&)> deliver;
};

class EmptyEntryTest : public RealModuleTest, public ::testing::WithParamInterface<Cause> {
protected:
    // The display of an empty entry: counter as for any record, every value
    // label blank, every grid cell empty, no other body.
    void ExpectBlank(const TfrmComminfo& f, const std::string& counter) {
        EXPECT_EQ(Text(f, "countpos"), counter);
        for (const char* label :
             {"typeedt", "pbsedt", "senderedt", "functionedt", "proedt", "livingedt", "langedt", "lengthedt",
              "retrun_codeedt", "ar_codeedt", "edterrno", "edterrinfo", "edtarnm", "edtarno", "lblsystemno"})
            EXPECT_EQ(Text(f, label), "") << label;
        const platform::StringGrid& grid = support::Grid(f);
        for (int c = 0; c < grid.ColCount(); ++c)
            for (int r = 0; r < grid.RowCount(); ++r) EXPECT_EQ(grid.Cells(c, r), "");
        EXPECT_FALSE(Button(f, "Switchbtn").isEnabled());
    }

    void ExpectShows(const TfrmComminfo& f, int32_t functionNo, const std::string& counter) {
        EXPECT_EQ(Text(f, "countpos"), counter);
        EXPECT_EQ(Text(f, "functionedt"), std::to_string(functionNo));
        EXPECT_EQ(support::Grid(f).Cells(1, 1), "10001");
        EXPECT_EQ(support::Grid(f).Cells(2, 1), "******");
    }
};

TEST_P(EmptyEntryTest, DisplayAndNavigationHandleTheEmptyEntry) {
    TfrmComminfo& f = Bind(3);
    Deliver(kA);
    ASSERT_TRUE(Button(f, "Switchbtn").isEnabled());
    GetParam().deliver(host.comm);
    ASSERT_EQ(f.Records().Count(), 2);
    ASSERT_TRUE(f.Records().IsEmptyEntry(1));
    EXPECT_EQ(f.CurIndex(), 1);
    ExpectBlank(f, "2 / 2");
    Button(f, "Switchbtn").click();  // disabled: nothing happens
    f.SwitchbtnClick();              // even when called directly
    ExpectBlank(f, "2 / 2");

    Deliver(kC);
    ExpectShows(f, 300, "3 / 3");
    Button(f, "headbtn").click();
    ExpectShows(f, 100, "1 / 3");
    Button(f, "downbtn").click();
    ExpectBlank(f, "2 / 3");
    Button(f, "downbtn").click();
    Button(f, "upbtn").click();
    ExpectBlank(f, "2 / 3");
    support::Control<QLineEdit>(f, "moveto").setText("2");
    Button(f, "lastbtn").click();
    Button(f, "mvbtn").click();
    ExpectBlank(f, "2 / 3");

    Deliver(kD);  // evicts A: the empty entry is now the oldest
    ASSERT_EQ(f.Records().Count(), 3);
    EXPECT_TRUE(f.Records().IsEmptyEntry(0));
    Button(f, "headbtn").click();
    ExpectBlank(f, "1 / 3");

    module::SetLogNum(true, 1);  // trims to the empty entry alone
    ASSERT_EQ(f.Records().Count(), 1);
    EXPECT_EQ(f.CurIndex(), 1);
    ExpectBlank(f, "1 / 1");

    Button(f, "clearbtn").click();
    EXPECT_TRUE(f.Records().Empty());
    EXPECT_EQ(Text(f, "countpos"), "0 / 0");
    EXPECT_TRUE(world.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Causes, EmptyEntryTest,
    ::testing::Values(Cause{"AllocationFails", [](fake::Comm& comm) { DeliverFailingCopy(comm, kC); }},
                      Cause{"LengthMinusOne", [](fake::Comm& comm) { comm.Deliver(kC.data(), -1); }},
                      Cause{"LengthMostNegative",
                            [](fake::Comm& comm) { comm.Deliver(kC.data(), INT32_MIN); }}),
    [](const auto& test) { return std::string(test.param.name); });

std::vector<Bytes> ReadDump(const std::string& path) {
    logformat::FileReader reader(path);
    std::vector<Bytes> packets;
    logformat::Entry entry;
    while (reader.Next(entry)) packets.push_back(entry.bytes);
    EXPECT_EQ(reader.Error(), "") << path;
    return packets;
}

// The saves go through the save button, in both of its modes.
TEST_F(EmptyEntryTest, SaveWritesOnlyTheRealRecordsAndReportsTheFailure) {
    const fake::Message failed{"日志保存出现异常，保存失败!", "警告", 0x30};
    const fake::Message saved{"日志保存成功!", "提示", 0x40};
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string all = dir.filePath("all.dat").toStdString();
    host.config.values["LogFile"] = Variant(all);
    TfrmComminfo& f = Bind(10);
    Deliver(kA);
    DeliverFailingCopy(host.comm, kC);
    Deliver(kD);

    Button(f, "savebtn").click();
    EXPECT_EQ(ReadDump(all), (std::vector<Bytes>{kA, kD}));
    ASSERT_EQ(world.messages.size(), 1u);
    EXPECT_EQ(world.messages[0].text, failed.text);
    EXPECT_EQ(world.messages[0].caption, failed.caption);
    EXPECT_EQ(world.messages[0].flags, failed.flags);

    // Without a configured file the record on display goes to the chosen one;
    // an empty entry cannot be written, so no file is made for it.
    f.SetLogFile("");
    ASSERT_EQ(f.LogFile(), "");
    for (const auto& [index, expected, message] :
         {std::tuple{1, std::vector<Bytes>{}, failed}, std::tuple{2, std::vector<Bytes>{kD}, saved}}) {
        world.messages.clear();
        const std::string one = dir.filePath(QString("one%1.dat").arg(index)).toStdString();
        world.saveAnswer = one;
        support::Control<QLineEdit>(f, "moveto").setText(QString::number(index + 1));
        Button(f, "mvbtn").click();
        Button(f, "savebtn").click();
        if (expected.empty())
            EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(one)));
        else
            EXPECT_EQ(ReadDump(one), expected) << "record " << index;
        ASSERT_EQ(world.messages.size(), 1u);
        EXPECT_EQ(world.messages[0].text, message.text) << "record " << index;
    }
}

}  // namespace
