/*
 * Fixed inputs and exact expected outputs pin down the dump tool's text helpers, its hex layout
 * and its argument parsing. Broken UTF-8 and control characters run through the escapers, which
 * differ: JSON puts a replacement character for a bad byte, while printable text spells it as
 * \xNN. Width counting is tied to that escaping, so that a column measured before printing fits
 * what is printed. The hex tests also cover hidden ranges, and the last two tests cover options
 * and entry ranges. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "tools/Options.h"
#include "tools/TextEscapes.h"

namespace {

using namespace dumptool;

TEST(JsonStringTest, EscapesWhatJsonRequiresAndReplacesBrokenUtf8) {
    const struct {
        // A std::string, not a char pointer, so that the case starting with a zero byte keeps all
        // its 4 bytes; the length given to its constructor does the same job.
        std::string in;
        std::string out;
    } cases[] = {
        {"plain", "\"plain\""},
        {"q\"b\\s/", "\"q\\\"b\\\\s/\""},
        {"\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
        {std::string("\x00\x01\x1f\x7f", 4), "\"\\u0000\\u0001\\u001f\\u007f\""},
        {"\xe5\xaf\x86\xe7\xa0\x81", "\"\xe5\xaf\x86\xe7\xa0\x81\""},  // valid UTF-8 kept
        {"\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\""},                  // four-byte form kept
        {"a\xff"
         "b",
         "\"a\\ufffdb\""},                                           // stray byte
        {"\xc0\xaf", "\"\\ufffd\\ufffd\""},                          // overlong
        {"\xed\xa0\x80", "\"\\ufffd\\ufffd\\ufffd\""},               // surrogate
        {"\xe5\xaf", "\"\\ufffd\\ufffd\""},                          // cut short at the end
        {"\xf4\x90\x80\x80", "\"\\ufffd\\ufffd\\ufffd\\ufffd\""},    // above U+10FFFF
        {"\xc2\x85\xc2\x9f\xc2\xa0", "\"\\u0085\\u009f\xc2\xa0\""},  // C1 controls; U+00A0 kept
        {"\x9b", "\"\\ufffd\""},                                     // a lone CSI byte
    };
    for (const auto& c : cases) EXPECT_EQ(JsonString(c.in), c.out) << c.in;
}

// Control characters are escaped rather than quoted, so a line break alone brings no quotes, while
// a comma, a quote or a leading space does. Backslashes are doubled, which keeps a literal \x0a in
// the data distinct from an escaped line feed.
TEST(CsvFieldTest, QuotesOnlyWhenNeededAndKeepsEachValueOnItsLine) {
    EXPECT_EQ(CsvField("10001"), "10001");
    EXPECT_EQ(CsvField(""), "");
    EXPECT_EQ(CsvField("a,b"), "\"a,b\"");
    EXPECT_EQ(CsvField("say \"hi\""), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(CsvField("two\nlines"), "two\\x0alines");
    EXPECT_EQ(CsvField("cr\r,"), "\"cr\\x0d,\"");
    EXPECT_EQ(CsvField(" padded"), "\" padded\"");
    EXPECT_EQ(CsvField("back\\slash"), "back\\\\slash");
}

TEST(PrintableTextTest, EscapesEveryControlCharacter) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {std::string("a\nb\\c\x00", 6), "a\\x0ab\\\\c\\x00"},
        {"\x1b[2J\x7f", "\\x1b[2J\\x7f"},
        {"\xe5\xaf\x86", "\xe5\xaf\x86"},                                  // Chinese kept
        {"\xc2\x85|\xc2\x9b|\xc2\xa0", "\\xc2\\x85|\\xc2\\x9b|\xc2\xa0"},  // C1 as UTF-8; U+00A0 kept
        {"\x9b"
         "1m|\x80|\xff",
         "\\x9b"
         "1m|\\x80|\\xff"},                              // lone bytes, C1 ones included
        {"\xe5\xaf|\xc0\xaf", "\\xe5\\xaf|\\xc0\\xaf"},  // cut short, overlong
        {"\xe2\x80\x9b", "\xe2\x80\x9b"},                // 0x9B inside a character
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PrintableText(c.in), c.out) << c.in;
        // The width taken from the raw text must equal that of its escaped form: 1b [2J 7f becomes
        // 4 + 3 + 4 = 11 columns.
        EXPECT_EQ(PrintableWidth(c.in), DisplayWidth(c.out)) << c.in;
    }
}

TEST(DisplayWidthTest, CountsTerminalColumns) {
    EXPECT_EQ(DisplayWidth("abc"), 3u);
    EXPECT_EQ(DisplayWidth("\xe5\xbc\xa0\xe4\xb8\x89"), 4u);  // two wide characters
    EXPECT_EQ(DisplayWidth("e\xcc\x81"), 1u);                 // e and a combining accent
    EXPECT_EQ(DisplayWidth("a\xff"), 2u);                     // a stray byte takes one
    // The result is a byte count, the limit a column count. Here "a" takes one column and the next
    // character two, so a limit of 2 stops after 1 byte; a limit of 3 admits 1 + 3 = 4 bytes.
    EXPECT_EQ(PrefixOfWidth("a\xe5\xbc\xa0"
                            "b",
                            2),
              1u);  // never half a character
    EXPECT_EQ(PrefixOfWidth("a\xe5\xbc\xa0"
                            "b",
                            3),
              4u);
    // A limit wider than the text gives the whole length, not the limit.
    EXPECT_EQ(PrefixOfWidth("ab", 9), 2u);
}

TEST(HexDumpTest, SixteenBytesALineWithOffsetsAndText) {
    std::vector<uint8_t> bytes(18);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>('A' + i);
    // A byte with no printable form shows as a dot in the text column, which keeps one character
    // per byte there.
    bytes[1] = 0x00;
    EXPECT_EQ(HexDump(bytes.data(), bytes.size(), "  "),
              "  00000000  41 00 43 44 45 46 47 48  49 4a 4b 4c 4d 4e 4f 50  |A.CDEFGHIJKLMNOP|\n"
              "  00000010  51 52                                             |QR|\n");
    // The last argument changes only the printed offset; the pointer has already been moved to the
    // slice.
    EXPECT_EQ(HexDump(bytes.data() + 16, 2, "", 0x10000),
              "00010000  51 52                                             |QR|\n");
    EXPECT_EQ(HexString(bytes.data(), 3), "410043");
}

// Hidden ranges are by entry offset, so a slice written from base hides
// what lies in it, across a line's end too.
TEST(HexDumpTest, HiddenBytesShowAsStars) {
    std::vector<uint8_t> bytes(18);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>('A' + i);
    // Each range is an offset and a length: {15, 2} hides bytes 15 and 16, the last of one line
    // and the first of the next.
    const std::vector<ByteRange> hidden = {{1, 2}, {15, 2}};
    EXPECT_EQ(HexDump(bytes.data(), bytes.size(), "", 0, hidden),
              "00000000  41 ** ** 44 45 46 47 48  49 4a 4b 4c 4d 4e 4f **  |A**DEFGHIJKLMNO*|\n"
              "00000010  ** 52                                             |*R|\n");
    EXPECT_EQ(HexDump(bytes.data() + 16, 2, "", 16, hidden),
              "00000010  ** 52                                             |*R|\n");
    std::string hex;
    // The 14 bytes stand at offsets 2 to 15, so the first falls in {1, 2} and the last in {15, 2};
    // the 12 between stay readable.
    AppendHex(hex, bytes.data() + 2, 14, 2, hidden);
    EXPECT_EQ(hex, "**4445464748494a4b4c4d4e4f**");
}

TEST(ParseArgsTest, OptionsFilesAndTheEndOfOptions) {
    ParsedArgs p = ParseArgs({"--hex", "a.dat", "--format", "csv", "--", "--show-secrets"});
    EXPECT_TRUE(p.error.empty()) << p.error;
    EXPECT_TRUE(p.options.hex);
    EXPECT_FALSE(p.options.showSecrets);
    EXPECT_EQ(p.options.format, Format::Csv);
    // After "--" even a known option name is a file, which is why showSecrets stays false above.
    EXPECT_EQ(p.options.files, (std::vector<std::string>{"a.dat", "--show-secrets"}));

    // A filter option takes one value: the file after it stays a file.
    p = ParseArgs({"--field", "a=b=c", "x.dat", "--field=Name=", "--grep", "-", "--errors", "--count", "-"});
    EXPECT_TRUE(p.error.empty()) << p.error;
    // An assertion that stops the test, because the lines below index both entries.
    ASSERT_EQ(p.options.filter.fields.size(), 2u);
    EXPECT_EQ(p.options.filter.fields[0].name, "a");
    // Only the first "=" splits name from value, so "a=b=c" keeps "b=c" whole.
    EXPECT_EQ(p.options.filter.fields[0].value, "b=c");
    EXPECT_EQ(p.options.filter.fields[1].value, "");
    EXPECT_EQ(p.options.filter.greps, std::vector<std::string>{"-"});
    EXPECT_TRUE(p.options.filter.errors && p.options.count);
    // The "-" after --grep was used up as its value; only the last one counts as a file.
    EXPECT_EQ(p.options.files, (std::vector<std::string>{"x.dat", "-"}));

    p = ParseArgs({"--help"});
    EXPECT_TRUE(p.help);
    EXPECT_TRUE(p.error.empty());
}

// Both ends are inclusive. A missing end runs to UINT64_MAX and a missing start is 0, but "-"
// alone, a reversed range and a number too large for 64 bits are refused.
TEST(ParseEntryRangeTest, BoundsAndMalformedRanges) {
    const struct {
        const char* text;
        std::optional<std::pair<uint64_t, uint64_t>> range;
    } cases[] = {
        {"3-7", {{3, 7}}},       {"5", {{5, 5}}},      {"5-", {{5, UINT64_MAX}}},
        {"-4", {{0, 4}}},        {"2-2", {{2, 2}}},    {"5-2", std::nullopt},
        {"-", std::nullopt},     {"", std::nullopt},   {"a", std::nullopt},
        {"1-2-3", std::nullopt}, {"+1", std::nullopt}, {"99999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto range = ParseEntryRange(c.text);
        // Once this holds, a parsed range means the expected one is set too, so dereferencing it
        // below is valid.
        ASSERT_EQ(range.has_value(), c.range.has_value()) << c.text;
        if (range) {
            EXPECT_EQ(std::make_pair(range->first, range->last), *c.range) << c.text;
        }
    }
}

}  // namespace
