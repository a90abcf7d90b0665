// The printable form of a packet's text. commlog-dump's tests hold the
// control characters and the short forms; these hold the edges of UTF-8
// and what the escapes are appended to.
#include <gtest/gtest.h>

#include <string>

#include "logformat/PrintableText.h"

namespace {

TEST(PrintableTextTest, KeepsWellFormedUtf8AndEscapesEveryOtherByte) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},            // four-byte form kept
        {"\xdf\xbf|\xef\xbf\xbf", "\xdf\xbf|\xef\xbf\xbf"},  // last two- and three-byte forms
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},                 // surrogate
        {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},        // above U+10FFFF
        {"\xe0\x80\xaf|\xf0\x80\x80\xaf", "\\xe0\\x80\\xaf|\\xf0\\x80\\x80\\xaf"},  // overlong
        {"\xf0\x9f\x98", "\\xf0\\x9f\\x98"},                                        // cut short at the end
        {"\xc2", "\\xc2"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(logformat::PrintableText(c.in), c.out) << c.in;
}

TEST(PrintableTextTest, AppendsAfterWhatIsThereAndDoublesTheQuoteAsked) {
    std::string out = "k=";
    logformat::AppendPrintable(out, "a\"b\\\n");
    EXPECT_EQ(out, "k=a\"b\\\\\\x0a");
    out = "\"";
    logformat::AppendPrintable(out, "say \"hi\"\t", '"');
    EXPECT_EQ(out, "\"say \"\"hi\"\"\\x09");
}

}  // namespace
