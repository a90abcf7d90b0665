// The filter language over the three fixture records. Each expression lists
// which of them it matches.
#include <gtest/gtest.h>

#include <string>

#include "FilterFixture.h"

namespace {

using filtertest::Answer;
using filtertest::Request;
using filtertest::TableRecord;
using filtertest::Undecoded;
using logformat::FilterField;
using logformat::FilterVerdict;

// Runs parsed filter expressions against fixture records and compares the outcome with tables of
// expected results. Most tables give three letters, one each for the request, the answer and the
// undecoded entry, in that order. An expression goes through Parsed to become a filter, and
// MatchesOf then turns its three results into such a string. Other tests build their own record,
// to look at byte-exact equality, at which parts a filter asks for, or at verdicts reached before
// decoding.
std::string MatchesOf(const logformat::Filter& filter, const logformat::FilterOptions& options = {}) {
    std::string out;
    // The order here fixes what each letter stands for; changing it would shift the expected
    // strings of the tables.
    for (const TableRecord& record : {Request(), Answer(), Undecoded()})
        out += filter.Matches(record, options) ? 'Y' : 'N';
    return out;
}

logformat::Filter Parsed(std::string_view text) {
    logformat::FilterParse parse = logformat::ParseFilter(text);
    // ADD_FAILURE marks the test as failed without returning, which the fatal macros cannot do in
    // a function that returns a value. The stand-by filter below lets the caller carry on.
    if (!parse.filter) ADD_FAILURE() << text << ": " << parse.error.Text();
    return parse.filter ? *parse.filter : *logformat::ParseFilter("entry").filter;
}

struct Case {
    const char* expression;
    const char* matches;  // request, answer, undecoded
};

// A bare number field holds when it is present and not zero: err is 0 in the request, 302 in the
// answer and absent in the third record, hence NYN. A bare text field holds when it is not empty.
// Since absence fails both == and !=, the third record meets "not fn == 331100" but not "fn !=
// 331100".
TEST(FilterMatchTest, HeaderFieldsCompareAsNumbersAndTexts) {
    const Case cases[] = {
        {"fn == 331100", "YYN"},
        {"FUNCTIONNO==331100", "YYN"},
        {"fn == \"331100\"", "YYN"},  // a quoted number on a number field
        {"fn == 0x50d5c", "YYN"},
        {"fn != 331100", "NNN"},  // an absent field meets no comparison
        {"not fn == 331100", "NNY"},
        {"fn ~ \"3311??\"", "YYN"},
        {"fn ~ \"3312??,1\"", "NNN"},
        {"err in {302 400..499}", "NYN"},
        {"err in {0, 1}", "YNN"},
        {"err", "NYN"},
        {"err > 300 && err <= 302", "NYN"},
        {"sender == 7 and mark == 1 and Priority >= 8", "YNN"},
        {"IsResponse == true", "NYN"},
        {"request", "YNN"},
        {"response", "NYN"},
        {"!request && !response", "NNY"},
        {"ErrorInfo contains \"Funds\"", "NYN"},
        {"ErrorInfo matches \"(?i)^insufficient\"", "NYN"},
        {"ErrorInfo matches \"^insufficient\"", "NNN"},
        {"ErrorInfo", "NYN"},
        {"ErrorInfo == \"\"", "YNN"},
        {"ErrorInfo != \"\"", "NYN"},
        {"ARInfo in {\"grp#12\" \"x\"}", "YNN"},
        {"entry >= 1", "NYY"},
        {"length < 100", "NYY"},
        {"decoded", "YYN"},
        {"not decoded", "NNY"},
        {"fn == 1 or err == 302", "NYN"},
        {"fn == 331100 and (err or entry == 0)", "YYN"},
        {"not (request or response)", "NNY"},
    };
    for (const Case& c : cases) EXPECT_EQ(MatchesOf(Parsed(c.expression)), c.matches) << c.expression;
}

// One row meeting the comparison is enough. The request's amounts are 250.5 and 50, so both "==
// 50" and "!= 50" hold for it, while "not body.amount == 50" fails because a row equals 50. The
// other two records have no amount in their main body and so pass the negated form.
TEST(FilterMatchTest, BodyFieldsMatchWhenAnyRowDoes) {
    const Case cases[] = {
        {"body.amount > 100", "YNN"},
        {"body.AMOUNT == 50", "YNN"},
        {"body.amount == 50.0", "YNN"},      // numbers compare as numbers
        {"body.amount == \"50.0\"", "NNN"},  // quoted texts as texts
        {"body.amount == \"250.5\"", "YNN"},
        {"body.amount != 50", "YNN"},  // the other row differs
        {"not body.amount == 50", "NYY"},
        {"body.amount in {40..60}", "YNN"},
        {"body.amount in {\"50\"}", "YNN"},
        {"body.\"amount\" >= 250.5", "YNN"},
        {"other.amount >= 1000", "NYN"},
        {"other.amount contains \"b\"", "NYN"},  // a row that is no number still meets a text test
        {"other.amount < 5000", "NYN"},
        {"any.amount > 500", "NYN"},
        {"body.amount > 500", "NNN"},
        {"body.code matches \"^A\\d$\"", "NYN"},
        {"body.account ~ \"1000?\"", "YNN"},
        {"body.account", "YNN"},
        {"other.account", "NNN"},
        {"any.msg", "NYN"},
    };
    for (const Case& c : cases) EXPECT_EQ(MatchesOf(Parsed(c.expression)), c.matches) << c.expression;
}

// Equal texts, in a body cell and a header field, for lengths either side
// of what is compared inline.
TEST(FilterMatchTest, TextEqualityWeighsEveryByte) {
    const std::string sixteen(16, 'x');
    const std::string forty(40, 'x');
    // The differing byte sits at the start or at the end, and "517" meets "51" both ways round, so
    // comparing just the shared length would not pass.
    const struct {
        std::string cell, wanted;
        bool equal;
    } cases[] = {
        {"517", "517", true},
        {"517", "518", false},
        {"517", "51", false},
        {"51", "517", false},
        {"", "", true},
        {"", "0", false},
        {"\xe6\x95\xb0", "\xe6\x95\xb0", true},
        {sixteen, sixteen, true},
        {sixteen, sixteen.substr(1) + "y", false},
        {sixteen + "x", sixteen + "y", false},
        {forty, forty, true},
        {forty, "y" + forty.substr(1), false},
        {forty, forty.substr(1) + "y", false},
    };
    for (const auto& c : cases) {
        TableRecord record;
        // The same text goes into the header field and into the second row, so a body match has to
        // get past a first row that differs.
        record.Set(FilterField::ErrorInfo, c.cell).Main(filtertest::TableBody({"note"}, {{"-"}, {c.cell}}));
        // Quoting makes the comparison one of texts; a bare 517 would compare with a body cell as
        // a number.
        const std::string wanted = logformat::QuoteFilterText(c.wanted);
        for (const std::string& subject : {std::string("body.note"), std::string("ErrorInfo")}) {
            EXPECT_EQ(Parsed(subject + " == " + wanted).Matches(record), c.equal) << subject << " " << wanted;
            // The body's first row differs from every wanted text.
            EXPECT_EQ(Parsed(subject + " != " + wanted).Matches(record), !c.equal || subject == "body.note")
                << subject << " " << wanted;
        }
    }
}

TEST(FilterMatchTest, QuotedTextSearchesThePrintedTexts) {
    // The search finds parts of a text and minds case: "1000" is found in the request's "10001" as
    // well as in the answer's "1000".
    const Case cases[] = {
        {"\"Funds\"", "NYN"},
        {"\"funds\"", "NNN"},
        {"text matches \"(?i)funds\"", "NYN"},
        {"text contains \"1000\"", "YYN"},
        {"\"******\"", "YNN"},  // the mask as printed, never the secret
        {"\"s3cret\"", "NNN"},
    };
    for (const Case& c : cases) EXPECT_EQ(MatchesOf(Parsed(c.expression)), c.matches) << c.expression;
}

TEST(FilterMatchTest, ListFieldsAreAbsentWhereTheRecordHasNone) {
    // No record sets the answered field, so its negation holds for all three. The other fields
    // here are set in the answer alone.
    const Case cases[] = {
        {"time >= \"09:00\" and time < \"10:00\"", "NYN"},
        {"time contains \":30:\"", "NYN"},
        {"latency > 10", "NYN"},
        {"latency", "NYN"},
        {"marked", "NYN"},
        {"answered", "NNN"},
        {"not answered", "YYY"},
        {"request and not answered", "YNN"},
    };
    for (const Case& c : cases) EXPECT_EQ(MatchesOf(Parsed(c.expression)), c.matches) << c.expression;
}

TEST(FilterMatchTest, MaskedFieldsAreAbsentUnlessSecretsAreShown) {
    // Even a pattern that fits any text fails, and so does the mask itself: the field counts as
    // missing, not as holding stars.
    const Case cases[] = {
        {"body.password == \"s3cret\"", "NNN"}, {"body.password == \"******\"", "NNN"},
        {"body.password matches \"\"", "NNN"},  {"body.password", "NNN"},
        {"not body.password", "YYY"},
    };
    for (const Case& c : cases) EXPECT_EQ(MatchesOf(Parsed(c.expression)), c.matches) << c.expression;

    const logformat::FilterOptions shown{.showSecrets = true};
    EXPECT_EQ(MatchesOf(Parsed("body.password == \"s3cret\""), shown), "YNN");
    EXPECT_EQ(MatchesOf(Parsed("body.PASSWORD"), shown), "YNN");
}

TEST(FilterMatchTest, AHeaderTestNeverAsksForBodiesOrTexts) {
    // The header part decides each of these for the request, also where it stands last: in
    // "body.amount > 1 and fn == 1" the function number is 331100, so the whole fails without a
    // look at the body.
    for (const char* expression : {"fn == 331100 and err == 0", "fn == 1 and body.amount > 1",
                                   "body.amount > 1 and fn == 1", "\"x\" and not request"}) {
        const logformat::Filter filter = Parsed(expression);
        // A new record for each expression, because nothing clears the flags once they are set.
        const TableRecord request = Request();
        filter.Matches(request);
        EXPECT_FALSE(request.bodiesAsked) << expression;
        EXPECT_FALSE(request.textAsked) << expression;
    }
}

TEST(FilterMatchTest, NeedsNameWhatAReaderMustDecode) {
    // Spells the needs as four fixed places, with a dash for what is not needed. Entry and length
    // alone give "----", so they can be tested before any decoding.
    const auto needs = [](const char* expression) {
        const logformat::FilterNeeds n = Parsed(expression).Needs();
        return std::string{n.header ? 'H' : '-', n.bodies ? 'B' : '-', n.text ? 'T' : '-',
                           n.list ? 'L' : '-'};
    };
    EXPECT_EQ(needs("entry < 5 and length > 2"), "----");
    EXPECT_EQ(needs("fn == 1"), "H---");
    EXPECT_EQ(needs("response"), "H---");
    EXPECT_EQ(needs("decoded"), "H---");
    EXPECT_EQ(needs("other.x or \"y\""), "-BT-");
    EXPECT_EQ(needs("not marked and latency > 1"), "---L");
}

// A record seen before decoding: only what it knows settles the verdict,
// and a peeked function number may yet turn out absent.
TEST(FilterMatchTest, PartialRecordsSettleOnlyWhatTheyKnow) {
    struct PartialCase {
        const char* expression;
        double peeked;
        FilterVerdict verdict;
    };
    // A peeked 5 fails "fn == 331100" whether it stays 5 or turns out absent, so the verdict is
    // final. A peeked 331100 would match, but absence would not, so that one stays open. A settled
    // side can end the matter: "fn == 5 and body.x == 1" fails on a peeked 7 whatever the body
    // holds.
    const PartialCase cases[] = {
        {"fn == 331100", 331100, FilterVerdict::Unknown},
        {"fn == 331100", 5, FilterVerdict::Fails},
        {"fn in {1..9}", 5, FilterVerdict::Unknown},
        {"not fn == 331100", 5, FilterVerdict::Passes},
        {"fn == 5 or body.x == 1", 7, FilterVerdict::Unknown},
        {"fn == 5 and body.x == 1", 7, FilterVerdict::Fails},
        {"entry == 4 and fn == 7", 7, FilterVerdict::Unknown},
        {"entry == 3 and fn == 7", 7, FilterVerdict::Fails},
        {"entry == 4 or fn == 1", 7, FilterVerdict::Passes},
        {"err == 0", 7, FilterVerdict::Unknown},
        {"\"x\" or entry == 4", 7, FilterVerdict::Passes},
    };
    for (const PartialCase& c : cases) {
        TableRecord record;
        record.Set(FilterField::Entry, 4).Peeked(FilterField::FunctionNo, c.peeked);
        EXPECT_EQ(Parsed(c.expression).Evaluate(record), c.verdict) << c.expression << " with " << c.peeked;
        // Holds for the rows that name a body or a text too: they must get their verdict without
        // reading either.
        EXPECT_FALSE(record.bodiesAsked || record.textAsked) << c.expression;
    }
}

// Shorthands of a command line built as expressions: quoted, a value
// compares as itself, and a literal pattern finds only itself.
TEST(FilterMatchTest, BuiltExpressionsTakeTheirInputLiterally) {
    const std::string odd = "a\"b\\c.*";
    TableRecord record = Request();
    record.Set(FilterField::ErrorInfo, odd);
    EXPECT_TRUE(Parsed("ErrorInfo == " + logformat::QuoteFilterText(odd)).Matches(record));
    // The case option stays outside the escaped part, or it would be searched for as text. The
    // request prints "grp#12", which an unescaped dot would match; taken literally, "GRP#1." is
    // not there until the texts are replaced below.
    const logformat::Filter search = Parsed(
        "text matches " + logformat::QuoteFilterText("(?i)" + logformat::LiteralFilterRegex("GRP#1.")));
    EXPECT_FALSE(search.Matches(record));
    record.Printed({"x grp#1. y"});
    EXPECT_TRUE(search.Matches(record));
}

}  // namespace
