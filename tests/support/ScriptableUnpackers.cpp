/*
 * Plays back scripted packets and bodies that are looked up by an id carried in the bytes
 * themselves. Script stores each one and returns bytes holding its index; an unpacker reads that
 * index back in Unpack or Open, copies the entry and answers its getters from the copy. The
 * unpackers keep a reference to the Script and write to its shared log, so the Script must outlive
 * them.
 */
#include "support/ScriptableUnpackers.h"

#include <cstring>
#include <stdexcept>

namespace fake {

namespace {

constexpr uint8_t kPacketMagic[2] = {'S', 'P'};

// Appends the id with its highest byte first, as ReadId expects: 258 becomes 0, 0, 1, 2.
std::vector<uint8_t> WithId(std::vector<uint8_t> prefix, uint32_t id) {
    for (int shift = 24; shift >= 0; shift -= 8) prefix.push_back(static_cast<uint8_t>(id >> shift));
    return prefix;
}

bool ReadId(const void* data, int32_t length, size_t prefix, uint32_t& id) {
    // A packet needs at least 6 bytes and a body 5; longer input passes and the rest is ignored.
    // The signed comparison also turns away negative lengths.
    if (!data || length < static_cast<int32_t>(prefix + 4)) return false;
    const auto* bytes = static_cast<const uint8_t*>(data) + prefix;
    id = (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
    return true;
}

std::unique_ptr<uint8_t[]> CopyOf(const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) return nullptr;
    auto copy = std::make_unique<uint8_t[]>(bytes.size());
    std::memcpy(copy.get(), bytes.data(), bytes.size());
    return copy;
}

}  // namespace

std::vector<uint8_t> Script::AddPacket(const ScriptedPacket& packet) {
    packets_.push_back(packet);
    return WithId({kPacketMagic[0], kPacketMagic[1]}, static_cast<uint32_t>(packets_.size() - 1));
}

std::vector<uint8_t> Script::AddBody(uint8_t firstByte, const ScriptedBody& body) {
    bodies_.push_back(body);
    return WithId({firstByte}, static_cast<uint32_t>(bodies_.size() - 1));
}

const ScriptedPacket* Script::FindPacket(const void* data, int32_t length) const {
    uint32_t id = 0;
    // ReadId goes first because it rules out null and short data before memcmp reads two bytes.
    if (!ReadId(data, length, 2, id) || std::memcmp(data, kPacketMagic, 2) != 0) return nullptr;
    return id < packets_.size() ? &packets_[id] : nullptr;
}

const ScriptedBody* Script::FindBody(const void* data, int32_t length) const {
    uint32_t id = 0;
    // The first byte is skipped unchecked, so the id alone picks the body.
    if (!ReadId(data, length, 1, id)) return nullptr;
    return id < bodies_.size() ? &bodies_[id] : nullptr;
}

IPoolObject* Script::Make(std::string_view className) {
    if (className == "TX7CommDataUnpacker") return new ScriptedHeaderUnpacker(*this);
    if (className == "TBiz1Unpacker") return new ScriptedBodyUnpacker(*this, "Biz1");
    if (className == "TBiz2Unpacker") return new ScriptedBodyUnpacker(*this, "Biz2");
    return nullptr;
}

int32_t ScriptedHeaderUnpacker::GetBizLength() {
    // A scripted length of 0 or more wins even when it disagrees with the bytes GetBizBody points
    // to.
    return p_.bizLength >= 0 ? p_.bizLength : static_cast<int32_t>(p_.body.size());
}

bool ScriptedHeaderUnpacker::Unpack(const void* data, int32_t len) {
    ++script_.unpacks;
    script_.log.push_back("Unpack");
    const ScriptedPacket* found = script_.FindPacket(data, len);
    // Unknown bytes reset every value to its default, so nothing of the previous packet shows
    // through.
    p_ = found ? *found : ScriptedPacket{};
    if (!found) p_.unpackOk = false;
    // Replacing the buffers frees the old ones, which ends the life of pointers handed out before
    // this call.
    body_ = CopyOf(p_.body);
    other_ = CopyOf(p_.otherBody);
    return p_.unpackOk;
}

const uint8_t* ScriptedHeaderUnpacker::GetOtherBody(int32_t& len, int32_t first, int32_t second) {
    script_.log.push_back("GetOtherBody");
    // Zeroed first, so the caller sees 0 on the throw and null paths too.
    len = 0;
    if (p_.otherBodyThrows) throw std::runtime_error("other body failed");
    if (first != 54 || second != 82 || !other_) return nullptr;
    len = static_cast<int32_t>(p_.otherBody.size());
    return other_.get();
}

Variant ScriptedField_::GetValue() {
    if (throws) throw std::runtime_error("field value failed");
    return value;
}

int32_t ScriptedBodyUnpacker::GetFieldCount() {
    if (!open_) return 0;
    return body_.reportedFields.value_or(static_cast<int32_t>(body_.fields.size()));
}

int32_t ScriptedBodyUnpacker::GetRowCount() {
    if (!open_) return 0;
    return body_.reportedRows.value_or(static_cast<int32_t>(body_.rows.size()));
}

bool ScriptedBodyUnpacker::Eof() { return !open_ || row_ >= body_.rows.size(); }

void ScriptedBodyUnpacker::Open(const void* data, int32_t len) {
    script_.log.push_back("Open:" + kind_);
    // Closed until the lookup succeeds, so after unknown bytes or a throw both counts are 0 and
    // Eof is true.
    open_ = false;
    row_ = 0;
    const ScriptedBody* found = script_.FindBody(data, len);
    if (!found) return;
    if (found->throwOnOpen) throw std::runtime_error("body open failed");
    body_ = *found;
    open_ = true;
}

IBizField* ScriptedBodyUnpacker::Fill(int index) {
    // One field object serves every call, so the next GetField overwrites what an earlier pointer
    // shows. A bad index yields a blank field, not null.
    field_ = ScriptedField_{};
    if (index < 0 || index >= static_cast<int>(body_.fields.size())) return &field_;
    const ScriptedField& def = body_.fields[static_cast<size_t>(index)];
    field_.name = def.name;
    field_.type = def.type;
    field_.rawLength = def.rawLength;
    // A row shorter than the field list leaves the value at its default.
    if (row_ < body_.rows.size() && static_cast<size_t>(index) < body_.rows[row_].size())
        field_.value = body_.rows[row_][static_cast<size_t>(index)];
    // Fixed for the row current now; the default of -1 matches no row.
    field_.throws = static_cast<int>(row_) == body_.throwAtRow;
    return &field_;
}

IBizField* ScriptedBodyUnpacker::GetField(const Variant& key) {
    if (!open_) return Fill(-1);
    if (key.IsInteger()) return Fill(static_cast<int>(key.AsInteger()));
    // Tested before the names, so a scripted field called error_info can be reached by index only.
    if (key.AsText() == "error_info") {
        field_ = ScriptedField_{};
        field_.name = "error_info";
        field_.value = body_.errorInfo;
        return &field_;
    }
    for (size_t i = 0; i < body_.fields.size(); ++i)
        if (body_.fields[i].name == key.AsText()) return Fill(static_cast<int>(i));
    return Fill(-1);
}

}  // namespace fake
