#include "bench/BenchPackets.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace bench {

namespace {

struct Column {
    const char* name;
    codec::FieldType type;
};

// Ten columns of an order query; the password column is on the mask list.
constexpr Column kColumns[] = {
    {"fund_account", codec::FieldType::Text},      {"client_name", codec::FieldType::Text},
    {"stock_code", codec::FieldType::Text},        {"entrust_price", codec::FieldType::Float},
    {"entrust_amount", codec::FieldType::Integer}, {"entrust_bs", codec::FieldType::Char},
    {"entrust_no", codec::FieldType::Integer},     {"business_balance", codec::FieldType::Float},
    {"exchange_type", codec::FieldType::Text},     {"password", codec::FieldType::Text},
};
constexpr int kColumnCount = static_cast<int>(std::size(kColumns));

// Row, column and seed are folded into one number, so row 2, column 3, seed 1 gives 62 + 21 + 131
// = 214: integer 100214, float 214.14, text v600214.
std::string Value(codec::FieldType type, int row, int col, int seed) {
    const int n = row * 31 + col * 7 + seed * 131;
    switch (type) {
        case codec::FieldType::Integer:
            return std::to_string(100000 + n);
        case codec::FieldType::Float: {
            std::string text = std::to_string(n % 1000);
            text += '.';
            // The fraction is not zero-padded: 205 becomes 205.5, so the text length varies
            // between cells.
            text += std::to_string(n % 100);
            return text;
        }
        case codec::FieldType::Char:
            // Depends on the row's parity alone; column and seed have no effect here.
            return (row & 1) ? "1" : "2";
        case codec::FieldType::Text:
        case codec::FieldType::Raw:
            break;
    }
    std::string text(1, 'v');
    text += std::to_string(600000 + n);
    return text;
}

codec::PacketHeader Header(int32_t functionNo) {
    codec::PacketHeader h;
    h.functionNo = functionNo;
    h.senderMark = 7;
    h.packetMark = 12345;
    h.response = true;
    h.priority = 3;
    h.language = 1;
    h.livingTime = 30;
    h.arInfo = "trade#1";
    h.systemNo = 2;
    return h;
}

}  // namespace

codec::Bytes TableBody(int rows, int fields, codec::BodyFormat format, int seed) {
    codec::BizTable table;
    for (int c = 0; c < fields; ++c) {
        const Column& column = kColumns[c % kColumnCount];
        std::string name = column.name;
        // Past ten columns the list repeats with a suffix that keeps names distinct: column 23
        // becomes entrust_price_2.
        if (c >= kColumnCount) {
            name += '_';
            name += std::to_string(c / kColumnCount);
        }
        table.fields.push_back({name, column.type});
    }
    // The rows must exist before the loop indexes them; a negative count would turn into a huge
    // size here.
    table.rows.resize(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < fields; ++c)
            table.rows[static_cast<size_t>(r)].push_back(
                Value(table.fields[static_cast<size_t>(c)].type, r, c, seed));
    return codec::EncodeBody(table, format);
}

codec::Bytes TablePacket(int rows, int fields, codec::BodyFormat format, int32_t functionNo, int seed) {
    codec::Packet packet;
    packet.header = Header(functionNo);
    packet.body = TableBody(rows, fields, format, seed);
    return codec::EncodePacket(packet);
}

codec::Bytes SizedPacket(size_t size, int32_t functionNo) {
    codec::Packet packet;
    packet.header = Header(functionNo);
    packet.body = TableBody(1, 3, codec::BodyFormat::Biz1, 0);
    const size_t bare = codec::EncodePacket(packet).size();
    // Must precede the subtraction below, which is unsigned and would wrap. A size equal to the
    // bare one is accepted and adds no padding.
    if (size < bare) throw std::invalid_argument("SizedPacket: at least " + std::to_string(bare) + " bytes");
    // The error text is carried as is, so it pads the packet byte for byte.
    packet.header.errorInfo.assign(size - bare, 'e');
    codec::Bytes bytes = codec::EncodePacket(packet);
    if (bytes.size() != size) throw std::logic_error("SizedPacket: padding did not add up");
    return bytes;
}

SpreadPacket::SpreadPacket(const codec::Bytes& packet)
    : buffer_(kCopies * kStride + packet.size() + 4096), size_(packet.size()) {
    // The first copy starts on a page, so copy k lies at offset 64 * k.
    const auto base = reinterpret_cast<uintptr_t>(buffer_.data());
    start_ = (4096 - base % 4096) % 4096;
    for (size_t k = 0; k < kCopies; ++k)
        std::copy(packet.begin(), packet.end(), buffer_.data() + start_ + k * kStride);
}

}  // namespace bench
