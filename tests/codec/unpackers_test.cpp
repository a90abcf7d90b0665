// The three unpackers as the log module drives them: made by class name,
// header getters, the other body, body walks by index and by name, and
// safe answers for any bytes.
#include "codec/Unpackers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "CollectObject.h"
#include "X7CommObject.h"
#include "codec_samples.h"
#include "logformat/BodyRules.h"

namespace {

using codec::BizTable;
using codec::BodyFormat;
using codec::Bytes;
using codec::FieldType;
using codec_samples::AllTypes;
using codec_samples::FullPacket;

// Creates an unpacker by class name and takes ownership of it. The static_cast checks nothing at
// run time, so T must be the interface that the named class implements;
// FactoryMakesTheThreeClassesByExactName proves those pairs with dynamic_cast.
template <class T>
std::unique_ptr<T> Make(std::string_view name) {
    IPoolObject* o = CreateUnpacker(name);
    EXPECT_NE(o, nullptr) << name;
    return std::unique_ptr<T>(static_cast<T*>(o));
}

std::unique_ptr<IX7CommDataUnpacker> Header() { return Make<IX7CommDataUnpacker>("TX7CommDataUnpacker"); }
std::unique_ptr<IBizUnpacker> Body(BodyFormat f) {
    return Make<IBizUnpacker>(f == BodyFormat::Biz1 ? "TBiz1Unpacker" : "TBiz2Unpacker");
}

// The API takes a signed 32-bit length, hence the cast. An empty Bytes arrives as length 0,
// possibly with a null pointer.
bool Unpack(IX7CommDataUnpacker& u, const Bytes& b) { return u.Unpack(b.data(), int32_t(b.size())); }
void Open(IBizUnpacker& u, const Bytes& b) { u.Open(b.data(), int32_t(b.size())); }

// The state required after a failed Unpack: numbers 0, texts empty, pointers null. A getter added
// to the header interface belongs here too, or a stale value in it would go unnoticed.
void ExpectNeutral(IX7CommDataUnpacker& u, const std::string& what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(u.GetFunctionNo(), 0);
    EXPECT_EQ(u.GetSenderMark(), 0);
    EXPECT_EQ(u.GetReturnCode(), 0);
    EXPECT_EQ(u.GetPacketMark(), 0);
    EXPECT_EQ(u.GetBizBody(), nullptr);
    EXPECT_EQ(u.GetBizLength(), 0);
    EXPECT_EQ(u.GetHeaderLength(), 0);
    EXPECT_FALSE(u.IsResponse());
    EXPECT_EQ(u.GetPriority(), 0);
    EXPECT_EQ(u.GetLanguage(), 0);
    EXPECT_EQ(u.GetLivingTime(), 0);
    EXPECT_EQ(u.GetErrorNo(), 0);
    EXPECT_EQ(u.GetErrorInfo(), "");
    EXPECT_EQ(u.GetARInfo(), "");
    EXPECT_EQ(u.GetSystemNo(), 0);
    // Starts at a value no answer gives, so the 0 below can only have been written by the call.
    int32_t len = 99;
    EXPECT_EQ(u.GetOtherBody(len, 54, 82), nullptr);
    EXPECT_EQ(len, 0);
}

// A missing field is still an object, never a null pointer, which is what lets the tests chain
// calls on GetField's answer. Its type is a blank, a character that no real field's type should be
// confused with.
void ExpectEmptyField(IBizField* f) {
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetName(), "");
    EXPECT_EQ(f->GetFieldType(), ' ');
    EXPECT_EQ(f->GetRawLength(), 0);
    EXPECT_TRUE(f->GetValue().IsNull());
}

// A body that could not be read looks like a table with no fields and no rows, already at its end.
// Lookup by index and lookup by name are both tried, since either must give the empty field.
void ExpectEmptyBody(IBizUnpacker& u, const std::string& what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(u.GetFieldCount(), 0);
    EXPECT_EQ(u.GetRowCount(), 0);
    EXPECT_TRUE(u.Eof());
    ExpectEmptyField(u.GetField(Variant(int32_t(0))));
    ExpectEmptyField(u.GetField(Variant("error_info")));
}

// The table as the display reads it: names by index, then values by name,
// raw fields as their length.
BizTable ReadLikeTheDisplay(IBizUnpacker& u) {
    BizTable t;
    for (int32_t i = 0; i < u.GetFieldCount(); ++i) {
        IBizField* f = u.GetField(Variant(i));
        t.fields.push_back({f->GetName(), FieldType(f->GetFieldType())});
    }
    // First rewinds the cursor, so the table can be read from wherever an earlier walk left it.
    // The walk itself ends past the last row.
    for (u.First(); !u.Eof(); u.Next()) {
        auto& row = t.rows.emplace_back();
        for (int32_t j = 0; j < u.GetFieldCount(); ++j) {
            // The index gives the name and the name gives the field. With duplicate names, a later
            // column would therefore show the first one's value, so tables compared through this
            // helper need distinct names.
            IBizField* f = u.GetField(Variant(u.GetField(Variant(j))->GetName()));
            row.push_back(f->GetFieldType() == 'R' ? std::to_string(f->GetRawLength())
                                                   : f->GetValue().ToText());
        }
    }
    return t;
}

// Turns an expected table into what ReadLikeTheDisplay returns: a raw cell of 3 bytes becomes the
// text "3", and other cells stay. It works on its own copy, so the caller's table is untouched.
BizTable WithRawAsLength(BizTable t) {
    for (auto& row : t.rows)
        for (size_t i = 0; i < row.size(); ++i)
            if (t.fields[i].type == FieldType::Raw) row[i] = std::to_string(row[i].size());
    return t;
}

TEST(Unpackers, FactoryMakesTheThreeClassesByExactName) {
    std::unique_ptr<IPoolObject> h(CreateUnpacker("TX7CommDataUnpacker"));
    std::unique_ptr<IPoolObject> b1(CreateUnpacker("TBiz1Unpacker"));
    std::unique_ptr<IPoolObject> b2(CreateUnpacker("TBiz2Unpacker"));
    EXPECT_NE(dynamic_cast<IX7CommDataUnpacker*>(h.get()), nullptr);
    EXPECT_NE(dynamic_cast<IBizUnpacker*>(b1.get()), nullptr);
    EXPECT_NE(dynamic_cast<IBizUnpacker*>(b2.get()), nullptr);
    // The module static_casts; that must land on the same object.
    EXPECT_EQ(static_cast<void*>(static_cast<IBizUnpacker*>(b1.get())), dynamic_cast<void*>(b1.get()));
    // Near misses: no name, wrong case, an unknown number, a trailing blank, and a class that is
    // no unpacker. Each must give null, not the closest match.
    for (std::string_view bad : {"", "tbiz1unpacker", "TBiz3Unpacker", "TX7CommDataUnpacker ", "TCommFilter"})
        EXPECT_EQ(CreateUnpacker(bad), nullptr) << bad;
}

// The values sit at or near the edges of their ranges, so a getter that narrows or changes the
// sign shows up. A priority of 200, for example, would come out as -56 if read as a signed byte.
TEST(HeaderUnpacker, AnswersEveryHeaderValue) {
    const codec::Packet p = FullPacket();
    auto u = Header();
    ASSERT_TRUE(Unpack(*u, codec::EncodePacket(p)));
    EXPECT_EQ(u->GetFunctionNo(), 331100);
    EXPECT_EQ(u->GetSenderMark(), -7);
    EXPECT_EQ(u->GetReturnCode(), INT32_MIN);
    EXPECT_EQ(u->GetPacketMark(), INT32_MAX);
    EXPECT_TRUE(u->IsResponse());
    EXPECT_EQ(u->GetPriority(), 200);
    EXPECT_EQ(u->GetLanguage(), 255);
    EXPECT_EQ(u->GetLivingTime(), 30000);
    EXPECT_EQ(u->GetErrorNo(), -1);
    EXPECT_EQ(u->GetErrorInfo(), p.header.errorInfo);
    EXPECT_EQ(u->GetARInfo(), "grp#12");
    EXPECT_EQ(u->GetSystemNo(), 3);
    // The fixed part of the header takes 50 bytes and the two texts follow: "grp#12" adds 6, so
    // the length is 56 plus the size of the error text.
    EXPECT_EQ(u->GetHeaderLength(), int32_t(50 + p.header.errorInfo.size() + p.header.arInfo.size()));
    ASSERT_EQ(u->GetBizLength(), int32_t(p.body.size()));
    EXPECT_EQ(Bytes(u->GetBizBody(), u->GetBizBody() + u->GetBizLength()), p.body);
}

TEST(HeaderUnpacker, KeepsItsOwnCopyUntilTheNextUnpack) {
    Bytes b = codec::EncodePacket(FullPacket());
    auto u = Header();
    ASSERT_TRUE(Unpack(*u, b));
    const uint8_t* body = u->GetBizBody();
    // The body must lie wholly outside the caller's buffer; a pointer into it would dangle once
    // the buffer is freed below.
    EXPECT_TRUE(body < b.data() || body >= b.data() + b.size());
    const Bytes expected(body, body + u->GetBizLength());
    // Overwritten before it is freed, because freed memory may keep its old bytes and let a
    // borrowed pointer pass by luck.
    std::fill(b.begin(), b.end(), 0);
    b.clear();
    b.shrink_to_fit();
    EXPECT_EQ(Bytes(u->GetBizBody(), u->GetBizBody() + u->GetBizLength()), expected);
    EXPECT_EQ(u->GetARInfo(), "grp#12");
}

TEST(HeaderUnpacker, UnpacksFromItsOwnMemory) {
    // The outer packet's body is itself an encoded packet, so the second Unpack reads from the
    // memory the first one filled. The unpacker must not release or overwrite its old copy before
    // it has taken in the new input.
    codec::Packet inner;
    inner.header.functionNo = 42;
    inner.otherBody = codec_samples::Bytes("inner other");
    codec::Packet outer;
    outer.body = codec::EncodePacket(inner);
    auto u = Header();
    ASSERT_TRUE(Unpack(*u, codec::EncodePacket(outer)));
    ASSERT_TRUE(u->Unpack(u->GetBizBody(), u->GetBizLength()));
    EXPECT_EQ(u->GetFunctionNo(), 42);
    int32_t len = 0;
    const uint8_t* other = u->GetOtherBody(len, 54, 82);
    ASSERT_NE(other, nullptr);
    // The section carries its length separately and need not end in a NUL, so the string is built
    // from pointer and length.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(other), size_t(len)), "inner other");
}

TEST(HeaderUnpacker, OtherBodyIsSelectedByItsTag) {
    codec::Packet p = FullPacket();
    // A second section beside the other body, so that the answer has to depend on the tag and not
    // merely on there being a section.
    p.extraSections = {{1, 1, codec_samples::Bytes("one")}};
    auto u = Header();
    ASSERT_TRUE(Unpack(*u, codec::EncodePacket(p)));
    int32_t len = -1;
    const uint8_t* other = u->GetOtherBody(len, 54, 82);
    ASSERT_EQ(len, int32_t(p.otherBody.size()));
    EXPECT_EQ(Bytes(other, other + len), p.otherBody);
    EXPECT_EQ(u->GetOtherBody(len, 1, 1)[0], 'o');
    EXPECT_EQ(len, 3);
    // Both halves of the tag must match, in order and at full width. 54 + 65536 is 65590, whose
    // low 16 bits are 54 again, so a comparison cut to 16 bits would wrongly find the section.
    for (auto [a, b] :
         std::vector<std::pair<int32_t, int32_t>>{{82, 54}, {54, 0}, {0, 0}, {-54, 82}, {54 + 65536, 82}}) {
        len = -1;
        EXPECT_EQ(u->GetOtherBody(len, a, b), nullptr) << a << "," << b;
        EXPECT_EQ(len, 0);
    }

    // A packet with an empty other body answers the same as one lacking the tag: null and length
    // 0. Reusing the unpacker also shows that the section from the previous packet is gone.
    p.otherBody.clear();
    ASSERT_TRUE(Unpack(*u, codec::EncodePacket(p)));
    len = -1;
    EXPECT_EQ(u->GetOtherBody(len, 54, 82), nullptr);
    EXPECT_EQ(len, 0);
}

TEST(HeaderUnpacker, FileDataPacket) {
    // Bytes that form no table pass through unchanged, since the header unpacker does not
    // interpret the body.
    const Bytes file = codec_samples::Bytes("%PDF-1.4 not a table");
    auto u = Header();
    ASSERT_TRUE(Unpack(*u, codec::EncodeFileDataPacket({}, file)));
    EXPECT_EQ(u->GetFunctionNo(), 9999);
    EXPECT_EQ(Bytes(u->GetBizBody(), u->GetBizBody() + u->GetBizLength()), file);
}

TEST(HeaderUnpacker, MalformedInputFailsWithNeutralGetters) {
    const Bytes good = codec::EncodePacket(FullPacket());
    auto u = Header();
    // Each case starts from a good packet and then fails, so the neutral answers prove that the
    // failure cleared the state. An ASSERT in here leaves only the lambda, and the remaining cases
    // still run.
    auto fails = [&](const void* data, int32_t len, const std::string& what) {
        ASSERT_TRUE(Unpack(*u, good));  // so that stale values would show
        EXPECT_FALSE(u->Unpack(data, len)) << what;
        ExpectNeutral(*u, what);
    };
    fails(nullptr, 0, "null");
    fails(nullptr, 64, "null with a length");
    // The pointer is good in these two, so the length alone must cause the refusal. INT32_MIN is
    // the one value whose negation does not fit in 32 bits.
    fails(good.data(), -1, "negative length");
    fails(good.data(), INT32_MIN, "most negative length");
    // Every proper prefix, from no bytes to all but the last. Together with the trailing byte
    // below, this pins the accepted length to exactly the packet's own.
    for (size_t n = 0; n < good.size(); ++n) fails(good.data(), int32_t(n), "prefix " + std::to_string(n));
    Bytes b = good;
    b[0] ^= 0x20;
    fails(b.data(), int32_t(b.size()), "bad magic");
    b = good;
    b[15] = 0xFF;  // header length
    fails(b.data(), int32_t(b.size()), "header length past the end");
    b = good;
    b.push_back(0);
    fails(b.data(), int32_t(b.size()), "trailing byte");
}

// Each test gets a new fixture, and so a new unpacker, once per format. GetParam is already set
// when members are initialised, which is why u can depend on it. Encode uses the same parameter,
// keeping body and unpacker in step.
class BodyUnpacker : public ::testing::TestWithParam<BodyFormat> {
protected:
    Bytes Encode(const BizTable& t) const { return codec::EncodeBody(t, GetParam()); }
    std::unique_ptr<IBizUnpacker> u = Body(GetParam());
};

TEST_P(BodyUnpacker, WalksLikeTheDisplay) {
    Open(*u, Encode(AllTypes()));
    EXPECT_EQ(u->GetFieldCount(), 6);
    EXPECT_EQ(u->GetRowCount(), 3);
    EXPECT_FALSE(u->Eof());
    // Read without calling First: opening a body has to put the cursor on row one by itself.
    EXPECT_EQ(u->GetField(Variant("error_info"))->GetValue().ToText(), "ok") << "Open is on the first row";
    EXPECT_EQ(ReadLikeTheDisplay(*u), WithRawAsLength(AllTypes()));
    // Walking again gives the same.
    EXPECT_EQ(ReadLikeTheDisplay(*u), WithRawAsLength(AllTypes()));
}

TEST_P(BodyUnpacker, ValuesAreTyped) {
    Open(*u, Encode(AllTypes()));
    // INT64_MIN here and INT64_MAX in the next row rule out a detour through double, which cannot
    // hold the latter exactly. 3.25 is exact in binary, so comparing it with EXPECT_EQ is sound.
    EXPECT_EQ(u->GetField(Variant("amount"))->GetValue().AsInteger(), INT64_MIN);
    EXPECT_EQ(u->GetField(Variant("price"))->GetValue().AsFloat(), 3.25);
    EXPECT_EQ(u->GetField(Variant("flag"))->GetValue().AsText(), "Y");
    IBizField* photo = u->GetField(Variant("photo"));
    EXPECT_EQ(photo->GetFieldType(), 'R');
    EXPECT_EQ(photo->GetRawLength(), 3);
    // The value starts with a NUL byte, so the expected string needs its length of 3; built from
    // the literal alone it would be empty.
    EXPECT_EQ(photo->GetValue().AsText(), std::string("\x00\x01\xff", 3));
    EXPECT_EQ(u->GetField(Variant("amount"))->GetRawLength(), 0) << "not raw";
    u->Next();
    EXPECT_TRUE(u->GetField(Variant("flag"))->GetValue().IsNull()) << "empty char is null";
    EXPECT_EQ(u->GetField(Variant("photo"))->GetRawLength(), 0);
    EXPECT_EQ(u->GetField(Variant("amount"))->GetValue().AsInteger(), INT64_MAX);
    u->Next();
    EXPECT_TRUE(u->GetField(Variant("amount"))->GetValue().IsNull());
    // 300 does not fit in one byte, so a raw length cut to 8 bits would read 44.
    EXPECT_EQ(u->GetField(Variant("photo"))->GetRawLength(), 300);
    // The third Next leaves the last of the three rows. From here fields keep their names but have
    // no values, until First brings row one back.
    u->Next();
    ASSERT_TRUE(u->Eof());
    u->Next();
    EXPECT_TRUE(u->Eof()) << "Next past the end stays there";
    EXPECT_EQ(u->GetField(Variant("fund_account"))->GetName(), "fund_account");
    EXPECT_TRUE(u->GetField(Variant("fund_account"))->GetValue().IsNull()) << "no row past the end";
    EXPECT_EQ(u->GetField(Variant("photo"))->GetRawLength(), 0);
    u->First();
    EXPECT_EQ(u->GetField(Variant(int32_t(0)))->GetValue().ToText(), "10001");
}

TEST_P(BodyUnpacker, KeysTheBodyLacksGiveTheEmptyField) {
    Open(*u, Encode(AllTypes()));
    // The valid indexes are 0 to 5, so -1 and 6 are the nearest misses. The low 32 bits of 1 << 32
    // and of INT64_MIN are all zero, so an index cut to 32 bits would wrongly reach field 0. Names
    // are case-sensitive, and neither a null key nor the float 1.0 counts as an index.
    for (const Variant& key :
         {Variant(int32_t(-1)), Variant(int32_t(6)), Variant(int64_t(1) << 32), Variant(INT64_MIN),
          Variant("missing"), Variant("Error_Info"), Variant(""), Variant(), Variant(1.0)})
        ExpectEmptyField(u->GetField(key));
}

TEST_P(BodyUnpacker, DuplicateNamesAnswerTheFirstField) {
    BizTable t;
    t.fields = {{"a", FieldType::Text}, {"b", FieldType::Text}, {"a", FieldType::Integer}};
    t.rows = {{"first", "b", "3"}};
    Open(*u, Encode(t));
    // The later duplicate stays reachable by its index, and its Integer type tells it apart from
    // the first "a".
    EXPECT_EQ(u->GetField(Variant(int32_t(2)))->GetFieldType(), 'I');
    // Asked right after index 2, whose name is "a" too.
    EXPECT_EQ(u->GetField(Variant("a"))->GetValue().ToText(), "first");
    // Asking for "b" in between moves any remembered position, and "a" must still give the first
    // field.
    EXPECT_EQ(u->GetField(Variant("b"))->GetValue().ToText(), "b");
    EXPECT_EQ(u->GetField(Variant("a"))->GetValue().ToText(), "first");
}

// Names of every length up to past the short-string size and the longest a
// body holds, each answered whole by index and found by itself, also right
// after the field before it was asked.
TEST_P(BodyUnpacker, NamesOfEveryLengthAreAnsweredWhole) {
    BizTable t;
    std::vector<std::string> names;
    // Length n is n - 1 times 'n' plus one closing letter: "b", "nc", "nnd" and so on up to 20
    // characters. Neighbours share a long prefix, so comparing only the beginning would confuse
    // them.
    for (size_t n = 1; n <= 20; ++n) names.push_back(std::string(n - 1, 'n') + static_cast<char>('a' + n));
    names.push_back(std::string(255, 'z'));
    for (const std::string& name : names) t.fields.push_back({name, FieldType::Integer});
    t.rows.emplace_back();
    // Each cell holds its own column number, so a name that finds the wrong field shows up as a
    // wrong number.
    for (size_t i = 0; i < names.size(); ++i) t.rows[0].push_back(std::to_string(i));
    Open(*u, Encode(t));
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(u->GetField(Variant(static_cast<int32_t>(i)))->GetName(), names[i]);
        EXPECT_EQ(u->GetField(Variant(names[i]))->GetValue().AsInteger(), static_cast<int64_t>(i))
            << names[i];
    }
    // A new body with other names: nothing answered from the one before.
    t.fields.resize(1);
    t.fields[0].name = "other";
    t.rows[0].resize(1);
    Open(*u, Encode(t));
    EXPECT_EQ(u->GetField(Variant(int32_t(0)))->GetName(), "other");
    ExpectEmptyField(u->GetField(Variant(names[0])));
}

TEST_P(BodyUnpacker, OpenCopiesAndReplaces) {
    Bytes b = Encode(AllTypes());
    Open(*u, b);
    // Zeroed in place, so the memory stays readable, and an unpacker that had kept the pointer
    // would now read zeros.
    std::fill(b.begin(), b.end(), 0);
    EXPECT_EQ(ReadLikeTheDisplay(*u), WithRawAsLength(AllTypes()));

    BizTable small;
    small.fields = {{"error_info", FieldType::Text}};
    small.rows = {{"x"}};
    // A smaller table over a larger one: one field and one row must remain, with nothing left of
    // the former six and three. It has no raw field, so it is compared as it stands.
    Open(*u, Encode(small));
    EXPECT_EQ(ReadLikeTheDisplay(*u), small);

    // A body inside the header unpacker's memory, which then changes.
    codec::Packet p;
    p.body = Encode(AllTypes());
    auto h = Header();
    ASSERT_TRUE(Unpack(*h, codec::EncodePacket(p)));
    u->Open(h->GetBizBody(), h->GetBizLength());
    // The empty input makes Unpack fail, which resets h and with it the body that u was opened
    // from. u must by now hold its own copy.
    ASSERT_FALSE(Unpack(*h, {}));
    EXPECT_EQ(ReadLikeTheDisplay(*u), WithRawAsLength(AllTypes()));

    u->Open(nullptr, 0);
    ExpectEmptyBody(*u, "null");
}

TEST_P(BodyUnpacker, MalformedBodiesOpenEmpty) {
    const Bytes good = Encode(AllTypes());
    // A good body is opened first, and the count of 6 confirms it, so an empty answer afterwards
    // comes from the bad input. Open returns no status, so the only signs of failure are the empty
    // table and the absence of an exception.
    auto empty = [&](const void* data, int32_t len, const std::string& what) {
        Open(*u, good);
        ASSERT_EQ(u->GetFieldCount(), 6);
        EXPECT_NO_THROW(u->Open(data, len)) << what;
        ExpectEmptyBody(*u, what);
    };
    empty(nullptr, 10, "null with a length");
    empty(good.data(), -5, "negative length");
    for (size_t n = 0; n < good.size(); ++n) empty(good.data(), int32_t(n), "prefix " + std::to_string(n));
    Bytes b = good;
    b.push_back('x');
    empty(b.data(), int32_t(b.size()), "trailing byte");
    // The same table encoded for the other unpacker: intact data, but in a format this one has to
    // refuse.
    const Bytes other =
        codec::EncodeBody(AllTypes(), GetParam() == BodyFormat::Biz1 ? BodyFormat::Biz2 : BodyFormat::Biz1);
    empty(other.data(), int32_t(other.size()), "the other format");
    // Huge counts right after the format bytes.
    for (uint8_t fill : {uint8_t{0xFF}, uint8_t{0x7F}, uint8_t{0x80}}) {
        b = good;
        // Bytes 0 to 2 stay, so the format is still recognised and the damage lies in bytes 3 to
        // 8. As a signed integer a run of 0xFF is -1, 0x7F gives a large positive number and 0x80
        // a negative one, so both signs of a bad count are tried.
        std::fill(b.begin() + 3, b.begin() + 9, fill);
        empty(b.data(), int32_t(b.size()), "counts filled with " + std::to_string(fill));
    }
}

// Runs every TEST_P above once per format, with Biz1 or Biz2 at the end of the test name. Those
// names must be unique, so a third format needs its own branch here as well as in Body.
INSTANTIATE_TEST_SUITE_P(Formats, BodyUnpacker, ::testing::Values(BodyFormat::Biz1, BodyFormat::Biz2),
                         [](const auto& test) { return test.param == BodyFormat::Biz1 ? "Biz1" : "Biz2"; });

// The display picks the body unpacker by the first byte; each format's
// bodies must land on the unpacker that reads them.
TEST(BodyUnpackers, FirstByteSelectsTheFormatThatReadsIt) {
    for (BodyFormat f : {BodyFormat::Biz1, BodyFormat::Biz2}) {
        const Bytes b = codec::EncodeBody(AllTypes(), f);
        const BodyFormat chosen = logformat::ReadsAsBiz2(b[0]) ? BodyFormat::Biz2 : BodyFormat::Biz1;
        EXPECT_EQ(chosen, f);
        auto u = Body(chosen);
        Open(*u, b);
        // The row count shows that the body was really decoded, since the wrong unpacker would
        // open it as empty, with 0 rows.
        EXPECT_EQ(u->GetRowCount(), 3);
    }
}

// The committed fuzz seeds must stay valid inputs as the format evolves.
TEST(FuzzSeeds, StillDecode) {
    const char* root = std::getenv("COMMLOG_SOURCE_DIR");
    // Without the source tree there are no seeds to read, so the test is skipped and does not
    // fail.
    if (!root) GTEST_SKIP() << "COMMLOG_SOURCE_DIR not set";
    const std::filesystem::path corpus = std::filesystem::path(root) / "fuzz" / "corpus";
    // Pairs a seed folder with the decoder its files must satisfy. The lambdas capture nothing, so
    // they convert to plain function pointers.
    struct Target {
        const char* dir;
        bool (*valid)(const Bytes&);
    };
    const Target targets[] = {
        {"fuzz_header_unpacker",
         [](const Bytes& b) { return codec::DecodePacket(b.data(), b.size()).has_value(); }},
        {"fuzz_biz1_unpacker",
         [](const Bytes& b) { return codec::DecodeBody(b.data(), b.size(), BodyFormat::Biz1).has_value(); }},
        {"fuzz_biz2_unpacker",
         [](const Bytes& b) { return codec::DecodeBody(b.data(), b.size(), BodyFormat::Biz2).has_value(); }},
    };
    for (const Target& t : targets) {
        int seen = 0;
        // Looks at the folder's direct entries only. A folder that does not exist throws here,
        // which the test framework reports as a failure.
        for (const auto& entry : std::filesystem::directory_iterator(corpus / t.dir)) {
            std::ifstream in(entry.path(), std::ios::binary);
            // The extra parentheses keep this from being parsed as a function declaration. Stream
            // buffer iterators skip no whitespace, and binary mode leaves line ends alone, so b
            // holds the file byte for byte.
            const Bytes b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_TRUE(t.valid(b)) << entry.path();
            ++seen;
        }
        // An empty folder would pass the loop without checking anything, so at least one seed is
        // required.
        EXPECT_GT(seen, 0) << t.dir;
    }
}

}  // namespace
