// Writes the committed seed corpus of the codec fuzz targets from the
// encoders:  make_fuzz_seeds OUT_DIR  writes OUT_DIR/<target>/<seed>.
// Seeds are kept small; libFuzzer grows its own corpus from them.
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <string>
#include <vector>

#include "codec/PacketCodec.h"
#include "logformat/DumpFormat.h"

namespace {

using codec::BizTable;
using codec::BodyFormat;
using codec::Bytes;
using codec::FieldType;

// The second row holds a negative integer and is otherwise empty, so the seeds include a sign and
// zero-length values of the other types. The cert length is given because the value contains a
// zero byte.
BizTable Login() {
    BizTable t;
    t.fields = {{"error_info", FieldType::Text}, {"client_id", FieldType::Integer},
                {"balance", FieldType::Float},   {"status", FieldType::Char},
                {"password", FieldType::Text},   {"cert", FieldType::Raw}};
    t.rows = {{"ok", "10001", "1250.75", "0", "secret", std::string("\x30\x82\x00\x01", 4)},
              {"", "-5", "", "", "", ""}};
    return t;
}

// Any variant other than 0 and 1 gives the four-row table, whose last row is "600003", "300",
// "3.5". Variants 0 and 1 have no rows.
BizTable Shapes(int variant) {
    BizTable t;
    switch (variant) {
        case 0:  // no fields at all
            break;
        case 1:  // fields, no rows, a duplicate and an empty name
            t.fields = {{"a", FieldType::Integer}, {"a", FieldType::Text}, {"", FieldType::Char}};
            break;
        default:  // a small query result
            t.fields = {
                {"stock_code", FieldType::Text}, {"amount", FieldType::Integer}, {"price", FieldType::Float}};
            for (int i = 0; i < 4; ++i)
                t.rows.push_back(
                    {"60000" + std::to_string(i), std::to_string(i * 100), std::to_string(i) + ".5"});
            break;
    }
    return t;
}

// Creates the target's directory when needed and overwrites an older seed. The stream is tested
// once, after the write, which also catches a file that could not be opened.
void Write(const std::filesystem::path& dir, const std::string& name, const Bytes& bytes) {
    std::filesystem::create_directories(dir);
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + (dir / name).string());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_fuzz_seeds OUT_DIR\n";
        return 2;
    }
    const std::filesystem::path out = argv[1];
    try {
        // Both unpackers get the same four tables under the same names, so their seeds differ only
        // in the encoding.
        for (auto [format, target] : {std::pair{BodyFormat::Biz1, "fuzz_biz1_unpacker"},
                                      std::pair{BodyFormat::Biz2, "fuzz_biz2_unpacker"}}) {
            Write(out / target, "login", codec::EncodeBody(Login(), format));
            for (int v = 0; v < 3; ++v)
                Write(out / target, "shape" + std::to_string(v), codec::EncodeBody(Shapes(v), format));
        }

        const auto header = out / "fuzz_header_unpacker";
        // A default packet, with neither header values nor bodies set.
        Write(header, "bare", codec::EncodePacket({}));
        codec::Packet request;
        // Filled by position, so the values must follow the order in which the header declares its
        // fields.
        request.header = {331100, 7, 0, 1, false, 3, 1, 30, 0, "", "trade#17", 2};
        request.body = codec::EncodeBody(Login(), BodyFormat::Biz1);
        Write(header, "request_biz1", codec::EncodePacket(request));
        // Starts as a copy of the request, so header fields not set below keep the request's
        // values. The body becomes Biz2 while the other body is Biz1, which puts both formats in
        // one packet.
        codec::Packet response = request;
        response.header.response = true;
        response.header.returnCode = -1;
        response.header.errorNo = -330;
        response.header.errorInfo = "no such account";
        response.body = codec::EncodeBody(Shapes(2), BodyFormat::Biz2);
        response.otherBody = codec::EncodeBody(Shapes(1), BodyFormat::Biz1);
        response.extraSections = {{1, 2, {0xAA}}};
        Write(header, "response_other_body", codec::EncodePacket(response));
        Write(header, "file_data", codec::EncodeFileDataPacket({}, Bytes{'%', 'P', 'D', 'F', 0, 1, 2}));

        // commlog-dump: an options byte, then a dump of these packets.
        const auto tool = out / "fuzz_dump_tool";
        // The first byte only holds the place of the options; the entries are appended behind it,
        // and the loop below overwrites it for each seed.
        Bytes dump = {0x00};
        // The last entry is two raw bytes that no encoder made, so the dump also holds something
        // other than an encoded packet.
        for (const Bytes& packet : {codec::EncodePacket(request), codec::EncodePacket(response),
                                    codec::EncodeFileDataPacket({}, Bytes{1, 2, 3}), Bytes{0xAA, 0x9B}})
            logformat::AppendEntry(dump, packet.data(), static_cast<uint32_t>(packet.size()));
        // These seeds share the same entries and differ only in the first byte. The file name
        // carries that byte in decimal: 0x19 becomes dump_25 and 0xB1 becomes dump_177.
        for (const uint8_t options : std::initializer_list<uint8_t>{0x00, 0x19, 0x2A, 0x43, 0x84, 0xB1}) {
            dump[0] = options;
            Write(tool, "dump_" + std::to_string(options), dump);
        }
    } catch (const std::exception& e) {
        std::cerr << "make_fuzz_seeds: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
