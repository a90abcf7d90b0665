// Writes the committed seeds of fuzz_module_path from the encoders:
//   make_module_path_seeds OUT_DIR  writes OUT_DIR/fuzz_module_path/<seed>.
// Each seed is a capacity byte and steps (control, 16-bit length, packet);
// fuzz/ModulePath.h describes the control byte.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "codec/PacketCodec.h"

namespace {

using codec::BizTable;
using codec::BodyFormat;
using codec::Bytes;
using codec::FieldType;

// Control byte values.
enum : uint8_t { kNone = 0, kHead = 1, kUp = 2, kDown = 3, kLast = 4, kJump = 5, kClear = 6, kCapacity = 7 };
// Bit 3, clear of the control values 0 to 7, so it can be combined with each of them.
constexpr uint8_t kSwitch = 8;
// Puts the argument in the upper four bits, so it must be 0 to 15. kJump | Arg(3) is 0x35, and
// kCapacity | Arg(0) | kSwitch is 0x0F.
constexpr uint8_t Arg(int a) { return static_cast<uint8_t>(a << 4); }

class Seed {
public:
    explicit Seed(uint8_t capacityByte) { bytes_.push_back(capacityByte); }
    // Writes the length high byte first: a packet of 300 bytes gives 0x01, 0x2C. Only 16 bits are
    // kept, so a packet must not exceed 65535 bytes. Returning the seed lets steps be chained in
    // the order they are to be replayed.
    Seed& Step(uint8_t control, const Bytes& packet) {
        bytes_.push_back(control);
        bytes_.push_back(static_cast<uint8_t>(packet.size() >> 8));
        bytes_.push_back(static_cast<uint8_t>(packet.size()));
        bytes_.insert(bytes_.end(), packet.begin(), packet.end());
        return *this;
    }
    const Bytes& bytes() const { return bytes_; }

private:
    Bytes bytes_;
};

// client_id appears twice with different types, and the second row is empty in every column. The
// cert value needs its explicit length of 4, since a plain C string would end at the zero byte.
BizTable Login() {
    BizTable t;
    t.fields = {{"error_info", FieldType::Text}, {"client_id", FieldType::Integer},
                {"balance", FieldType::Float},   {"FUND_PASSWORD", FieldType::Text},
                {"cert", FieldType::Raw},        {"client_id", FieldType::Text}};
    t.rows = {{"ok", "10001", "1250.75", "secret", std::string("\x30\x82\x00\x01", 4), "dup"},
              {"", "", "", "", "", ""}};
    return t;
}

// Row 3 is "600003", "300", "3.5", "B". From row 10 on the code grows to seven characters, as in
// "6000010". With no rows the table still has its four fields.
BizTable Query(int rows) {
    BizTable t;
    t.fields = {{"stock_code", FieldType::Text},
                {"amount", FieldType::Integer},
                {"price", FieldType::Float},
                {"bs", FieldType::Char}};
    for (int i = 0; i < rows; ++i)
        t.rows.push_back(
            {"60000" + std::to_string(i), std::to_string(i * 100), std::to_string(i) + ".5", "B"});
    return t;
}

// The header is filled by position, so these values must stay in the order in which its fields are
// declared.
codec::Packet Request(int32_t functionNo, const BizTable& body, BodyFormat format) {
    codec::Packet p;
    p.header = {functionNo, 7, 0, 1, false, 200, 1, 30, 0, "", "trade#17", 2};
    p.body = codec::EncodeBody(body, format);
    return p;
}

// Works on its own copy of the packet and marks it as a response before encoding. The other body
// has its own format, so one packet can mix Biz1 and Biz2.
Bytes WithOther(codec::Packet p, const BizTable& other, BodyFormat format) {
    p.header.response = true;
    p.otherBody = codec::EncodeBody(other, format);
    return codec::EncodePacket(p);
}

// Replaces a seed of the same name. A failed open also leaves the stream in a failed state, so the
// one test after the write covers both.
void Write(const std::filesystem::path& dir, const std::string& name, const Seed& seed) {
    std::filesystem::create_directories(dir);
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(seed.bytes().data()), std::streamsize(seed.bytes().size()));
    if (!out) throw std::runtime_error("cannot write " + (dir / name).string());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_module_path_seeds OUT_DIR\n";
        return 2;
    }
    const std::filesystem::path dir = std::filesystem::path(argv[1]) / "fuzz_module_path";
    // A standard exception from an encoder or from Write ends the run with status 1; seeds written
    // before it stay on disk. Wrong usage gives 2 instead.
    try {
        const Bytes login = codec::EncodePacket(Request(331100, Login(), BodyFormat::Biz1));
        const Bytes query = WithOther(Request(400, Query(12), BodyFormat::Biz2), Query(2), BodyFormat::Biz1);
        const Bytes heartbeat = codec::EncodePacket(Request(1000, {}, BodyFormat::Biz1));
        const Bytes file = codec::EncodeFileDataPacket({}, Bytes{'%', 'P', 'D', 'F', 0, 1, 2});
        const Bytes fileWithOther =
            WithOther(Request(codec::kFileDataFunction, {}, BodyFormat::Biz1), Query(1), BodyFormat::Biz2);
        const Bytes garbage{0x00, 0x01, 0xFF, 0x42, 0x21};

        // The last two steps have empty packets, with length 0, and put kDown straight after
        // kClear.
        Write(dir, "navigation",
              Seed(2)
                  .Step(kNone, login)
                  .Step(kSwitch, query)
                  .Step(kHead, garbage)
                  .Step(kUp | kSwitch, query)
                  .Step(kDown, login)
                  .Step(kLast, file)
                  .Step(kJump | Arg(3), query)
                  .Step(kJump | Arg(0), login)
                  .Step(kClear, {})
                  .Step(kDown, {}));
        // A filtered packet moves the shared header unpacker on before the
        // switch button is clicked.
        Write(dir, "stale_other_body",
              Seed(4)
                  .Step(kNone, query)
                  .Step(kSwitch, heartbeat)
                  .Step(kNone, query)
                  .Step(kHead, heartbeat)
                  .Step(kSwitch, heartbeat));
        // Starts from capacity byte 0 and then mixes capacity steps with packets, with arguments
        // from 0 to 15. The 15 comes twice running, so the same step is also repeated.
        Write(dir, "capacity",
              Seed(0)
                  .Step(kCapacity | Arg(6), login)
                  .Step(kNone, query)
                  .Step(kNone, file)
                  .Step(kCapacity | Arg(3), fileWithOther)
                  .Step(kCapacity | Arg(0) | kSwitch, query)
                  .Step(kCapacity | Arg(15), login)
                  .Step(kCapacity | Arg(15), login)
                  .Step(kCapacity | Arg(2) | kSwitch, fileWithOther));
        Write(dir, "single", Seed(0).Step(kSwitch, fileWithOther));
    } catch (const std::exception& e) {
        std::cerr << "make_module_path_seeds: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
