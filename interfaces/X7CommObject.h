// "X7Comm", the host's communication channel, and the packet header unpacker
// "TX7CommDataUnpacker".
#pragma once

#include <cstdint>
#include <string>

#include "ObjectPool.h"
#include "X7SDK.h"

// The plug-in's packet callback: the packet's bytes, its length in bytes and
// a tag the plug-in ignores. Call it on the user-interface thread only, once
// per packet, never from inside another call of it: it updates the log
// window directly. The bytes need stay valid only during the call; the
// plug-in copies what it keeps, so the channel may reuse its buffer at once.
// Null data or a length of 0 is ignored; a negative length is a fault of the
// channel. The callback never throws.
using PacketCallback = void (*)(const void* data, int32_t length, int32_t tag);

// Lifetime: the plug-in keeps a plain pointer to the channel from Init until
// Uninit has returned; keep the channel alive that long.
class IX7Comm : public IService {
public:
    // Sets the one packet callback, replacing any earlier one; null
    // unregisters it. Init sets the plug-in's callback with tag 0 (again on
    // a second Init); Uninit, or the log window's destruction with its owner,
    // calls it with null and 0. After a call with null the channel must
    // never call the earlier callback again, also not for packets it has
    // already queued: the plug-in may be unloaded next.
    virtual void SetPacketCallback(PacketCallback callback, int32_t tag) = 0;

protected:
    ~IX7Comm() = default;
};

// Header unpacker ("TX7CommDataUnpacker"), made by the object pool and owned
// by the plug-in until ReleaseObject. The plug-in shares this one object
// between capture (which unpacks every delivered packet to learn its
// function number) and display (which unpacks the record it shows again).
//
// Every getter answers after any Unpack, also after one that failed (then
// with neutral values: 0, false, empty text, null body). Pointers it
// answers belong to it and stay valid until its next Unpack or its release.
// Getters must not throw; only GetOtherBody may.
class IX7CommDataUnpacker : public IPoolObject {
public:
    virtual int32_t GetFunctionNo() = 0;      // function number; 9999 carries file data
    virtual int32_t GetSenderMark() = 0;      // sender mark
    virtual int32_t GetReturnCode() = 0;      // return code
    virtual int32_t GetPacketMark() = 0;      // packet mark
    virtual const uint8_t* GetBizBody() = 0;  // main business body, or null when none
    virtual int32_t GetBizLength() = 0;       // its length in bytes, 0 when none
    virtual int32_t GetHeaderLength() = 0;    // header length in bytes
    virtual bool IsResponse() = 0;            // response (true) or request
    virtual uint8_t GetPriority() = 0;        // priority byte, shown 0 to 255
    virtual uint8_t GetLanguage() = 0;        // language byte, shown 0 to 255
    virtual int32_t GetLivingTime() = 0;      // living time
    virtual int32_t GetErrorNo() = 0;         // error number
    virtual std::string GetErrorInfo() = 0;   // error text
    virtual std::string GetARInfo() = 0;      // AR text, "group#id"
    virtual int32_t GetSystemNo() = 0;        // system number
    // Decodes len bytes at data (len at least 1); true when the packet was
    // understood. The bytes are valid only during the call (capture passes
    // the channel's buffer), so answer body pointers into a copy of your
    // own. Must read nothing beyond len bytes, whatever they hold; a
    // malformed packet answers false, never throws.
    virtual bool Unpack(const void* data, int32_t len) = 0;
    // The other body selected by the two numbers (the plug-in passes 54 and
    // 82) and its length in len, or null with len 0 when the packet has
    // none. Its first byte picks the body unpacker, as for the main body.
    // May throw; the plug-in then treats the packet as having none.
    virtual const uint8_t* GetOtherBody(int32_t& len, int32_t first, int32_t second) = 0;
};
