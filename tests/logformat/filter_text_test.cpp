// The filter language's texts: the errors a bad expression gets, with their
// columns and caret lines, and the canonical form a filter prints back as.
#include <gtest/gtest.h>

#include <string>

#include "logformat/Filter.h"

namespace {

using logformat::ParseFilter;

// Feeds expressions to ParseFilter and checks the text that comes back, either an error or the
// filter's own spelling. A refused expression yields a message and a column counted from 1, from
// which the one-line report and the caret lines are made. An accepted one is printed in canonical
// form and parsed again, and must then print the same. Further cases sit right at the limits on
// nesting, regular expressions and length, to show on which side each limit falls.
TEST(FilterTextTest, BadExpressionsNameTheColumnAndWhatWasExpected) {
    struct Case {
        std::string expression;
        size_t column;
        std::string message;
    };
    // An error at the end of the input points one past the last character: "fn ==" has five, so
    // its column is 6. An unclosed bracket is reported where it opened. Signs of negation and
    // brackets add up to one depth, so 50 of the first and 51 of the second fail at column 101.
    // The last row is 11 + 65536 bytes long and is reported at the first byte over the limit.
    const Case cases[] = {
        {"", 1, "expected an expression"},
        {"   ", 4, "expected an expression"},
        {"fn == ", 7, "expected a value after '=='"},
        {"fn ==", 6, "expected a value after '=='"},
        {"fn == 1 and", 12, "expected an expression after 'and'"},
        {"fn == 1 and or err", 13, "expected a field, a quoted text or '(' after 'and'"},
        {"and", 1, "expected a field, a quoted text or '('"},
        {"== 1", 1, "expected a field, a quoted text or '('"},
        {"foo == 1", 1, "unknown field 'foo'"},
        {"fn.x", 1, "unknown field 'fn.x'"},
        {"body. == 1", 6, "expected a field name after 'body.'"},
        {"fn contains \"3\"", 4, "'contains' compares texts; fn is a number"},
        {"err matches \"3\"", 5, "'matches' compares texts; err is a number"},
        {"ErrorInfo > 3", 11, "'>' compares numbers; ErrorInfo is a text"},
        {"ErrorInfo ~ \"1\"", 11, "'~' matches function-number patterns; ErrorInfo is a text"},
        {"ErrorInfo matches \"a(\"", 19, "bad regular expression: missing ): a("},
        {"ErrorInfo == \"abc", 14, "the quoted text has no closing '\"'"},
        {"err in {499..400}", 9, "the range 499..400 runs from high to low"},
        {"err in {}", 8, "expected a value in the set"},
        {"err in {1 2", 8, "'{' has no matching '}'"},
        {"err in {1 x}", 11, "expected a value or '}' in the set"},
        {"err in {1..}", 12, "expected a number after '..'"},
        {"err in 1", 8, "expected '{' after 'in'"},
        {"err in {1..\"x\"}", 12, "expected a number in the range"},
        {"err in {\"x\"}", 9, "expected a number in the set (err is a number)"},
        {"ErrorInfo in {1..2}", 15, "a range holds numbers; ErrorInfo is a text"},
        {"fn == \"abc\"", 7, "expected a number after '==' (fn is a number)"},
        {"body.amount < \"x\"", 15, "expected a number after '<'"},
        {"fn == 12abc", 7, "'12abc' is not a number"},
        {"fn == 1e999", 7, "the number 1e999 is out of range"},
        {"fn ~ \",\"", 6, "expected a function-number pattern after '~'"},
        {"(fn == 1", 1, "'(' has no matching ')'"},
        {"(fn == 1 fn == 2)", 10, "expected 'and', 'or' or ')' before 'fn'"},
        {"fn == 1)", 8, "')' has no matching '('"},
        {"fn == 1 fn == 2", 9, "expected 'and', 'or' or the end before 'fn'"},
        {"fn = 1", 4, "'=' is not an operator; use '=='"},
        {"request == 1", 9, "'request' stands alone; compare IsResponse for a value"},
        {"text == \"a\"", 6, "'text' takes 'contains' or 'matches'"},
        {"text", 5, "'text' takes 'contains' or 'matches'"},
        // Columns count characters, and each byte outside UTF-8 as one.
        {"\"\xc3\xa9\xe4\xb8\xad\" x", 6, "expected 'and', 'or' or the end before 'x'"},
        {"\"\xff\xe4\xb8\" x", 7, "expected 'and', 'or' or the end before 'x'"},
        // What a message quotes shows no control and stays short.
        {"fn == 1 \x1b[2J", 9, "expected 'and', 'or' or the end before '\\x1b'"},
        {"fn == 1 " + std::string(50, 'x'), 9,
         "expected 'and', 'or' or the end before '" + std::string(40, 'x') + "\xe2\x80\xa6'"},
        {std::string(101, '(') + "fn" + std::string(101, ')'), 101,
         "the filter nests deeper than 100 levels"},
        {std::string(50, '!') + std::string(51, '(') + "fn", 101, "the filter nests deeper than 100 levels"},
        {"fn == 1 or " + std::string(65536, ' '), 65537, "the filter is longer than 65536 bytes"},
    };
    for (const Case& c : cases) {
        const logformat::FilterParse parse = ParseFilter(c.expression);
        // Ends the test at once, as the checks below have no error to look at if the expression
        // was accepted.
        ASSERT_FALSE(parse.filter) << c.expression;
        EXPECT_EQ(parse.error.message, c.message) << c.expression;
        EXPECT_EQ(parse.error.column, c.column) << c.expression;
    }
}

TEST(FilterTextTest, LimitsLeaveRoomForRealExpressions) {
    // Exactly 100 levels, the deepest nesting accepted; the table of errors above refuses 101.
    const std::string nested = std::string(100, '(') + "fn" + std::string(100, ')');
    EXPECT_TRUE(ParseFilter(nested).filter);
    std::string regexes = "ErrorInfo matches \"a\"";
    // Starts at 1 because the text already holds one pattern, so the result has exactly the
    // permitted number. Repeats of the same pattern count separately, or the one added below would
    // not go over the limit.
    for (size_t i = 1; i < logformat::kFilterMaxRegexes; ++i) regexes += " or ErrorInfo matches \"a\"";
    EXPECT_TRUE(ParseFilter(regexes).filter);
    const logformat::FilterParse tooMany = ParseFilter(regexes + " or ErrorInfo matches \"b\"");
    ASSERT_FALSE(tooMany.filter);
    EXPECT_EQ(tooMany.error.message, "more than 64 regular expressions");
    // A long flat chain is no nesting.
    std::string chain = "fn == 0";
    // Gives 4000 comparisons in 54886 bytes, which stays under the length limit of 65536, so that
    // the chain tests depth and nothing else.
    for (int i = 1; i < 4000; ++i) chain += " or fn == " + std::to_string(i);
    EXPECT_TRUE(ParseFilter(chain).filter);
}

TEST(FilterTextTest, AnErrorReadsAsOneLineAndACaretUnderItsColumn) {
    const logformat::FilterParse parse = ParseFilter("fn == 1 and\tfn ==\n");
    ASSERT_FALSE(parse.filter);
    EXPECT_EQ(parse.error.Text(), "expected a value after '==' at column 19");
    // The line break is shown as a blank to keep the expression on one line. The tab is repeated
    // in the caret line, so both lines advance alike whatever the tab width: 11 blanks, the tab
    // and 6 blanks put the caret at column 19.
    EXPECT_EQ(parse.error.CaretLines("fn == 1 and\tfn ==\n"), "fn == 1 and\tfn == \n           \t      ^\n");
    const logformat::FilterParse wide = ParseFilter("\"\xe4\xb8\xad\" ==");
    // The three-byte character takes one place, so quote, character, quote and blank make four
    // blanks before the caret.
    EXPECT_EQ(wide.error.CaretLines("\"\xe4\xb8\xad\" =="), "\"\xe4\xb8\xad\" ==\n    ^\n");
    // A C1 control and a byte outside UTF-8 show as blanks, one column each.
    const std::string odd = "\"\xc2\x9b\xff\" ==";
    const logformat::FilterParse oddParse = ParseFilter(odd);
    EXPECT_EQ(oddParse.error.column, 6u);
    EXPECT_EQ(oddParse.error.CaretLines(odd), "\"  \" ==\n     ^\n");
}

TEST(FilterTextTest, PrintsOneCanonicalSpellingThatParsesBack) {
    struct Case {
        const char* expression;
        const char* printed;
    };
    // Short names and symbols become full names and words, and brackets stay only where the
    // grouping needs them: "and" binds tighter than "or", so the "or" inside an "and" keeps its
    // pair. A bare 12 compared with a text field gains quotes, but body.x keeps "5" and 5 apart,
    // since one compares as text and the other as a number.
    const Case cases[] = {
        {"fn==331100", "FunctionNo == 331100"},
        {"fn == 1 || (err && !request)", "FunctionNo == 1 or ErrorNo and not request"},
        {"(fn == 1 or fn == 2) and err", "(FunctionNo == 1 or FunctionNo == 2) and ErrorNo"},
        {"not (fn == 1 and err)", "not (FunctionNo == 1 and ErrorNo)"},
        {"fn == 1 and (err and (response))", "FunctionNo == 1 and ErrorNo and response"},
        {"not not decoded", "not not decoded"},
        {R"("a\"b\\c")", R"("a\"b\\c")"},
        {R"(ErrorInfo matches "\d+")", R"(ErrorInfo matches "\\d+")"},
        {"err in {302, 400..499 ,0x10}", "ErrorNo in {302 400..499 16}"},
        {"body.x == \"5\" or body.x == 5", "body.x == \"5\" or body.x == 5"},
        {"ANY.\"a b\" contains 7", "any.\"a b\" contains \"7\""},
        {"other.Amount in {\"1\" 2..3}", "other.Amount in {\"1\" 2..3}"},
        {"fn ~ 331100", "FunctionNo ~ \"331100\""},
        {"ErrorInfo == 12", "ErrorInfo == \"12\""},
        {"latency > 1.5 and fn == 100000 and fn > 1e300 and fn > -0",
         "latency > 1.5 and FunctionNo == 100000 and "
         "FunctionNo > 1e+300 and FunctionNo > -0"},
        {"text contains \"x\" or text matches \"y\"", "\"x\" or text matches \"y\""},
        {"sender and mark and err", "SenderMark and PacketMark and ErrorNo"},
    };
    for (const Case& c : cases) {
        const logformat::FilterParse parse = ParseFilter(c.expression);
        // Must be fatal, because the filter is dereferenced just below.
        ASSERT_TRUE(parse.filter) << c.expression << ": " << parse.error.Text();
        EXPECT_EQ(parse.filter->Print(), c.printed) << c.expression;
        // Parsing the printed form and printing it again must change nothing, so the canonical
        // spelling is a fixed point.
        const logformat::FilterParse again = ParseFilter(parse.filter->Print());
        ASSERT_TRUE(again.filter) << c.printed << ": " << again.error.Text();
        EXPECT_EQ(again.filter->Print(), c.printed);
    }
}

}  // namespace
