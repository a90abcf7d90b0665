// commlog-dump run in-process on a small fixture dump: filters, the list,
// the statistics, the count and the two CSV forms.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <sstream>

#include "DumpSamples.h"
#include "tools/DumpTool.h"

namespace {

// Each test runs dumptool::Run in-process with string streams in place of standard output and
// error, and compares what it writes with exact expected text. The fixture first writes the five
// mixed packets to a temporary file. Its Run helper adds that file to the arguments and returns
// the status and both streams as a Result, which Lines splits where a test compares line by line.
// The Entries helper goes through csv-header output to reduce a run to the entry indexes it
// printed, so the filter cases rest on that format's layout. Offsets, lengths and masked values in
// the expectations all follow from the sample packets, and changing a sample changes many of them.
struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// getline drops each newline, and a final one adds no empty element: "a\nb\n" and "a\nb" both give
// two lines. Comparisons through this helper therefore don't show whether the output ended with a
// newline; those on the whole string do.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// GoogleTest builds a new fixture object for each test, so a test may add files to dir or point
// path elsewhere without affecting the others.
class DumpOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = samples::WriteFile(dir, "mixed.dat", samples::Dump(samples::MixedPackets()));
    }

    // The fixture's file goes last, after whatever files the caller named, which fixes the order
    // of the output when there are several. The arguments are taken by value, so the tables of
    // cases stay unchanged. With the default terminal the list's lines are not cut.
    Result Run(std::vector<std::string> args, dumptool::Terminal terminal = {}) {
        args.push_back(path);
        std::ostringstream out, err;
        Result r;
        r.status = dumptool::Run(args, out, err, terminal);
        r.out = out.str();
        r.err = err.str();
        return r;
    }

    // The entry indexes that csv-header prints.
    std::vector<int> Entries(std::vector<std::string> args) {
        args.insert(args.begin(), "--format=csv-header");
        const Result r = Run(args);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and can't be used in a
        // function that returns one.
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<int> entries;
        const auto lines = Lines(r.out);
        // Starts at 1 to skip the line of column names. One line per entry holds even for the
        // login packet, whose ErrorInfo contains a newline, because that is printed as \x0a.
        for (size_t i = 1; i < lines.size(); ++i) {
            // Each line starts with the path, so the search begins just past it and a comma inside
            // the path is not taken for the separator. In "<path>,3,332,124" it finds the comma
            // before 3, and stoi then stops at the next comma and gives 3.
            const size_t comma = lines[i].find(',', path.size());
            entries.push_back(std::stoi(lines[i].substr(comma + 1)));
        }
        return entries;
    }

    // Deletes the directory and the files in it when the fixture is destroyed.
    QTemporaryDir dir;
    // Run and Entries read this at the time of the call, so a test that assigns it redirects both
    // to another dump.
    std::string path;
};

TEST_F(DumpOutputTest, FiltersPickTheEntriesThatPassEveryOne) {
    using Args = std::vector<std::string>;
    // Inversion applies to the filters taken together, not to each one. With --entries 1-3 and
    // --errors only entry 2 passes, so --invert gives 0, 1, 3 and 4; inverting each filter
    // separately would leave just 4. With no filter everything passes, so -v alone prints nothing.
    const struct {
        Args args;
        std::vector<int> entries;
    } cases[] = {
        {{}, {0, 1, 2, 3, 4}},
        {{"--function", "331100"}, {0}},
        {{"--function", "33110?"}, {0, 3}},
        {{"--function", "100?; 9999"}, {1, 4}},
        {{"--function", "100,10?"}, {}},  // lengths differ: no match
        {{"--field", "fund_account=10001"}, {0, 3}},
        {{"--field", "FUND_ACCOUNT=10003"}, {3, 4}},  // a later row counts too
        {{"--field", "fund_account=1000"}, {}},       // exact values only
        {{"--field", "Fund_Password=s3cret"}, {}},    // masked: never matches
        {{"--field", "Fund_Password=s3cret", "--show-secrets"}, {0}},
        {{"--field", "QUERYPWD=q1", "--show-secrets"}, {0}},  // the other body
        {{"--field", "fund_account=10001", "--field", "client_name=\xe5\xbc\xa0\xe4\xb8\x89"}, {3}},
        {{"--field", "password=4"}, {0}},  // a raw field: its length, never masked
        {{"--grep", "\xe5\xbc\xa0"}, {3}},
        {{"--grep", "grp#1"}, {0}},     // a header value
        {{"--grep", "s3cret"}, {}},     // masked as printed
        {{"--grep", "\\x1b[2J"}, {3}},  // as printed: escaped
        {{"--entries", "1-3"}, {1, 2, 3}},
        {{"--entries", "3"}, {3}},
        {{"--entries", "3-"}, {3, 4}},
        {{"--entries", "-1"}, {0, 1}},
        {{"--errors"}, {0, 2}},
        {{"--errors", "--function", "33110?"}, {0}},
        {{"--entries", "1-", "--field", "fund_account=10003", "--function", "1005"}, {4}},
        // Repeated lists join; repeated texts must all occur, anywhere.
        {{"--function", "331100", "--function=1005"}, {0, 4}},
        {{"--grep", "10001", "--grep", "visible"}, {0}},
        {{"--grep", "10001", "--grep", "nowhere"}, {}},
        {{"--grep", "GRP#12"}, {}},
        {{"-i", "--grep", "GRP#12"}, {0}},
        {{"--ignore-case", "--grep", "Visible", "--grep", "SAY \"HI"}, {0}},
        // The packets that fail the whole filter, undecoded ones included.
        {{"-v", "--function", "33110?"}, {1, 2, 4}},
        {{"--invert", "--entries", "1-3", "--errors"}, {0, 1, 3, 4}},
        {{"-v"}, {}},
    };
    for (const auto& c : cases) {
        // The joined arguments label a failure, since the expected indexes alone would not tell
        // which case it was.
        std::string name;
        for (const std::string& a : c.args) name += a + ' ';
        EXPECT_EQ(Entries(c.args), c.entries) << name;
    }
}

TEST_F(DumpOutputTest, CountPrintsTheNumberOfPassingPacketsOnly) {
    // The whole output is compared, so a heading or a file name next to the number would fail
    // here; with a single file neither is printed.
    EXPECT_EQ(Run({"--count"}).out, "5\n");
    EXPECT_EQ(Run({"--count", "--function", "33110?"}).out, "2\n");
    // Entry 0 counts for its ErrorNo of -1 and entry 2 because it does not decode.
    EXPECT_EQ(Run({"--count", "--errors"}).out, "2\n");
    EXPECT_EQ(Run({"--count", "--grep", "nowhere"}).out, "0\n");
    // As grep -c: a line per file, then the total.
    const std::string other = samples::WriteFile(dir, "other.dat", samples::Dump({samples::OrderPacket()}));
    // The other file's line comes first because Run puts path after the given arguments.
    EXPECT_EQ(Run({"-c", "--function", "1005", other}).out, other + ":1\n" + path + ":1\ntotal:2\n");
}

TEST_F(DumpOutputTest, MalformedFiltersAreUsageErrorsNamingTheOption) {
    using Args = std::vector<std::string>;
    const struct {
        Args args;
        std::string message;
    } cases[] = {
        {{"--field", "fund_account"}, "--field: expected NAME=VALUE, not 'fund_account'"},
        {{"--field", "=1"}, "--field: expected NAME=VALUE, not '=1'"},
        {{"--entries", "5-2"}, "--entries: expected A-B, A, A- or -B with A <= B, not '5-2'"},
        {{"--entries", "x"}, "--entries: expected A-B, A, A- or -B with A <= B, not 'x'"},
        {{"--entries", "-"}, "--entries: expected A-B, A, A- or -B with A <= B, not '-'"},
        {{"--function", "33a1"},
         "--function: '33a1' is not a list of function numbers (digits, ? for one digit, separated by , or "
         ";)"},
        {{"--function", ",;"}, "--function: no function number in ',;'"},
        {{"--count", "--stats"}, "--count and --stats exclude each other"},
    };
    // The dump itself is valid and is still passed, so the status 2 comes from the option alone.
    // Standard output must stay empty: the options are rejected before any entry is printed.
    for (const auto& c : cases) {
        const Result r = Run(c.args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "commlog-dump: " + c.message + "\nTry 'commlog-dump --help'.\n");
    }
}

TEST_F(DumpOutputTest, ListHasALinePerPacketCutToTheTerminal) {
    // In the expected lines each offset is the previous offset plus its length plus 5: 0 + 255 + 5
    // = 260, then 260 + 59 + 5 = 324. The undecodable entry keeps its place in that sequence, with
    // dashes in the columns that need a header.
    const Result r = Run({"--format", "list"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Lines cut in two are one expected line each.
    // NOLINTBEGIN(bugprone-suspicious-missing-comma)
    const std::vector<std::string> expected = {
        "file " + path,
        "   entry      offset    length  FunctionNo  dir  ErrorNo   rows  summary",
        "       0           0       255      331100  resp      -1      2  fund_account=10001 "
        "Fund_Password=****** "
        "password=4 pass=visible amount=5",
        "       1         260        59        9999  req        0      1  FileSize=5",
        "       2         324         3           -  -          -      -  not decoded: the packet does not "
        "decode",
        "       3         332       124      331101  req        0      2  fund_account=10001 "
        "client_name=\xe5\xbc\xa0\xe4\xb8\x89 note=ok",
        "       4         461       103        1005  resp       0      1  fund_account=10003 price=12.5",
    };
    // NOLINTEND(bugprone-suspicious-missing-comma)
    EXPECT_EQ(Lines(r.out), expected);

    // 100 columns, one kept for the ellipsis, end inside the Chinese
    // name's second character (two columns each): the cut keeps whole
    // characters only.
    const auto cut = Lines(Run({"--format", "list"}, {100}).out);
    // ASSERT, because the lines below index into cut and a shorter list would be read out of
    // range.
    ASSERT_EQ(cut.size(), expected.size());
    // Index 5 is entry 3, after the file line, the column names and entries 0 to 2. The text up to
    // "client_name=" takes 96 columns, so the first character fills 97 and 98. The second would
    // end at 100, past the 99 left for text, so the ellipsis follows at 99.
    EXPECT_EQ(cut[5],
              "       3         332       124      331101  req        0      2  fund_account=10001 "
              "client_name=\xe5\xbc\xa0\u2026");
    // Entry 4's line is 94 columns wide, so it fits and stays as it was.
    EXPECT_EQ(cut[6], expected[6]);

    // A field filter shows the row it found; several files get a file column.
    const std::string other = samples::WriteFile(dir, "b.dat", samples::Dump({samples::QueryPacket()}));
    // Both files are in dir, so the lengths differ only by their names: "mixed.dat" less "b.dat"
    // gives 4 blanks. The other name must not be the longer one, as the unsigned subtraction would
    // wrap round.
    const std::string pad(path.size() - other.size(), ' ');
    // The matching row is labelled even when it is the first, as in entry 4, whereas an unfiltered
    // list shows the first row without a label.
    EXPECT_EQ(Lines(Run({"--format", "list", "--field", "fund_account=10003", other}).out),
              (std::vector<std::string>{
                  "file" + std::string(path.size() - 4, ' ') +
                      "     entry      offset    length  FunctionNo  dir  ErrorNo   rows  summary",
                  other + pad +
                      "         0           0       124      331101  req        0      2  row 2: "
                      "fund_account=10003 "
                      "client_name=ab note=\\x1b[2J\\xc2\\x9b",
                  path + "         3         332       124      331101  req        0      2  row 2: "
                         "fund_account=10003 client_name=ab note=\\x1b[2J\\xc2\\x9b",
                  path + "         4         461       103        1005  resp       0      1  row 1: "
                         "fund_account=10003 price=12.5",
              }));
}

// One line per body row, the fields as columns: every name of the packets
// shown, in the order first seen; standard input is read once all the same.
TEST_F(DumpOutputTest, CsvRowsHasTheFieldsAsColumns) {
    // A packet without a column leaves its cell empty: entry 3 has no price and so ends in a
    // comma, and entry 4 has neither client_name nor note.
    const std::vector<std::string> expected = {
        "file,entry,FunctionNo,body,row,fund_account,client_name,note,price",
        path + ",3,331101,body,1,10001,\xe5\xbc\xa0\xe4\xb8\x89,ok,",
        path + ",3,331101,body,2,10003,ab,\\x1b[2J\\xc2\\x9b,",
        path + ",4,1005,body,1,10003,,,12.5",
    };
    EXPECT_EQ(Lines(Run({"--format", "csv-rows", "--entries", "3-"}).out), expected);
    const auto login = Lines(Run({"--format=csv-rows", "--entries", "0"}).out);
    // Rows are numbered from 1 again in otherBody, whose line leaves the five columns of the
    // body's fields empty before QUERYPWD.
    EXPECT_EQ(login,
              (std::vector<std::string>{
                  "file,entry,FunctionNo,body,row,fund_account,Fund_Password,password,pass,amount,QUERYPWD",
                  path + ",0,331100,body,1,10001,******,4,visible,5,",
                  path + ",0,331100,body,2,10002,******,0,\"x,y\",-7,",
                  path + ",0,331100,otherBody,1,,,,,,******",
              }));
}

TEST_F(DumpOutputTest, StatsPerFunctionInEveryFormat) {
    // Rows go by the number's value, not its text, which would put 331100 before 9999. The total's
    // bytes are 103 + 59 + 255 + 124 = 541.
    EXPECT_EQ(Run({"--stats", "--function", "33110?,1005,9999"}).out,
              "FunctionNo  packets  bytes  requests  responses  errors\n"
              "1005              1    103         0          1       0\n"
              "9999              1     59         1          0       0\n"
              "331100            1    255         0          1       1\n"
              "331101            1    124         1          0       0\n"
              "total             4    541         2          2       1\n");
    // CSV has no total line. The undecodable packet has no function number and comes last, counted
    // as an error but neither as a request nor as a response.
    EXPECT_EQ(Run({"--stats", "--format", "csv", "--entries", "2-3"}).out,
              "FunctionNo,packets,bytes,requests,responses,errors\n"
              "331101,1,124,1,0,0\n"
              ",1,3,0,0,1\n");
    EXPECT_EQ(
        Run({"--stats", "--format", "json", "--entries", "-2"}).out,
        "{\"FunctionNo\":9999,\"packets\":1,\"bytes\":59,\"requests\":1,\"responses\":0,\"errors\":0}\n"
        "{\"FunctionNo\":331100,\"packets\":1,\"bytes\":255,\"requests\":0,\"responses\":1,\"errors\":1}\n"
        "{\"FunctionNo\":null,\"packets\":1,\"bytes\":3,\"requests\":0,\"responses\":0,\"errors\":1}\n");
}

TEST_F(DumpOutputTest, CsvHasFixedColumnsOnEveryLine) {
    // The seven columns that repeat on every line of entry 3, up to the body's name.
    const std::string at = path + ",3,332,124,331101,true,body,";
    EXPECT_EQ(Lines(Run({"--format", "csv", "--entries", "2-3"}).out),
              (std::vector<std::string>{
                  "file,entry,offset,length,FunctionNo,decoded,body,row,field,value",
                  path + ",2,324,3,,false,bytes,,leftOut,3 bytes left out: a packet that does not decode may "
                         "hold passwords; --show-secrets prints them",
                  at + "1,fund_account,10001",
                  at + "1,client_name,\xe5\xbc\xa0\xe4\xb8\x89",
                  at + "1,note,ok",
                  at + "2,fund_account,10003",
                  at + "2,client_name,ab",
                  at + "2,note,\\x1b[2J\\xc2\\x9b",
              }));
    const auto login = Lines(Run({"--format", "csv", "--entries", "0"}).out);
    // The column names, two body rows of five fields each, and the single field of otherBody: 12
    // lines.
    EXPECT_EQ(login.size(), 1u + 2 * 5 + 1);
    EXPECT_EQ(login[9], path + ",0,0,255,331100,true,body,2,pass,\"x,y\"");
    EXPECT_EQ(login[11], path + ",0,0,255,331100,true,otherBody,1,QUERYPWD,******");

    // Quotes within a value are doubled and its control bytes escaped, which keeps each entry on
    // one line. An undecodable entry still has every column, empty after the note.
    EXPECT_EQ(
        Lines(Run({"--format", "csv-header", "--entries", "0-2"}).out),
        (std::vector<std::string>{
            "file,entry,offset,length,decoded,note,FunctionNo,SenderMark,ReturnCode,PacketMark,"
            "IsResponse,Priority,Language,LivingTime,ErrorNo,ErrorInfo,ARInfo,SystemNo,"
            "HeaderLength,BizLength,bodyRows,otherBodyRows,hex",
            path + ",0,0,255,true,,331100,-7,1,2,true,200,3,30,-1,\"say \"\"hi\"\"\\x0a\\x01\\xff\\x00\","
                   "grp#12,4,68,157,2,1,",
            path + ",1,260,59,true,,9999,0,0,0,false,0,0,0,0,,,0,50,5,1,,",
            path + ",2,324,3,false,the packet does not decode; 3 bytes left out: a packet that does not "
                   "decode may hold passwords; --show-secrets prints them,,,,,,,,,,,,,,,,,",
        }));
}

// Control characters from a hostile packet never reach the output raw: C0,
// ESC sequences, C1 as UTF-8 (U+009B) and as a lone byte 0x9B.
TEST_F(DumpOutputTest, ControlCharactersAreEscapedInEveryFormat) {
    codec::Packet p;
    p.header.functionNo = 1;
    // The length must equal the literal's byte count, here 9; a larger one would read past its
    // end.
    p.header.errorInfo = std::string("\x1b]0;x\x07\xc2\x85\x9b", 9);
    codec::BizTable t;
    // The field name carries a control byte too, so names are tested as well as values.
    t.fields = {{std::string("n\x9b", 2), codec::FieldType::Text}};
    t.rows = {{std::string("v\x1b[31m\xc2\x9b\x9b\x7f", 10)}};
    p.body = codec::EncodeBody(t, codec::BodyFormat::Biz1);
    // Points the fixture at this dump, which Run then reads instead of the mixed one.
    path = samples::WriteFile(dir, "hostile.dat", samples::Dump({codec::EncodePacket(p)}));
    const struct {
        const char* format;
        const char* escaped;  // how the cell shows
    } cases[] = {
        {"text", "v\\x1b[31m\\xc2\\x9b\\x9b\\x7f"},
        {"list", "n\\x9b=v\\x1b[31m\\xc2\\x9b\\x9b\\x7f"},
        {"csv", ",n\\x9b,v\\x1b[31m\\xc2\\x9b\\x9b\\x7f"},
        {"csv-header", "\\x1b]0;x\\x07\\xc2\\x85\\x9b"},
        {"json", ":\"v\\u001b[31m\\u009b\\ufffd\\u007f\"}]"},
    };
    for (const auto& c : cases) {
        const Result r = Run({"--format", c.format});
        EXPECT_EQ(r.status, 0) << r.err;
        // Without this check, output that left the value out altogether would pass the search for
        // raw bytes below.
        EXPECT_NE(r.out.find(c.escaped), std::string::npos) << c.format << ": " << r.out;
        // An escape such as \x1b is printed as four ordinary characters, so it does not match the
        // raw byte searched for here. The mask in the message makes 0x9b show as 155 where char is
        // signed.
        for (const char* raw : {"\x1b", "\x07", "\x7f", "\x9b"})
            EXPECT_EQ(r.out.find(raw), std::string::npos) << c.format << " leaks " << int(raw[0] & 0xFF);
    }
}

}  // namespace
