// commlog-dump's filter expressions (-Y, --filter) on the mixed fixture:
// each shorthand option picks what its expression picks, expressions AND
// with each other and with the options, and an entry is decoded only as
// deep as the expression reads.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <sstream>

#include "DumpSamples.h"
#include "logformat/Filter.h"
#include "tools/DumpRecord.h"
#include "tools/DumpTool.h"

namespace {

using Args = std::vector<std::string>;

class DumpFilterTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = samples::WriteFile(dir, "mixed.dat", samples::Dump(samples::MixedPackets()));
    }

    // The entries csv-header prints, or the status when not 0.
    std::string Entries(Args args) {
        args.insert(args.begin(), "--format=csv-header");
        args.push_back(path);
        std::ostringstream out, err;
        const int status = dumptool::Run(args, out, err);
        if (status != 0) return "status " + std::to_string(status) + ": " + err.str();
        std::string entries;
        std::istringstream lines(out.str());
        std::string line;
        std::getline(lines, line);
        while (std::getline(lines, line)) {
            const size_t at = line.find(',', path.size()) + 1;
            entries += line.substr(at, line.find(',', at) - at) + ' ';
        }
        return entries;
    }

    QTemporaryDir dir;
    std::string path;
};

// Entries 0 to 4: login 331100 (error -1), file data 9999, undecodable,
// query 331101, order 1005.
TEST_F(DumpFilterTest, EachShorthandPicksWhatItsExpressionPicks) {
    const struct {
        Args option;
        const char* expression;
    } cases[] = {
        {{"--function", "33110?"}, "fn ~ \"33110?\""},
        {{"--function", "100?;9999"}, "fn ~ \"100?;9999\""},
        {{"--function", "1005", "--function", "9999"}, "fn ~ \"1005,9999\""},
        {{"--field", "fund_account=10003"}, "any.fund_account == \"10003\""},
        {{"--field", "FUND_ACCOUNT=10001"}, "any.fund_account == \"10001\""},
        {{"--field", "password=4"}, "any.password == \"4\""},  // raw: its length
        {{"--field", "Fund_Password=s3cret"}, "any.Fund_Password == \"s3cret\""},
        {{"--field", "QUERYPWD=q1", "--show-secrets"}, "any.QUERYPWD == \"q1\""},
        {{"--grep", "grp#1"}, "\"grp#1\""},
        {{"--grep", "\\x1b[2J"}, "\"\\x1b[2J\""},
        {{"--grep", "s3cret"}, "\"s3cret\""},
        {{"-i", "--grep", "GRP#1"}, "text matches \"(?i)GRP#1\""},
        {{"--errors"}, "ErrorNo or not decoded"},
        {{"--entries", "1-3"}, "entry >= 1 and entry <= 3"},
    };
    for (const auto& c : cases) {
        Args expression = {"-Y", c.expression};
        if (c.option.back() == "--show-secrets") expression.push_back("--show-secrets");
        const std::string picked = Entries(c.option);
        EXPECT_EQ(Entries(expression), picked) << c.expression;
    }
}

TEST_F(DumpFilterTest, ExpressionsAndWithEachOtherAndWithTheOptions) {
    const struct {
        Args args;
        const char* entries;
    } cases[] = {
        {{"-Y", "fn == 331100 or fn == 1005"}, "0 4 "},
        {{"-Y", "response", "--filter", "err == 0"}, "4 "},
        {{"-Y", "response", "--function", "1005,9999"}, "4 "},
        {{"-Y", "not decoded"}, "2 "},
        {{"-Y", "fn in {1000..2000 9999}", "--entries", "-3"}, "1 "},
        {{"-v", "-Y", "fn ~ \"33110?\""}, "1 2 4 "},
        {{"-Y", "body.fund_account == \"10001\" and other.QUERYPWD"}, ""},  // masked: absent
        {{"-Y", "body.fund_account == \"10001\" and other.QUERYPWD", "--show-secrets"}, "0 "},
        {{"-Y", "body.Fund_Password == \"******\""}, ""},
        {{"-Y", "any.amount < 0"}, "0 "},
        {{"-Y", "any.client_name matches \"^\xe5\xbc\xa0\""}, "3 "},
        {{"-Y", "ErrorInfo contains \"hi\""}, "0 "},
        {{"-Y", "length == 3"}, "2 "},
    };
    for (const auto& c : cases) {
        std::string name;
        for (const std::string& a : c.args) name += a + ' ';
        EXPECT_EQ(Entries(c.args), c.entries) << name;
    }
}

// The list's summary shows the first row that meets a body-field
// expression alone, its printed texts searched in that row only; none when
// only rows together meet it, or when the packet is shown for failing.
TEST_F(DumpFilterTest, TheListShowsTheRowAnExpressionMatched) {
    const struct {
        Args args;
        const char* summary;  // of entry 3, the query
    } cases[] = {
        {{"-Y", "any.fund_account == \"10003\""}, "  row 2: fund_account=10003 client_name=ab"},
        {{"-Y", "fn == 331101 and body.note contains \"o\""}, "  row 1: fund_account=10001"},
        {{"-Y", "body.fund_account == \"10001\" and body.client_name == \"ab\""}, "  fund_account=10001"},
        {{"-Y", "fn == 331101"}, "  fund_account=10001"},
        {{"-Y", "body.fund_account contains \"1000\" and \"ab\""}, "  row 2: fund_account=10003"},
        {{"-v", "--field", "fund_account=10003", "-Y", "body.note == \"zz\""}, "  fund_account=10001"},
    };
    for (const auto& c : cases) {
        Args args = {"--format", "list", "--entries", "3"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back(path);
        std::ostringstream out, err;
        ASSERT_EQ(dumptool::Run(args, out, err), 0) << err.str();
        // Entry 3's line (-v shows the others too): the rows column, 2, then
        // the summary.
        const std::string text = out.str();
        const size_t at = text.find("\n       3 ");
        ASSERT_NE(at, std::string::npos) << c.args.back() << text;
        const std::string line = text.substr(at + 1, text.find('\n', at + 1) - at - 1);
        EXPECT_NE(line.find(std::string("      2") + c.summary), std::string::npos) << c.args.back() << line;
    }
}

TEST_F(DumpFilterTest, ABadExpressionShowsWhereAndExitsTwo) {
    std::ostringstream out, err;
    EXPECT_EQ(dumptool::Run({"--count", "-Y", "response", "-Y", "fn == ", path}, out, err), 2);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(),
              "commlog-dump: bad filter: expected a value after '==' at column 7\n"
              "fn == \n"
              "      ^\n");
}

// The caret stands under the column on a terminal: a wide character takes
// two blanks, a combining mark none, though each counts as one column.
TEST_F(DumpFilterTest, TheCaretStandsUnderTheFaultAfterWideCharacters) {
    const struct {
        const char* expression;
        const char* lines;
    } cases[] = {
        {"\"\xe5\xbc\xa0\xe4\xb8\x89\" and fn ==",
         "at column 15\n\"\xe5\xbc\xa0\xe4\xb8\x89\" and fn ==\n                ^\n"},
        {"\"e\xcc\x81\" =", "at column 6\n\"e\xcc\x81\" =\n    ^\n"},
        {"\"\xc3\xa9\" =", "at column 5\n\"\xc3\xa9\" =\n    ^\n"},
    };
    for (const auto& c : cases) {
        std::ostringstream out, err;
        EXPECT_EQ(dumptool::Run({"-Y", c.expression, path}, out, err), 2);
        const std::string text = err.str();
        EXPECT_EQ(text.substr(text.find(" at column ") + 1), c.lines) << c.expression;
    }
}

// The decoding an expression causes: a header test reads no body, a body
// test both, and the entry the output gets is the deeper one.
TEST(DumpRecordTest, DecodesOnlyWhatTheExpressionReads) {
    const samples::Bytes packet = samples::LoginPacket();
    logformat::Entry entry;
    entry.bytes = packet;
    dumptool::EntryDecoder decoder(false);
    const auto test = [&](const char* text) {
        dumptool::DecodedEntry decoded = decoder.Decode(entry, dumptool::Depth::None);
        const logformat::FilterParse parse = logformat::ParseFilter(text);
        EXPECT_TRUE(parse.filter) << parse.error.Text();
        const dumptool::DumpRecord record(decoded, decoder);
        EXPECT_TRUE(parse.filter && parse.filter->Matches(record)) << text;
        return decoded;
    };
    EXPECT_FALSE(test("entry == 0 and length > 100").header.has_value());
    const dumptool::DecodedEntry header = test("fn == 331100 and response");
    EXPECT_TRUE(header.header.has_value());
    EXPECT_FALSE(header.body.has_value()) << "a header test decoded the body";
    const dumptool::DecodedEntry body = test("body.amount == -7");
    EXPECT_TRUE(body.body.has_value() && body.otherBody.has_value());
    EXPECT_TRUE(body.decoded);
}

}  // namespace
