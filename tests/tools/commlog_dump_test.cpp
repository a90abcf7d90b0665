// Runs the built commlog-dump on real files, as a support engineer would.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <cstdlib>

#include "DumpSamples.h"

namespace {

// Starts the built program as a child process, feeds it sample dumps and checks exit status,
// standard output and standard error from outside. RunTool carries most tests: it gets the
// binary's place from ToolPath, waits for the end and returns a Result, which Lines, JsonLines and
// Row take apart. The fixture owns a temporary folder for the dumps, so paths in expected output
// are built at run time. Offsets are computed from the sample packets, with five bytes of tag and
// length before each packet. Tests that talk to a running child, or run another program, drive
// QProcess themselves.
struct Result {
    // Stays -1 when the tool could not start, crashed or ran out of time. No test here expects -1,
    // so such a run also fails the caller's status check.
    int exitCode = -1;
    std::string out;
    std::string err;
};

QString ToolPath() {
    // Every program lands in one folder, so the test's own is a fallback.
    const char* binDir = std::getenv("COMMLOG_BIN_DIR");
    // applicationDirPath needs a living QCoreApplication, so one must exist before a test takes
    // this branch.
    const QString dir = binDir ? QString::fromUtf8(binDir) : QCoreApplication::applicationDirPath();
    return dir + "/commlog-dump";
}

// input, when given, is the tool's standard input.
Result RunTool(const QStringList& args, const std::vector<uint8_t>& input = {}) {
    QProcess process;
    process.start(ToolPath(), args);
    // A failed start is not reported here: waitForFinished below then returns false, and the one
    // failure message there covers it.
    if (process.waitForStarted()) {
        process.write(reinterpret_cast<const char*>(input.data()), static_cast<qint64>(input.size()));
        // Ends the tool's standard input once the queued bytes are written. Without it a run with
        // "-" would wait for more input until the timeout. With no input given, the tool sees the
        // end at once.
        process.closeWriteChannel();
    }
    Result r;
    // The wait also moves data through the pipes, so the input gets written and a long output
    // cannot block the child. A crash counts as a failure too, as its exit code would mean
    // nothing.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << "commlog-dump did not run: " << process.errorString().toStdString();
        return r;
    }
    r.exitCode = process.exitCode();
    r.out = process.readAllStandardOutput().toStdString();
    r.err = process.readAllStandardError().toStdString();
    return r;
}

// Splits at newlines and drops them. A last part without a newline still counts, while a final
// newline adds no empty line: "a\nb" and "a\nb\n" both give two lines, "a\n\nb" gives three, and
// empty text gives none.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(text.substr(start, nl - start));
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// Every line must be a JSON object on its own.
std::vector<QJsonObject> JsonLines(const std::string& text) {
    std::vector<QJsonObject> objects;
    for (const std::string& line : Lines(text)) {
        // The parser fills this in, and the message below prints the line that failed.
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line;
        EXPECT_TRUE(doc.isObject()) << line;
        // A line that is no JSON object adds an empty object, so the result has one element per
        // line and the callers' size checks still count lines.
        objects.push_back(doc.object());
    }
    return objects;
}

// A row's values in field order, from the object that keys them by name.
QJsonArray Row(const QJsonObject& entry, const char* body, int row) {
    const QJsonObject table = entry[body].toObject();
    const QJsonObject values = table["rows"].toArray()[row].toObject();
    QJsonArray ordered;
    for (const auto& field : table["fields"].toArray()) ordered.append(values[field.toString()]);
    EXPECT_EQ(values.size(), ordered.size()) << "a value under no field's name";
    return ordered;
}

class CommlogDumpTest : public ::testing::Test {
protected:
    // Writes three entries: a login with two bodies, a file data packet, and three bytes that do
    // not decode. Every call writes the same name again, which is harmless to repeat within a test
    // as the content is the same.
    std::string Sample() {
        return samples::WriteFile(
            dir, "sample.dat",
            samples::Dump({samples::LoginPacket(), samples::FilePacket(), {0xAA, 0xBB, 0xCC}}));
    }
    // Removed with its files when the fixture goes. GoogleTest makes a new fixture for each test,
    // so no dump outlives its test.
    QTemporaryDir dir;
};

TEST_F(CommlogDumpTest, JsonHasEveryEntryDecodedAndValid) {
    const std::string path = Sample();
    const Result r = RunTool({"--format", "json", QString::fromStdString(path)});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const auto entries = JsonLines(r.out);
    ASSERT_EQ(entries.size(), 3u);

    const QJsonObject& login = entries[0];
    EXPECT_EQ(login["file"].toString().toStdString(), path);
    EXPECT_EQ(login["entry"].toInt(), 0);
    EXPECT_EQ(login["offset"].toInt(), 0);
    EXPECT_EQ(login["length"].toInt(), static_cast<int>(samples::LoginPacket().size()));
    EXPECT_TRUE(login["decoded"].toBool());
    const QJsonObject header = login["header"].toObject();
    EXPECT_EQ(header.keys(), (QStringList{"ARInfo", "BizLength", "ErrorInfo", "ErrorNo", "FunctionNo",
                                          "HeaderLength", "IsResponse", "Language", "LivingTime",
                                          "PacketMark", "Priority", "ReturnCode", "SenderMark", "SystemNo"}));
    EXPECT_EQ(header["FunctionNo"].toInt(), 331100);
    EXPECT_EQ(header["SenderMark"].toInt(), -7);
    EXPECT_EQ(header["Priority"].toInt(), 200);
    EXPECT_TRUE(header["IsResponse"].toBool());
    EXPECT_EQ(header["ARInfo"].toString(), "grp#12");
    // The control characters survive, the stray 0xFF byte becomes U+FFFD.
    EXPECT_EQ(header["ErrorInfo"].toString(), QString::fromUtf8("say \"hi\"\n\x01\xef\xbf\xbd") + QChar(0));
    EXPECT_EQ(login["body"].toObject()["fields"].toArray(),
              (QJsonArray{"fund_account", "Fund_Password", "password", "pass", "amount"}));
    EXPECT_EQ(Row(login, "body", 1), (QJsonArray{"10002", "******", "0", "x,y", "-7"}));
    EXPECT_EQ(Row(login, "otherBody", 0), QJsonArray{"******"});
    EXPECT_FALSE(login.contains("hex"));

    EXPECT_EQ(entries[1]["offset"].toInt(), static_cast<int>(5 + samples::LoginPacket().size()));
    EXPECT_EQ(entries[1]["body"].toObject()["fields"].toArray(), QJsonArray{"FileSize"});
    EXPECT_EQ(Row(entries[1], "body", 0), QJsonArray{"5"});
    EXPECT_TRUE(entries[1]["otherBody"].isNull());

    // A packet that does not decode is not an error; its bytes, where the
    // decoder could not find the passwords, are left out.
    EXPECT_FALSE(entries[2]["decoded"].toBool());
    EXPECT_TRUE(entries[2]["header"].isNull());
    EXPECT_EQ(entries[2]["note"].toString(), "the packet does not decode");
    EXPECT_FALSE(entries[2].contains("hex"));
    EXPECT_EQ(
        entries[2]["leftOut"].toString(),
        "3 bytes left out: a packet that does not decode may hold passwords; --show-secrets prints them");
}

TEST_F(CommlogDumpTest, SecretsAreMaskedUnlessAskedFor) {
    const std::string path = Sample();
    // The same dump with and without --show-secrets, so a difference between the two results comes
    // from that option alone.
    const auto masked = JsonLines(RunTool({"--format=json", QString::fromStdString(path)}).out);
    const auto shown =
        JsonLines(RunTool({"--format=json", "--show-secrets", QString::fromStdString(path)}).out);
    ASSERT_EQ(masked.size(), 3u);
    ASSERT_EQ(shown.size(), 3u);
    // The raw field named password shows its length either way.
    EXPECT_EQ(Row(masked[0], "body", 0), (QJsonArray{"10001", "******", "4", "visible", "5"}));
    EXPECT_EQ(Row(shown[0], "body", 0), (QJsonArray{"10001", "s3cret", "4", "visible", "5"}));
    // The option opens the other body as well.
    EXPECT_EQ(Row(shown[0], "otherBody", 0), QJsonArray{"q1"});

    // No --format here: text is the default, and it has to mask like JSON does.
    const Result text = RunTool({QString::fromStdString(path)});
    EXPECT_EQ(text.out.find("s3cret"), std::string::npos);
    EXPECT_EQ(text.out.find("hunter2"), std::string::npos);
    const Result csv = RunTool({"--format", "csv", QString::fromStdString(path)});
    EXPECT_EQ(csv.out.find("s3cret"), std::string::npos);
    // Proves that the field was printed at all. Without it, an empty output would satisfy the
    // search for the secret above.
    EXPECT_NE(csv.out.find("Fund_Password,******"), std::string::npos);
}

TEST_F(CommlogDumpTest, TextShowsABlockPerEntry) {
    const std::string path = Sample();
    const Result r = RunTool({QString::fromStdString(path)});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string length = std::to_string(samples::LoginPacket().size());
    const char* expected[] = {
        "entry 0 at offset 0, length " /* + length */,
        "  FunctionNo    331100\n",
        "  ErrorInfo     say \"hi\"\\x0a\\x01\\xff\\x00\n",
        "  body: 5 fields, 2 rows\n"
        "    No.  fund_account  Fund_Password  password  pass     amount\n"
        "    1    10001         ******         4         visible  5\n"
        "    2    10002         ******         0         x,y      -7\n"
        "  other body: 1 field, 1 row\n"
        "    No.  QUERYPWD\n"
        "    1    ******\n",
        "  body: 1 field, 1 row\n"
        "    No.  FileSize\n"
        "    1    5\n"
        "  other body: none\n",
        "entry 2 at offset ",
        "  not decoded: the packet does not decode\n  3 bytes left out: a packet that does not decode may "
        "hold "
        "passwords; --show-secrets prints them\n",
    };
    EXPECT_EQ(r.out.rfind("file " + path + "\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find(std::string(expected[0]) + length + "\n"), std::string::npos) << r.out;
    for (const char* part : expected) EXPECT_NE(r.out.find(part), std::string::npos) << part;
    EXPECT_EQ(r.out.find("bytes:"), std::string::npos) << "no bytes without --hex";
}

// Rows are objects keyed by field name, in field order, so that a JSON
// query names the field; a name used twice keeps both values.
TEST_F(CommlogDumpTest, JsonRowsAreKeyedByFieldName) {
    codec::Packet p;
    p.header.functionNo = 7;
    p.body = codec::EncodeBody({{{"amount", codec::FieldType::Integer},
                                 {"amount", codec::FieldType::Integer},
                                 {"amount_2", codec::FieldType::Text},
                                 {"note", codec::FieldType::Text}},
                                {{"1", "2", "x", "y"}}},
                               codec::BodyFormat::Biz1);
    const std::string path = samples::WriteFile(dir, "twice.dat", samples::Dump({codec::EncodePacket(p)}));
    const Result r = RunTool({"--format", "json", QString::fromStdString(path)});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find(R"("rows":[{"amount":"1","amount_3":"2","amount_2":"x","note":"y"}])"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(R"("fields":["amount","amount","amount_2","note"])"), std::string::npos) << r.out;
}

TEST_F(CommlogDumpTest, CsvWithHexAddsALineOfBytesPerEntry) {
    const std::string path =
        samples::WriteFile(dir, "small.dat", samples::Dump({samples::FilePacket(), {0xAA, 0xBB, 0xCC}}));
    const Result r = RunTool({"--format", "csv", "--hex", QString::fromStdString(path)});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string fileHex = [] {
        std::string hex;
        for (uint8_t b : samples::FilePacket()) {
            static const char d[] = "0123456789abcdef";
            hex += d[b >> 4];
            hex += d[b & 15];
        }
        return hex;
    }();
    const std::string n = std::to_string(samples::FilePacket().size());
    EXPECT_EQ(Lines(r.out), (std::vector<std::string>{
                                "file,entry,offset,length,FunctionNo,decoded,body,row,field,value",
                                path + ",0,0," + n + ",9999,true,body,1,FileSize,5",
                                path + ",0,0," + n + ",9999,true,bytes,,," + fileHex,
                                path + ",1," + std::to_string(5 + samples::FilePacket().size()) +
                                    ",3,,false,bytes,,leftOut,3 bytes left out: a packet that does not "
                                    "decode may hold passwords; --show-secrets prints them",
                            }));
    const Result shown = RunTool({"--format", "csv", "--show-secrets", QString::fromStdString(path)});
    EXPECT_EQ(Lines(shown.out).back(),
              path + ",1," + std::to_string(5 + samples::FilePacket().size()) + ",3,,false,bytes,,,aabbcc");
}

// One way for a dump to break off after a good entry, with the message it must give.
struct Malformed {
    const char* name;
    samples::Bytes tail;  // after one good entry
    const char* error;    // after "commlog-dump: PATH: "
};

TEST_F(CommlogDumpTest, MalformedFilesPrintCompleteEntriesThenTheFault) {
    const samples::Bytes good = samples::Dump({samples::FilePacket()});
    // The fault is placed at the start of the bad entry, right behind the good one, and not at the
    // byte where reading stopped.
    const std::string at = "entry 1 at offset " + std::to_string(good.size()) + ": ";
    // Lengths are big-endian: 00 00 01 2C is 300, with three bytes behind it. The entry in the
    // first case is complete, one byte long, so its tag alone is at fault.
    const Malformed cases[] = {
        {"bad tag", {0x05, 0, 0, 0, 1, 0}, "tag 0x05, expected 0x04"},
        {"past the end",
         {0x04, 0, 0, 1, 0x2C, 1, 2, 3},
         "length 300 runs past the end of the file (3 bytes left)"},
        {"torn header", {0x04, 0, 0}, "torn header (3 of 5 bytes)"},
        // A file may hold any length it has the bytes for.
        {"longer than the file",
         {0x04, 0xFF, 0xFF, 0xFF, 0xFF},
         "length 4294967295 runs past the end of the file (0 bytes left)"},
    };
    for (const Malformed& c : cases) {
        samples::Bytes bytes = good;
        bytes.insert(bytes.end(), c.tail.begin(), c.tail.end());
        // The name is reused; opening the stream for writing empties the old file first, so no
        // bytes of an earlier case remain.
        const std::string path = samples::WriteFile(dir, "bad.dat", bytes);
        const Result r = RunTool({"--format", "json", QString::fromStdString(path)});
        EXPECT_EQ(r.exitCode, 1) << c.name;
        EXPECT_EQ(r.err, "commlog-dump: " + path + ": " + at + c.error + "\n") << c.name;
        // The good entry must still be printed although the run ends with status 1.
        EXPECT_EQ(JsonLines(r.out).size(), 1u) << c.name;
    }
}

// "-" is standard input, read as a stream: the same entries as the file,
// and the file's messages with "stream" for "file".
TEST_F(CommlogDumpTest, StandardInputIsReadAsAStream) {
    const std::string path = Sample();
    const samples::Bytes good =
        samples::Dump({samples::LoginPacket(), samples::FilePacket(), {0xAA, 0xBB, 0xCC}});
    // csv-rows reads every entry before its heading: from a copy of the stream.
    for (const char* format : {"csv", "csv-rows"}) {
        const std::string fromFile = RunTool({"--format", format, QString::fromStdString(path)}).out;
        const Result piped = RunTool({"--format", format, "-"}, good);
        EXPECT_EQ(piped.exitCode, 0) << piped.err;
        std::string expected = fromFile;
        for (size_t at; (at = expected.find(path)) != std::string::npos;)
            expected.replace(at, path.size(), "-");
        EXPECT_EQ(piped.out, expected) << format;
    }

    const std::string at = "entry 3 at offset " + std::to_string(good.size()) + ": ";
    const struct {
        samples::Bytes tail;
        std::string error;
    } cases[] = {
        {{0x04, 0, 0, 1, 0x2C, 1, 2, 3}, "length 300 runs past the end of the stream (3 bytes left)"},
        {{0x04, 0xFF, 0xFF, 0xFF, 0xFF}, "length 4294967295 exceeds the limit of 268435456 bytes"},
        {{0x04, 0}, "torn header (2 of 5 bytes)"},
    };
    for (const auto& c : cases) {
        samples::Bytes bytes = good;
        bytes.insert(bytes.end(), c.tail.begin(), c.tail.end());
        const Result r = RunTool({"--count", "-"}, bytes);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, "3\n");
        EXPECT_EQ(r.err, "commlog-dump: -: " + at + c.error + "\n");
        const Result rows = RunTool({"--format", "csv-rows", "-"}, bytes);
        EXPECT_EQ(rows.exitCode, 1);
        EXPECT_EQ(Lines(rows.out).size(), 1u + 2 + 1 + 1) << "heading, login, other body, file data";
        EXPECT_EQ(rows.err, "commlog-dump: -: " + at + c.error + "\n");
    }
}

// A pipe named as a file is read once too: csv-rows surveys a copy.
TEST_F(CommlogDumpTest, CsvRowsReadsAPipeNamedAsAFile) {
    const std::string path = Sample();
    const std::string fromFile = RunTool({"--format", "csv-rows", QString::fromStdString(path)}).out;
    QProcess shell;
    shell.start("bash",
                {"-c", "\"$0\" --format csv-rows <(cat \"$1\")", ToolPath(), QString::fromStdString(path)});
    ASSERT_TRUE(shell.waitForFinished(60000));
    EXPECT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
    const auto piped = Lines(shell.readAllStandardOutput().toStdString());
    const auto expected = Lines(fromFile);
    ASSERT_EQ(piped.size(), expected.size());
    ASSERT_GT(expected.size(), 2u);
    for (size_t i = 1; i < expected.size(); ++i)  // the file column differs
        EXPECT_EQ(piped[i].substr(piped[i].find(',')), expected[i].substr(expected[i].find(',')));
}

// A dump piped from a live source shows each entry as it comes.
TEST_F(CommlogDumpTest, StandardInputShowsEachEntryAsItArrives) {
    QProcess process;
    process.start(ToolPath(), {"--format", "list", "-"});
    ASSERT_TRUE(process.waitForStarted()) << "commlog-dump did not start in 30 s";
    QByteArray seen;
    const auto waitFor = [&](const std::string& text) {
        for (int i = 0; i < 100 && !seen.contains(QByteArray::fromStdString(text)); ++i) {
            process.waitForReadyRead(100);
            seen += process.readAllStandardOutput();
        }
        return seen.contains(QByteArray::fromStdString(text));
    };
    const samples::Bytes first = samples::Dump({samples::FilePacket()});
    process.write(reinterpret_cast<const char*>(first.data()), static_cast<qint64>(first.size()));
    EXPECT_TRUE(waitFor("FileSize=5")) << seen.toStdString();
    const samples::Bytes second = samples::Dump({samples::LoginPacket()});
    process.write(reinterpret_cast<const char*>(second.data()), static_cast<qint64>(second.size()));
    EXPECT_TRUE(waitFor("fund_account=10001")) << seen.toStdString();
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(30000)) << "commlog-dump did not end in 30 s after its input did";
    EXPECT_EQ(process.exitCode(), 0);
}

TEST_F(CommlogDumpTest, EveryFileIsReadAndAnyFailureSetsTheStatus) {
    const std::string good = samples::WriteFile(dir, "good.dat", samples::Dump({samples::FilePacket()}));
    const std::string missing = dir.filePath("missing.dat").toStdString();
    // The missing file comes first, so the good one is reached only if the tool goes on after a
    // failure.
    const Result r =
        RunTool({"--format", "json", QString::fromStdString(missing), QString::fromStdString(good)});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "commlog-dump: cannot open " + missing + ": No such file or directory\n");
    const auto entries = JsonLines(r.out);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]["file"].toString().toStdString(), good);

    // A file without bytes holds no entries and is no error: text output still names it.
    const std::string empty = samples::WriteFile(dir, "empty.dat", {});
    const Result none = RunTool({QString::fromStdString(empty)});
    EXPECT_EQ(none.exitCode, 0);
    EXPECT_EQ(none.out, "file " + empty + "\n");
}

// One line in our words and where to read more, as GNU tools do.
TEST_F(CommlogDumpTest, UsageErrorsExitTwoWithOneLine) {
    const QString path = QString::fromStdString(Sample());
    const struct {
        QStringList args;
        const char* message;
    } cases[] = {
        {{}, "no dump file given"},
        {{"--format", "xml", path},
         "--format: unknown format 'xml': use text, list, csv, csv-header, csv-rows or json"},
        {{path, "--format"}, "option '--format' needs a value"},
        {{path, "--function"}, "option '--function' needs a value"},
        {{"--secrets", path}, "unknown option '--secrets'"},
        {{"-ivq", path}, "unknown option '-q'"},
        {{"--count=0", path}, "option '--count' takes no value"},
        {{"--show-secrets=x", path}, "option '--show-secrets' takes no value"},
        {{"--grep", "--count=1", "--secrets", path}, "unknown option '--secrets'"},
    };
    for (const auto& c : cases) {
        const Result r = RunTool(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.message;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, std::string("commlog-dump: ") + c.message + "\nTry 'commlog-dump --help'.\n");
    }
    for (const char* flag : {"--help", "-h"}) {
        const Result help = RunTool({flag});
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_EQ(help.out.rfind("usage: commlog-dump [OPTION]... FILE...\n", 0), 0u) << flag;
        EXPECT_EQ(help.err, "");
    }
    // Given twice, the last format holds.
    const Result twice = RunTool({"--format", "json", "--format", "csv-header", path});
    EXPECT_EQ(twice.exitCode, 0) << twice.err;
    EXPECT_EQ(twice.out.rfind("file,entry,", 0), 0u) << twice.out;
}

// The Python example of docs/dump-format.md reads both CSV forms of the
// sample dump unchanged and gives the answer the page tells.
TEST_F(CommlogDumpTest, TheDocumentedPythonExampleReadsTheCsv) {
    const char* source = std::getenv("COMMLOG_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    QFile doc(QString::fromUtf8(source) + "/docs/dump-format.md");
    ASSERT_TRUE(doc.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(doc.readAll());
    const qsizetype begin = text.indexOf("```python\n");
    ASSERT_GE(begin, 0) << "no Python example";
    const qsizetype end = text.indexOf("\n```", begin + 10);
    ASSERT_GT(end, begin);
    EXPECT_EQ(text.indexOf("```python\n", end), -1) << "more than one Python example";
    QFile script(dir.filePath("query.py"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(text.mid(begin + 10, end - begin - 9).toUtf8());
    script.close();

    const std::string path = std::string(source) + "/examples/sample.dat";
    for (const char* format : {"csv", "csv-header"}) {
        const Result r = RunTool({"--format", format, QString::fromStdString(path)});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        QFile out(dir.filePath(format + QString(".csv")));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray::fromStdString(r.out));
    }
    QProcess python;
    python.start("python3", {script.fileName(), dir.filePath("csv.csv"), dir.filePath("csv-header.csv")});
    ASSERT_TRUE(python.waitForFinished(60000))
        << "python did not end in 60 s: " << python.errorString().toStdString();
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    EXPECT_EQ(python.readAllStandardOutput().toStdString(), "entry 8: error 0\nentry 9: error 0\n");
}

// Every program we ship tells the project's one version.
TEST(Versions, EveryProgramPrintsTheProjectVersion) {
    const char* binDir = std::getenv("COMMLOG_BIN_DIR");
    const QString dir = binDir ? QString::fromUtf8(binDir) : QCoreApplication::applicationDirPath();
    std::vector<const char*> programs = {"commlog-dump", "commlog-host"};
#ifdef COMMLOG_WITH_BENCH_REPORT
    programs.push_back("bench_report");
#endif
    for (const char* program : programs) {
        if (!QFileInfo::exists(dir + "/" + program)) {
            ADD_FAILURE() << program << " is not built in " << dir.toStdString();
            continue;
        }
        QProcess process;
        process.start(dir + "/" + program, {"--version"});
        ASSERT_TRUE(process.waitForFinished(30000)) << program << " did not end in 30 s";
        EXPECT_EQ(process.exitCode(), 0) << program;
        EXPECT_EQ(process.readAllStandardOutput().toStdString(),
                  std::string(program) + " " + COMMLOG_VERSION "\n");
    }
}

}  // namespace
