/*
 * Checks how a filter splits a value into patterns, orders them, matches texts against them and
 * loads them from an ini file. Two tables drive the parameterized tests, one listing texts that
 * must or must not match, the other the exact list a value leaves. The remaining tests cover
 * reloading, files on disk and a very large list. A load without a usable value keeps the earlier
 * list, so those tests start from a known entry such as "5" and look for it afterwards.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "cominfo/TCommFilter.h"
#include "platform/Paths.h"

using namespace std::string_literals;
using Texts = std::vector<std::string>;

namespace {

// Both ends are included, and negative bounds work: Numbers(-9, -1) gives "-9" to "-1".
Texts Numbers(int from, int to) {
    Texts out;
    for (int i = from; i <= to; ++i) out.push_back(std::to_string(i));
    return out;
}

// A filter that starts with exactly the patterns of value, whatever lies
// beside the test executable.
class Filter : public TCommFilter {
public:
    explicit Filter(const std::string& value) : TCommFilter("/nonexistent/filter_log.ini") {
        LoadFromValue(value);
    }
};

struct MatchCase {
    const char* name;
    std::string value;
    Texts matching;
    Texts notMatching;
};
// GoogleTest would otherwise print the parameter's raw bytes; the name is enough to find the row.
void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.name; }

class FilterMatchTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(FilterMatchTest, MatchesExactlyTheExpectedTexts) {
    const MatchCase& c = GetParam();
    Filter filter(c.value);
    for (const std::string& text : c.matching) EXPECT_TRUE(filter.Matches(text)) << text;
    for (const std::string& text : c.notMatching) EXPECT_FALSE(filter.Matches(text)) << text;
}

// Matching works on text, not on numbers: "100?" takes exactly four characters, so 1000 to 1009
// match while 100 is too short and 10000 too long, and "0100" never equals 100. A question mark is
// a wildcard only in the pattern. With "a1,b?", the text A1 is found by the exact lookup, which
// ignores case, but B2 fails because the wildcard comparison does not.
const MatchCase kMatchCases[] = {
    {"CommasAndSemicolons", "1001, 1002;1003", {"1001", "1002", "1003"}, {"1000", "1004", "100"}},
    {"QuestionMarkIsOneCharacter",
     "100?",
     Numbers(1000, 1009),
     {"100", "1010", "10000", "10005", "99", "-100"}},
    {"LoneQuestionMark", "?", Numbers(0, 9), {"10", "-1", ""}},
    {"LeadingZeroNeverMatchesANumber", "0100", {}, {"100", "1000"}},
    {"StarIsOrdinary", "10*", {"10*"}, {"10", "100", "1000"}},
    {"NegativeNumbers", "-?", Numbers(-9, -1), {"1", "-10", "1-"}},
    {"QuestionMarkInTextIsOrdinary", "1234", {}, {"123?", "????"}},
    {"TabSeparates", "1000\t1001", {"1000", "1001"}, {"10001001"}},
    {"SpacesAreRemovedNotSeparators", "10 01", {"1001"}, {"10", "01"}},
    {"ExactLookupIgnoresCaseWildcardDoesNot", "a1,b?", {"A1", "a1", "b2"}, {"B2"}},
    {"EmptyList", ",;", {}, {"", "0", "1000"}},
};

// The row names become part of the test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Patterns, FilterMatchTest, ::testing::ValuesIn(kMatchCases),
                         [](const auto& test) { return std::string(test.param.name); });

struct ListCase {
    const char* name;
    std::string value;
    Texts expected;
};
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class FilterListTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(FilterListTest, HoldsEachEntryOnceInCaseFoldedOrder) {
    const ListCase& c = GetParam();
    EXPECT_EQ(Filter(c.value).Functions(), c.expected);
}

// "_" lies between the upper and lower case letters in ASCII, so its place before "a" shows that
// letters are folded to lower case for ordering. The literals are split because a hex or octal
// escape would swallow the digits after it, and the s suffix keeps the NUL, at which a plain
// literal would end.
const ListCase kListCases[] = {
    {"TextOrderNotNumeric", "3,1,2,10", {"1", "10", "2", "3"}},
    {"DuplicatesHeldOnce", "1001,1001;1001, 1001", {"1001"}},
    {"FirstSpellingKept", "a1,A1,b,B,A", {"A", "a1", "b"}},
    {"LetterCaseFoldedForOrder", "b,C,a,_", {"_", "a", "b", "C"}},
    {"EveryControlCharacterSeparates",
     "1\x01"
     "2\r\n3\x1f"
     "4\x7f"
     "5",
     {"1", "2", "3",
      "4\x7f"
      "5"}},
    {"NulIsNoSeparator",
     "1\0"
     "2,3"s,
     {"1\0"
      "2"s,
      "3"}},
    {"OnlySeparatorsLeaveNothing", " ,;, ; ,,\t", {}},
};

INSTANTIATE_TEST_SUITE_P(Values, FilterListTest, ::testing::ValuesIn(kListCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(FilterTest, BlankValueKeepsTheList) {
    Filter filter("5,6");
    for (const std::string& blank : {""s, "   "s, " \t\r\n"s}) {
        filter.LoadFromValue(blank);
        EXPECT_EQ(filter.Functions(), (Texts{"5", "6"})) << "[" << blank << "]";
    }
}

// A comma or semicolon makes the value non-blank, so it is loaded and replaces the list with an
// empty one, whereas white space alone changes nothing.
TEST(FilterTest, ValueOfSeparatorsEmptiesAListLoadedBefore) {
    Filter filter("5,6");
    filter.LoadFromValue(",;");
    EXPECT_TRUE(filter.Functions().empty());
    EXPECT_FALSE(filter.Matches("5"));
}

class FilterFileTest : public ::testing::Test {
protected:
    std::string Path(const char* name) const { return dir_.filePath(name).toStdString(); }
    // The stream is closed before the path is returned, so a filter opening it reads the complete
    // file. Calls with the same name overwrite each other.
    std::string Write(const std::string& contents, const char* name = "filter_log.ini") const {
        std::string path = Path(name);
        std::ofstream(path, std::ios::binary) << contents;
        return path;
    }
    QTemporaryDir dir_;
};

// Section and key are found whatever their letter case, and the quotes around the value are
// dropped. The "functions" key under [Other] must not count, which is why "1" may not match.
TEST_F(FilterFileTest, LoadsOptionsFunctions) {
    std::string path =
        Write("; heartbeats\r\n[Other]\r\nfunctions=1\r\n[OPTIONS]\r\nFunctions = \"2003, 2004;100?\"\r\n");
    TCommFilter filter(path);
    EXPECT_EQ(filter.Functions(), (Texts{"100?", "2003", "2004"}));
    EXPECT_TRUE(filter.Matches("1007"));
    EXPECT_FALSE(filter.Matches("1"));
}

TEST_F(FilterFileTest, ReloadReplacesTheList) {
    Filter filter("5");
    filter.LoadFromIni(Write("[options]\nfunctions=7,8\n"));
    EXPECT_EQ(filter.Functions(), (Texts{"7", "8"}));
}

TEST_F(FilterFileTest, NoUsableValueKeepsTheList) {
    // Creates a directory that bears the ini file's name, so the path exists but cannot be read as
    // a file.
    ASSERT_TRUE(QDir(dir_.path()).mkpath("dir/filter_log.ini"));
    // A plain open of a FIFO for reading waits for a writer, so the load has to turn it away
    // without hanging.
    ASSERT_EQ(mkfifo(Path("fifo.ini").c_str(), 0600), 0);
    const std::string cases[] = {
        Path("missing.ini"),
        Path("dir/filter_log.ini"),
        Path("fifo.ini"),
        Write("[options]\nother=1\n", "nokey.ini"),
        Write("[other]\nfunctions=1\n", "nosection.ini"),
        Write("[options]\nfunctions=  \t \n", "blank.ini"),
        Write("[options]\nfunctions=\"\"\n", "quotes.ini"),
        Write("\x7f\x00\xff\xfe garbage \x01\x02"s, "garbage.ini"),
    };
    for (const std::string& path : cases) {
        Filter filter("5");
        filter.LoadFromIni(path);
        EXPECT_EQ(filter.Functions(), (Texts{"5"})) << path;
    }
}

// Whether or not a filter_log.ini lies beside this executable, a blank path
// must behave exactly like the explicit path of that file.
TEST_F(FilterFileTest, BlankPathMeansTheFileBesideTheExecutable) {
    // The file name is appended without a slash, so this relies on the directory ending in one.
    const std::string besideExecutable = platform::ExecutableDirectory() + "filter_log.ini";
    // Both filters start with the same entry: without a file both keep "marker", with one both
    // take its list, and the comparison holds either way.
    Filter explicitPath("marker");
    explicitPath.LoadFromIni(besideExecutable);
    for (const std::string& blank : {""s, "  "s, "\t \x01\n"s}) {
        Filter blankPath("marker");
        blankPath.LoadFromIni(blank);
        EXPECT_EQ(blankPath.Functions(), explicitPath.Functions());
    }
}

TEST(FilterSampleTest, HostSampleLeavesOutTheDemoHeartbeats) {
    const char* source = std::getenv("COMMLOG_SOURCE_DIR");
    // Building a string from a null pointer is undefined, so the test skips before the variable is
    // used.
    if (!source) GTEST_SKIP() << "COMMLOG_SOURCE_DIR not set (run through ctest)";
    TCommFilter filter(std::string(source) + "/host/filter_log.ini");
    EXPECT_EQ(filter.Functions(), (Texts{"1000", "1001"}));
}

TEST_F(FilterFileTest, HundredThousandPatternsAreLoadedSortedAndOnce) {
    Texts numbers = Numbers(0, 99'999);
    Texts written = numbers;
    // The numbers 0 to 999 go in twice, giving 101,000 entries of which 100,000 must remain. The
    // fixed seed keeps the shuffled order the same on each run.
    written.insert(written.end(), numbers.begin(), numbers.begin() + 1000);
    std::shuffle(written.begin(), written.end(), std::mt19937(7));
    std::string value;
    // The three separators take turns, so 0, 1 and 2 are followed by a comma with a space, a
    // semicolon and a tab.
    for (std::size_t i = 0; i < written.size(); ++i)
        value += written[i] + (i % 3 == 0 ? ", " : i % 3 == 1 ? ";" : "\t");

    TCommFilter filter(Write("[options]\nfunctions=" + value + "\n"));

    Texts expected = numbers;
    std::sort(expected.begin(), expected.end());  // digits: byte order is case-folded order
    EXPECT_EQ(filter.Functions(), expected);
    EXPECT_TRUE(filter.Matches("99999"));
    EXPECT_TRUE(filter.Matches("0"));
    EXPECT_FALSE(filter.Matches("100000"));
}

}  // namespace
