// No byte of a password reaches the output without --show-secrets: not in
// the cells, not in the hex of a packet that decodes, not in the bytes of
// one that does not. The fixture is the sample dump with the body of its
// first login request broken; its second login request, with the same
// passwords, decodes.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "DumpSamples.h"
#include "tools/DumpTool.h"
#include "tools/TextEscapes.h"

namespace {

samples::Bytes ReadSample() {
    const char* source = std::getenv("COMMLOG_SOURCE_DIR");
    if (!source) return {};
    std::ifstream in(std::string(source) + "/examples/sample.dat", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The hex dump lines of the text format, their hex and their text columns
// each run together, so a value cut by a line's end is found too.
struct HexDumpColumns {
    std::string hex;
    std::string text;
};
HexDumpColumns ColumnsOf(const std::string& out) {
    HexDumpColumns columns;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (line.size() < 66 || line.compare(0, 4, "    ") != 0 || line[12] != ' ' || line[64] != '|')
            continue;
        for (char c : line.substr(14, 49))
            if (c != ' ') columns.hex += c;
        columns.text += line.substr(65, line.size() - 66);
    }
    return columns;
}

class DumpSecretsTest : public ::testing::Test {
protected:
    void SetUp() override {
        samples::Bytes dump = ReadSample();
        ASSERT_GT(dump.size(), 5u) << "no examples/sample.dat under COMMLOG_SOURCE_DIR";
        const size_t length =
            (size_t{dump[1]} << 24) | (size_t{dump[2]} << 16) | (size_t{dump[3]} << 8) | dump[4];
        const auto packet = codec::DecodePacket(dump.data() + 5, length);
        ASSERT_TRUE(packet && packet->header.functionNo == 200 && !packet->header.response)
            << "entry 0 of the sample is no longer a login request";
        const auto body = codec::DecodeBody(packet->body, static_cast<size_t>(packet->bodyLength));
        ASSERT_TRUE(body);
        for (size_t f = 0; f < body->fields.size(); ++f)
            if (body->fields[f].name == "password" || body->fields[f].name == "fund_password")
                secrets.push_back(body->rows[0][f]);
        ASSERT_EQ(secrets.size(), 2u);
        // Its first byte chooses the body's format; 0 is no format's.
        dump[static_cast<size_t>(packet->body - dump.data())] = 0x00;
        path = samples::WriteFile(dir, "broken.dat", dump);
    }

    std::string Run(std::vector<std::string> args) {
        args.push_back(path);
        std::ostringstream out, err;
        EXPECT_EQ(dumptool::Run(args, out, err), 0) << err.str();
        return out.str();
    }

    // Whether any secret shows in out, as text or as hex, contiguous or in
    // a hex dump's columns.
    std::string Leak(const std::string& out) {
        const HexDumpColumns columns = ColumnsOf(out);
        for (const std::string& secret : secrets) {
            const std::string hex =
                dumptool::HexString(reinterpret_cast<const uint8_t*>(secret.data()), secret.size());
            for (const std::string* where : {&out, &columns.text})
                if (where->find(secret) != std::string::npos) return secret;
            for (const std::string* where : {&out, &columns.hex})
                if (where->find(hex) != std::string::npos) return hex;
        }
        return {};
    }

    QTemporaryDir dir;
    std::string path;
    std::vector<std::string> secrets;
};

TEST_F(DumpSecretsTest, NoFormatShowsAPasswordWithoutShowSecrets) {
    for (const char* format : {"text", "list", "csv", "csv-header", "json"})
        for (const bool hex : {false, true}) {
            std::vector<std::string> args = {"--format", format};
            if (hex) args.push_back("--hex");
            const std::string out = Run(args);
            EXPECT_EQ(Leak(out), "") << format << (hex ? " --hex" : "");
            if (std::string(format) != "list") {
                EXPECT_NE(out.find("bytes left out: a packet that does not decode may hold passwords"),
                          std::string::npos)
                    << format;
            }
            args.push_back("--show-secrets");
            EXPECT_NE(Leak(Run(args)), "") << format << ": the search finds the passwords when shown";
        }
}

// Around the masked values the bytes are those of the packet.
TEST_F(DumpSecretsTest, HexMasksEachByteOfAMaskedValue) {
    const std::string text = Run({"--hex", "--entries", "2"});
    const HexDumpColumns columns = ColumnsOf(text);
    EXPECT_NE(columns.hex.find("**"), std::string::npos) << text;
    EXPECT_NE(columns.text.find("******"), std::string::npos) << text;
    const std::string shown = Run({"--hex", "--entries", "2", "--show-secrets"});
    const HexDumpColumns clear = ColumnsOf(shown);
    ASSERT_EQ(columns.hex.size(), clear.hex.size());
    size_t starred = 0;
    for (size_t i = 0; i < clear.hex.size(); ++i)
        if (columns.hex[i] == '*')
            ++starred;
        else
            EXPECT_EQ(columns.hex[i], clear.hex[i]) << "hex digit " << i;
    EXPECT_EQ(starred, 2 * (secrets[0].size() + secrets[1].size()));

    const std::string json = Run({"--format", "json", "--hex", "--entries", "2"});
    EXPECT_NE(json.find(std::string(2 * secrets[0].size(), '*')), std::string::npos) << json;
}

// A section that is not the other body is decoded by no one, so its bytes
// are hidden whole: a second (54, 82) and one of another tag, both holding
// the login body.
TEST_F(DumpSecretsTest, HexHidesSectionsThatNoOneDecodes) {
    codec::Packet p;
    p.header.functionNo = 200;
    p.body = codec::EncodeBody(samples::QueryTable(), codec::BodyFormat::Biz1);
    codec::BizTable login = samples::LoginTable();
    const std::string secret = login.rows[0][1];
    const codec::Bytes body = codec::EncodeBody(login, codec::BodyFormat::Biz1);
    codec::Packet hidden = p;
    hidden.extraSections = {{7, 7, body}};
    codec::Bytes twice = codec::EncodePacket(p);
    // The encoder refuses a second (54, 82): an empty one first, then one
    // with data, which a reader takes as the other body, then another.
    for (const codec::Bytes& data : {codec::Bytes{}, body, body}) {
        const uint8_t tag[8] = {
            0, 54, 0, 82, 0, 0, static_cast<uint8_t>(data.size() >> 8), static_cast<uint8_t>(data.size())};
        twice.insert(twice.end(), tag, tag + 8);
        twice.insert(twice.end(), data.begin(), data.end());
    }
    const size_t total = twice.size();
    for (size_t i = 0; i < 4; ++i) twice[8 + i] = static_cast<uint8_t>(total >> (24 - 8 * i));
    twice[45] = 3;  // the section count
    path = samples::WriteFile(dir, "sections.dat", samples::Dump({codec::EncodePacket(hidden), twice}));
    secrets = {secret};
    for (const char* format : {"text", "csv", "csv-header", "json"}) {
        const std::string out = Run({"--format", format, "--hex"});
        EXPECT_EQ(out.find("not decoded"), std::string::npos) << out;
        EXPECT_EQ(Leak(out), "") << format;
        EXPECT_NE(Leak(Run({"--format", format, "--hex", "--show-secrets"})), "") << format;
    }
}

}  // namespace
