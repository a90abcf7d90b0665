// "X7Comm", the host's communication channel, and the packet header unpacker.
#pragma once

#include <cstdint>
#include <string>

#include "ObjectPool.h"
#include "X7SDK.h"

// Called for every packet on the host's user-interface thread: the packet's
// bytes (valid only during the call), its length and a tag the module ignores.
using PacketCallback = void (*)(const void* data, int32_t length, int32_t tag);

class IX7Comm : public IService {
public:
    // Sets the one packet callback; null unregisters it. After a call with
    // null the channel never calls the earlier callback again.
    virtual void SetPacketCallback(PacketCallback callback, int32_t tag) = 0;

protected:
    ~IX7Comm() = default;
};

// Header unpacker ("TX7CommDataUnpacker"). Every getter answers after any
// Unpack, also after one that failed (then with neutral values). Pointers it
// answers belong to it and stay valid until the next Unpack.
class IX7CommDataUnpacker : public IPoolObject {
public:
    virtual int32_t GetFunctionNo() = 0;                // function number
    virtual int32_t GetSenderMark() = 0;                // sender mark
    virtual int32_t GetReturnCode() = 0;                // return code
    virtual int32_t GetPacketMark() = 0;                // packet mark
    virtual const uint8_t* GetBizBody() = 0;            // main business body, or null
    virtual int32_t GetBizLength() = 0;                 // its length in bytes
    virtual int32_t GetHeaderLength() = 0;              // header length in bytes
    virtual bool IsResponse() = 0;                      // response (true) or request
    virtual uint8_t GetPriority() = 0;                  // priority byte
    virtual uint8_t GetLanguage() = 0;                  // language byte
    virtual int32_t GetLivingTime() = 0;                // living time
    virtual int32_t GetErrorNo() = 0;                   // error number
    virtual std::string GetErrorInfo() = 0;             // error text
    virtual std::string GetARInfo() = 0;                // AR text, "group#id"
    virtual int32_t GetSystemNo() = 0;                  // system number
    // Decodes len bytes at data; true when the packet was understood.
    virtual bool Unpack(const void* data, int32_t len) = 0;
    // The other body selected by the two numbers (the module passes 54 and
    // 82) and its length in len, or null with len 0. May throw.
    virtual const uint8_t* GetOtherBody(int32_t& len, int32_t first, int32_t second) = 0;
};
