/*
 * Tests how IniFile finds the value of a key in a section. A table of small texts goes straight to
 * the parser through FromText, while the on-disk tests go through FromFile and ReadProfileString
 * for what depends on the file itself: its kind, its size and very long lines. Throughout, nullopt
 * means that no value was found, which is different from a key found with an empty value.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QTemporaryDir>
#include <fstream>
#include <optional>
#include <random>
#include <string>

#include "platform/IniFile.h"

using namespace std::string_literals;
using platform::IniFile;

namespace {

// One input text and the answer expected for it. The name becomes part of the test's name, so it
// must be unique and made of letters, digits or underscores.
struct Shape {
    const char* name;
    std::string text;
    const char* section;
    const char* key;
    std::optional<std::string> expected;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Shape.
// It prints the short name in place of the struct's contents.
void PrintTo(const Shape& c, std::ostream* os) { *os << c.name; }

class IniShapeTest : public ::testing::TestWithParam<Shape> {};

TEST_P(IniShapeTest, ReadsTheExpectedValue) {
    const Shape& c = GetParam();
    EXPECT_EQ(IniFile::FromText(c.text).ReadString(c.section, c.key), c.expected);
}

// Some rows settle close calls. In InnerQuotesKept just the outermost pair goes, so "1", "2"
// becomes 1", "2, while a lone quote has no partner and stays. EmptyValue expects the empty first
// entry to win over the later 2. In NulBytesAreOrdinary the null bytes at the ends of the value
// are trimmed like blanks and the inner one is kept; the s suffix is needed there, as a plain
// literal would be cut at its first null.
const Shape kShapes[] = {
    {"Plain", "[options]\nfunctions=1000\n", "options", "functions", "1000"},
    {"AmongOtherSections", "[a]\nfunctions=x\n[options]\nfunctions=y\n[b]\nfunctions=z\n", "options",
     "functions", "y"},
    {"OnlyInAnotherSection", "[other]\nfunctions=1\n", "options", "functions", std::nullopt},
    {"MissingKey", "[options]\nfunction=1\nfunctionsx=2\n", "options", "functions", std::nullopt},
    {"CommentLinesSkipped", "[options]\n;functions=1\n \t# functions=2\nfunctions=3\n", "options",
     "functions", "3"},
    {"CommentCharactersInsideValueKept", "[options]\nfunctions=1;2 # 3\n", "options", "functions", "1;2 # 3"},
    {"CommentedSectionHeader", ";[options]\nfunctions=1\n", "options", "functions", std::nullopt},
    {"NamesIgnoreCaseAndBlanks", "  [ OpTions ]  \n  FUNCTIONS \t=   1, 2 \t \n", "options", "functions",
     "1, 2"},
    {"QuotesAroundWholeValueRemoved", "[options]\nfunctions = \" 1, 2 \"\n", "options", "functions",
     " 1, 2 "},
    {"InnerQuotesKept", "[options]\nfunctions=\"1\", \"2\"\n", "options", "functions", "1\", \"2"},
    {"LoneQuoteKept", "[options]\nfunctions=\"\n", "options", "functions", "\""},
    {"CrLf", "[options]\r\nfunctions=1\r\nother=2\r\n", "options", "functions", "1"},
    {"ByteOrderMark", "\xEF\xBB\xBF[options]\nfunctions=1\n", "options", "functions", "1"},
    {"NoNewlineAtEnd", "[options]\nfunctions=9", "options", "functions", "9"},
    {"EmptyValue", "[options]\nfunctions=\nfunctions=2\n", "options", "functions", ""},
    {"FirstDuplicateKeyWins", "[options]\nfunctions=1\nFunctions=2\n", "options", "functions", "1"},
    {"SectionTwiceFirstPartFirst", "[options]\nfunctions=1\n[x]\n[options]\nfunctions=2\n", "options",
     "functions", "1"},
    {"SectionTwiceLaterPartSearched", "[options]\na=1\n[x]\nfunctions=0\n[OPTIONS]\nfunctions=2\n", "options",
     "functions", "2"},
    {"KeyBeforeAnySection", "functions=1\n[options]\n", "options", "functions", std::nullopt},
    {"EqualsInValue", "[options]\nfunctions=a=b\n", "options", "functions", "a=b"},
    {"LineWithoutEqualsIgnored", "[options]\nfunctions\nfunctions=5\n", "options", "functions", "5"},
    {"HeaderWithoutClosingBracket", "[options\nfunctions=5\n", "options", "functions", "5"},
    {"TextAfterHeaderIgnored", "[options] trailing\nfunctions=5\n", "options", "functions", "5"},
    {"NulBytesAreOrdinary", "[options]\nfunc\0tions=1\nfunctions=\0 2\0x\0\n"s, "options", "functions",
     "2\0x"s},
    {"EmptyText", "", "options", "functions", std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Shapes, IniShapeTest, ::testing::ValuesIn(kShapes),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(IniFileTest, BinaryGarbageBeforeASectionDoesNotHideIt) {
    // The fixed seed makes a failing round repeatable.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 20; ++round) {
        std::string text(64 * 1024, '\0');
        for (char& c : text) c = static_cast<char>(byte(random));
        // The leading newline ends the last garbage line, so that the header starts a line of its
        // own.
        text += "\n[options]\nfunctions=1\n";
        EXPECT_EQ(IniFile::FromText(text).ReadString("options", "functions"), "1") << "round " << round;
    }
}

class IniFileOnDiskTest : public ::testing::Test {
protected:
    std::string Path(const char* name) const { return dir_.filePath(name).toStdString(); }
    std::string Write(const char* name, const std::string& contents) const {
        std::string path = Path(name);
        std::ofstream(path, std::ios::binary) << contents;
        return path;
    }
    QTemporaryDir dir_;
};

TEST_F(IniFileOnDiskTest, ReadsARegularFile) {
    std::string path = Write("a.ini", "\xEF\xBB\xBF[options]\r\nfunctions = 1000, 1001\r\n");
    EXPECT_EQ(platform::ReadProfileString(path, "Options", "Functions"), "1000, 1001");
}

TEST_F(IniFileOnDiskTest, WhatIsNotAReadableRegularFileGivesNoValue) {
    ASSERT_TRUE(QDir(dir_.path()).mkdir("dir.ini"));
    ASSERT_EQ(mkfifo(Path("fifo.ini").c_str(), 0600), 0);  // opening it must not wait
    // A FIFO without a writer would block a plain open for reading, and /dev/null would read as an
    // empty text. FromFile must answer nullopt for both, not an IniFile without sections.
    for (const std::string& path :
         {Path("missing.ini"), Path("dir.ini"), Path("fifo.ini"), "/dev/null"s, ""s}) {
        EXPECT_FALSE(IniFile::FromFile(path).has_value()) << path;
        EXPECT_EQ(platform::ReadProfileString(path, "options", "functions"), std::nullopt) << path;
    }
}

TEST_F(IniFileOnDiskTest, AVeryLongLineIsReadWhole) {
    const std::string value(10'000'000, '7');  // NOLINT(bugprone-string-constructor): the point of the test
    std::string path = Write("long.ini", "[options]\nfunctions=" + value + "\nnext=1\n");
    std::optional<std::string> read = platform::ReadProfileString(path, "options", "functions");
    // Stops the test here when there is no value, since the lines below dereference it.
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->size(), value.size());
    EXPECT_EQ(*read, value);
    // Finding the next key shows that the long line was ended at its own newline.
    EXPECT_EQ(platform::ReadProfileString(path, "options", "next"), "1");
}

// A file over the limit is refused as a whole, even where the value would fit
// in the part that could be read: a cut-off value must never come back.
TEST_F(IniFileOnDiskTest, SizeLimitIsInclusiveAndBeyondItNothingIsRead) {
    // The value stands in the first bytes and the trailing semicolon turns the padding into a
    // comment, so the size is what decides the outcome.
    const std::string head = "[options]\nfunctions=1\n;";
    // Subtracting the head makes the text exactly kMaxFileBytes long, which is still accepted; the
    // one x added below takes it over the limit.
    std::string atLimit = head + std::string(IniFile::kMaxFileBytes - head.size(), 'x');
    EXPECT_EQ(platform::ReadProfileString(Write("limit.ini", atLimit), "options", "functions"), "1");
    EXPECT_EQ(platform::ReadProfileString(Write("over.ini", atLimit + "x"), "options", "functions"),
              std::nullopt);
}

}  // namespace
