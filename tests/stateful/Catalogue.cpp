#include "stateful/Catalogue.h"

namespace stateful {

namespace {

// The values index the vector in MakeBodies, which is sized to 8 by hand, so a new body needs both
// an enumerator and a larger size.
enum BodyId { kFull, kNoRows, kLong, kThrowOnOpen, kThrowInRow, kWide, kTall, kVeryWide };

std::vector<BodySpec> MakeBodies() {
    std::vector<BodySpec> bodies(8);
    // Masks are expected on "password" and "Fund_Password" only. "bk_password" and "password_x"
    // contain the word but count as unmasked, and one field has an empty name.
    bodies[kFull].fields = {{"client_id"},     {"password", 'S', 0, true}, {"Fund_Password", 'S', 0, true},
                            {"note", 'R', 12}, {"bk_password", 'R', 7},    {""},
                            {"password_x"}};
    bodies[kFull].rows = {{"10001", "secret", "s2", "n", "p", "empty-name", "px"},
                          {"10002", "other", "s3", "m", "q", "", "py"}};
    bodies[kFull].errorInfo = "ok";
    bodies[kNoRows].fields = {{"a"}, {"b"}};
    bodies[kLong].fields = {{"seq"}};
    for (int i = 1; i <= 12; ++i) bodies[kLong].rows.push_back({"r" + std::to_string(i)});
    bodies[kLong].errorInfo = "long";
    bodies[kThrowOnOpen].fields = {{"a"}};
    bodies[kThrowOnOpen].rows = {{"1"}};
    bodies[kThrowOnOpen].throwOnOpen = true;
    bodies[kThrowInRow].fields = {{"len", 'R', 3}, {"name"}, {"password", 'S', 0, true}};
    bodies[kThrowInRow].rows = {{"", "a", "x"}, {"", "b", "y"}, {"", "c", "z"}};
    // Counted from 0: the row with "a" can be read, the row with "b" throws.
    bodies[kThrowInRow].throwAtRow = 1;
    for (int i = 0; i < 15; ++i) bodies[kWide].fields.push_back({"f" + std::to_string(i)});
    // The row has to exist before rows[0] is filled below, where v0 to v14 line up with f0 to f14.
    bodies[kWide].rows.emplace_back();
    for (int i = 0; i < 15; ++i) bodies[kWide].rows[0].push_back("v" + std::to_string(i));
    // Tall then very wide asks for both at once if the grid is not reshaped in one step.
    bodies[kTall].fields = {{"n"}};
    for (int i = 1; i <= 300; ++i) bodies[kTall].rows.push_back({std::to_string(i)});
    bodies[kVeryWide].rows.emplace_back();
    for (int i = 0; i < 300; ++i) {
        bodies[kVeryWide].fields.push_back({"c" + std::to_string(i)});
        bodies[kVeryWide].rows[0].push_back(std::to_string(i));
    }
    return bodies;
}

// The expected group and id are given by hand, not computed from arInfo. The table's rule is a
// split at the first '#': "a#b#c" gives "a" and "b#c", while "abc" has no '#' and is all id. With
// a NUL, "x\0y#z" gives "x" and "z": the group stops at the NUL, but the '#' after it still
// splits.
PacketSpec Header(int32_t functionNo, const std::string& arInfo, std::string group, std::string id) {
    PacketSpec p;
    p.header.functionNo = functionNo;
    p.header.arInfo = arInfo;
    p.arGroup = std::move(group);
    p.arId = std::move(id);
    return p;
}

std::vector<PacketSpec> MakePackets() {
    std::vector<PacketSpec> packets;
    // A main body with every kind of field and a long other body.
    PacketSpec p = Header(100, "grp#12", "grp", "12");
    p.header.senderMark = 11;
    p.header.returnCode = -3;
    p.header.packetMark = 21;
    p.header.response = true;
    p.header.priority = 200;
    p.header.language = 3;
    p.header.livingTime = 30;
    p.header.errorNo = 4;
    p.header.errorInfo = "fine";
    p.header.systemNo = 5;
    p.header.headerLength = 40;
    p.body = kFull, p.bodyFirstByte = 'A';
    p.other = kLong, p.otherFirstByte = '!';
    packets.push_back(p);
    // A wide body and no other body.
    p = Header(200, "abc", "", "abc");
    p.body = kWide, p.bodyFirstByte = '0';
    packets.push_back(p);
    // File data: the file-size layout for both bodies.
    p = Header(9999, "#7", "", "7");
    p.header.bizLength = 4096;
    p.body = kFull, p.bodyFirstByte = 'B';
    p.other = kFull, p.otherFirstByte = '/';
    packets.push_back(p);
    // A failed unpack, and an other body without rows.
    p = Header(300, "a#b#c", "a", "b#c");
    p.header.unpackOk = false;
    p.body = kFull, p.bodyFirstByte = 'C';
    p.other = kNoRows, p.otherFirstByte = '#';
    packets.push_back(p);
    // Bodies that throw when opened.
    p = Header(400, "g#", "g", "");
    p.body = kThrowOnOpen, p.bodyFirstByte = 'D';
    p.other = kThrowOnOpen, p.otherFirstByte = '$';
    packets.push_back(p);
    // A value that throws in the second row; a full other body.
    p = Header(500, "x#1", "x", "1");
    p.body = kThrowInRow, p.bodyFirstByte = 'E';
    p.other = kFull, p.otherFirstByte = '%';
    packets.push_back(p);
    // No body; asking for the other body throws; a NUL inside the AR text.
    p = Header(-7, std::string("x\0y#z", 5), "x", "z");
    p.header.otherBodyThrows = true;
    packets.push_back(p);
    // A body length without a body.
    p = Header(600, "", "", "");
    p.header.bizLength = 5;
    packets.push_back(p);
    // A long main body, a wide other body.
    p = Header(700, "q#r", "q", "r");
    p.body = kLong, p.bodyFirstByte = 'F';
    p.other = kWide, p.otherFirstByte = '&';
    packets.push_back(p);
    // 300 rows of one field; one row of 300 fields.
    p = Header(800, "t#1", "t", "1");
    p.body = kTall, p.bodyFirstByte = 'G';
    packets.push_back(p);
    p = Header(801, "w#1", "w", "1");
    p.body = kVeryWide, p.bodyFirstByte = '\'';
    packets.push_back(p);
    // Requests and answers the record list pairs by function, sender and
    // packet mark: two of mark 1, one of mark 2, an error answer.
    const struct {
        int32_t mark;
        bool response;
        int32_t errorNo;
    } pairs[] = {{1, false, 0}, {1, true, 0}, {2, false, 0}, {2, true, 0}, {1, true, 7}};
    for (const auto& [mark, response, errorNo] : pairs) {
        p = Header(900, "p#" + std::to_string(mark), "p", std::to_string(mark));
        p.header.senderMark = 3;
        p.header.packetMark = mark;
        p.header.response = response;
        p.header.errorNo = errorNo;
        packets.push_back(p);
    }
    // A request with a body, whose summary masks its passwords.
    p.header.response = false;
    p.header.errorNo = 0;
    p.body = kFull, p.bodyFirstByte = 'H';
    packets.push_back(p);
    return packets;
}

// Leaves out the masked flag: it is an expectation about the window, and the unpacker hands out
// the plain value.
fake::ScriptedBody Scripted(const BodySpec& spec) {
    fake::ScriptedBody body;
    for (const FieldSpec& f : spec.fields) body.fields.push_back({f.name, f.type, f.rawLength});
    for (const auto& row : spec.rows) {
        body.rows.emplace_back();
        for (const std::string& value : row) body.rows.back().emplace_back(value);
    }
    body.errorInfo = Variant(spec.errorInfo);
    body.throwOnOpen = spec.throwOnOpen;
    body.throwAtRow = spec.throwAtRow;
    return body;
}

}  // namespace

const std::vector<BodySpec>& Bodies() {
    static const std::vector<BodySpec> bodies = MakeBodies();
    return bodies;
}

const std::vector<PacketSpec>& Packets() {
    static const std::vector<PacketSpec> packets = MakePackets();
    return packets;
}

// Everything but unpackOk keeps its default, so it has no bodies and empty labels.
const PacketSpec& UnknownPacket() {
    static const PacketSpec unknown = [] {
        PacketSpec p;
        p.header.unpackOk = false;
        return p;
    }();
    return unknown;
}

std::vector<std::vector<uint8_t>> Register(fake::Script& script) {
    std::vector<std::vector<uint8_t>> bytes;
    for (const PacketSpec& spec : Packets()) {
        // A copy, so the body bytes filled in below do not reach the shared table.
        fake::ScriptedPacket packet = spec.header;
        if (spec.body >= 0)
            packet.body =
                script.AddBody(spec.bodyFirstByte, Scripted(Bodies()[static_cast<size_t>(spec.body)]));
        if (spec.other >= 0)
            packet.otherBody =
                script.AddBody(spec.otherFirstByte, Scripted(Bodies()[static_cast<size_t>(spec.other)]));
        bytes.push_back(script.AddPacket(packet));
    }
    return bytes;
}

// The index is not checked and must be from 0 to Packets().size() - 1. The script dies with the
// lambda; only the bytes are kept, for the rest of the run.
const std::vector<uint8_t>& PacketBytes(int i) {
    static const std::vector<std::vector<uint8_t>> bytes = [] {
        fake::Script script;
        return Register(script);
    }();
    return bytes[static_cast<size_t>(i)];
}

}  // namespace stateful
