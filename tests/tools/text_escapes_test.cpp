#include <gtest/gtest.h>

#include "tools/Options.h"
#include "tools/TextEscapes.h"

namespace {

using namespace dumptool;

TEST(JsonStringTest, EscapesWhatJsonRequiresAndReplacesBrokenUtf8) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"plain", "\"plain\""},
        {"q\"b\\s/", "\"q\\\"b\\\\s/\""},
        {"\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
        {std::string("\x00\x01\x1f\x7f", 4), "\"\\u0000\\u0001\\u001f\\u007f\""},
        {"\xe5\xaf\x86\xe7\xa0\x81", "\"\xe5\xaf\x86\xe7\xa0\x81\""},    // valid UTF-8 kept
        {"\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\""},                    // four-byte form kept
        {"a\xff" "b", "\"a\\ufffdb\""},                                  // stray byte
        {"\xc0\xaf", "\"\\ufffd\\ufffd\""},                              // overlong
        {"\xed\xa0\x80", "\"\\ufffd\\ufffd\\ufffd\""},                   // surrogate
        {"\xe5\xaf", "\"\\ufffd\\ufffd\""},                              // cut short at the end
        {"\xf4\x90\x80\x80", "\"\\ufffd\\ufffd\\ufffd\\ufffd\""},        // above U+10FFFF
    };
    for (const auto& c : cases) EXPECT_EQ(JsonString(c.in), c.out) << c.in;
}

TEST(CsvFieldTest, QuotesOnlyWhenNeeded) {
    EXPECT_EQ(CsvField("10001"), "10001");
    EXPECT_EQ(CsvField(""), "");
    EXPECT_EQ(CsvField("a,b"), "\"a,b\"");
    EXPECT_EQ(CsvField("say \"hi\""), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(CsvField("two\nlines"), "\"two\nlines\"");
    EXPECT_EQ(CsvField("cr\r"), "\"cr\r\"");
    EXPECT_EQ(CsvField(" padded"), "\" padded\"");
}

TEST(PrintableTextTest, KeepsAValueOnItsLine) {
    EXPECT_EQ(PrintableText(std::string("a\nb\\c\x00", 6)), "a\\x0ab\\\\c\\x00");
    EXPECT_EQ(PrintableText("\xe5\xaf\x86"), "\xe5\xaf\x86");
}

TEST(HexDumpTest, SixteenBytesALineWithOffsetsAndText) {
    std::vector<uint8_t> bytes(18);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>('A' + i);
    bytes[1] = 0x00;
    EXPECT_EQ(HexDump(bytes.data(), bytes.size(), "  "),
              "  00000000  41 00 43 44 45 46 47 48  49 4a 4b 4c 4d 4e 4f 50  |A.CDEFGHIJKLMNOP|\n"
              "  00000010  51 52                                             |QR|\n");
    EXPECT_EQ(HexDump(bytes.data() + 16, 2, "", 0x10000),
              "00010000  51 52                                             |QR|\n");
    EXPECT_EQ(HexString(bytes.data(), 3), "410043");
}

TEST(ParseArgsTest, OptionsFilesAndTheEndOfOptions) {
    ParsedArgs p = ParseArgs({"--hex", "a.dat", "--format", "csv", "--", "--show-secrets"});
    EXPECT_TRUE(p.error.empty()) << p.error;
    EXPECT_TRUE(p.options.hex);
    EXPECT_FALSE(p.options.showSecrets);
    EXPECT_EQ(p.options.format, Format::Csv);
    EXPECT_EQ(p.options.files, (std::vector<std::string>{"a.dat", "--show-secrets"}));

    p = ParseArgs({"--help"});
    EXPECT_TRUE(p.help);
    EXPECT_TRUE(p.error.empty());
}

}  // namespace
