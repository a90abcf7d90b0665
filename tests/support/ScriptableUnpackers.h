// Unpackers driven by a script: a packet's bytes name a scripted packet, a
// body's bytes name a scripted body, so tests decide every value the module
// sees, failures and exceptions included.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CollectObject.h"
#include "ObjectPool.h"
#include "X7CommObject.h"

namespace fake {

struct ScriptedField {
    std::string name;
    char type = 'S';
    int32_t rawLength = 0;
};

struct ScriptedBody {
    std::vector<ScriptedField> fields;
    std::vector<std::vector<Variant>> rows;
    Variant errorInfo;  // answered for "error_info"
    bool throwOnOpen = false;
    int throwAtRow = -1;  // GetValue throws in this row (from 0)
    // Counts answered instead of the real ones, as a broken unpacker might.
    std::optional<int32_t> reportedFields, reportedRows;
};

struct ScriptedPacket {
    bool unpackOk = true;
    int32_t functionNo = 0, senderMark = 0, returnCode = 0, packetMark = 0;
    bool response = false;
    uint8_t priority = 0, language = 0;
    int32_t livingTime = 0, errorNo = 0;
    std::string errorInfo, arInfo;
    int32_t systemNo = 0, headerLength = 0;
    std::vector<uint8_t> body;       // bytes handed out by GetBizBody
    int32_t bizLength = -1;          // -1: the body's size
    std::vector<uint8_t> otherBody;  // for GetOtherBody(len, 54, 82)
    bool otherBodyThrows = false;
};

class Script {
public:
    // Bytes that the scripted header unpacker decodes to this packet.
    std::vector<uint8_t> AddPacket(const ScriptedPacket& packet);
    // Body bytes: firstByte, then the body's id.
    std::vector<uint8_t> AddBody(uint8_t firstByte, const ScriptedBody& body);

    const ScriptedPacket* FindPacket(const void* data, int32_t length) const;
    const ScriptedBody* FindBody(const void* data, int32_t length) const;

    // For fake::ObjectPool::factory.
    IPoolObject* Make(std::string_view className);

    // Calls the module made, for tests that check order or count.
    std::vector<std::string> log;
    int unpacks = 0;

private:
    std::vector<ScriptedPacket> packets_;
    std::vector<ScriptedBody> bodies_;
};

class ScriptedHeaderUnpacker final : public IX7CommDataUnpacker {
public:
    explicit ScriptedHeaderUnpacker(Script& script) : script_(script) {}
    int32_t GetFunctionNo() override { return p_.functionNo; }
    int32_t GetSenderMark() override { return p_.senderMark; }
    int32_t GetReturnCode() override { return p_.returnCode; }
    int32_t GetPacketMark() override { return p_.packetMark; }
    const uint8_t* GetBizBody() override { return body_.get(); }
    int32_t GetBizLength() override;
    int32_t GetHeaderLength() override { return p_.headerLength; }
    bool IsResponse() override { return p_.response; }
    uint8_t GetPriority() override { return p_.priority; }
    uint8_t GetLanguage() override { return p_.language; }
    int32_t GetLivingTime() override { return p_.livingTime; }
    int32_t GetErrorNo() override { return p_.errorNo; }
    std::string GetErrorInfo() override { return p_.errorInfo; }
    std::string GetARInfo() override { return p_.arInfo; }
    int32_t GetSystemNo() override { return p_.systemNo; }
    bool Unpack(const void* data, int32_t len) override;
    const uint8_t* GetOtherBody(int32_t& len, int32_t first, int32_t second) override;

private:
    Script& script_;
    ScriptedPacket p_;
    // Fresh allocations on every unpack, so a stale pointer is caught.
    std::unique_ptr<uint8_t[]> body_;
    std::unique_ptr<uint8_t[]> other_;
};

class ScriptedField_ final : public IBizField {
public:
    std::string GetName() override { return name; }
    char GetFieldType() override { return type; }
    int32_t GetRawLength() override { return rawLength; }
    Variant GetValue() override;

    std::string name;
    char type = ' ';
    int32_t rawLength = 0;
    Variant value;
    bool throws = false;
};

class ScriptedBodyUnpacker final : public IBizUnpacker {
public:
    ScriptedBodyUnpacker(Script& script, std::string kind) : script_(script), kind_(std::move(kind)) {}
    int32_t GetFieldCount() override;
    int32_t GetRowCount() override;
    IBizField* GetField(const Variant& key) override;
    bool Eof() override;
    void Open(const void* data, int32_t len) override;
    void First() override { row_ = 0; }
    void Next() override { ++row_; }

private:
    IBizField* Fill(int index);

    Script& script_;
    std::string kind_;
    ScriptedBody body_;
    bool open_ = false;
    size_t row_ = 0;
    ScriptedField_ field_;
};

}  // namespace fake
