#include "tools/EntryDecoder.h"

#include <exception>

#include "codec/Unpackers.h"
#include "logformat/BodyRules.h"
#include "tools/BodyTable.h"

namespace dumptool {

namespace {

IX7CommDataUnpacker& HeaderUnpacker(IPoolObject& object) {
    return static_cast<IX7CommDataUnpacker&>(object);
}

HeaderValues ReadHeader(IX7CommDataUnpacker& h) {
    HeaderValues v;
    v.FunctionNo = h.GetFunctionNo();
    v.SenderMark = h.GetSenderMark();
    v.ReturnCode = h.GetReturnCode();
    v.PacketMark = h.GetPacketMark();
    v.IsResponse = h.IsResponse();
    v.Priority = h.GetPriority();
    v.Language = h.GetLanguage();
    v.LivingTime = h.GetLivingTime();
    v.ErrorNo = h.GetErrorNo();
    v.ErrorInfo = h.GetErrorInfo();
    v.ARInfo = h.GetARInfo();
    v.SystemNo = h.GetSystemNo();
    v.HeaderLength = h.GetHeaderLength();
    v.BizLength = h.GetBizLength();
    return v;
}

void AddNote(std::string& note, const std::string& text) {
    if (!note.empty()) note += "; ";
    note += text;
}

}  // namespace

EntryDecoder::EntryDecoder(bool showSecrets)
    : showSecrets_(showSecrets),
      header_(CreateUnpacker("TX7CommDataUnpacker")),
      biz1_(CreateUnpacker("TBiz1Unpacker")),
      biz2_(CreateUnpacker("TBiz2Unpacker")) {}

EntryDecoder::~EntryDecoder() = default;

IBizUnpacker* EntryDecoder::BodyUnpackerFor(uint8_t firstByte) const {
    IPoolObject* object = logformat::ReadsAsBiz2(firstByte) ? biz2_.get() : biz1_.get();
    return static_cast<IBizUnpacker*>(object);
}

std::optional<Table> EntryDecoder::DecodeBody(const uint8_t* data, int32_t length,
                                              const char* which, std::string& note) {
    IBizUnpacker* unpacker = BodyUnpackerFor(data[0]);
    if (!unpacker) {
        AddNote(note, std::string("no unpacker for the ") + which);
        return std::nullopt;
    }
    try {
        unpacker->Open(data, length);
        // Our unpackers open a malformed body as one without fields.
        if (unpacker->GetFieldCount() <= 0) {
            AddNote(note, std::string("the ") + which + " does not decode");
            return std::nullopt;
        }
        return ReadTable(*unpacker, showSecrets_);
    } catch (const std::exception& e) {
        AddNote(note, std::string("the ") + which + " does not decode: " + e.what());
    } catch (...) {
        AddNote(note, std::string("the ") + which + " does not decode");
    }
    return std::nullopt;
}

DecodedEntry EntryDecoder::Decode(const logformat::Entry& entry) {
    DecodedEntry out;
    out.raw = &entry;
    if (!header_) {
        out.note = "no header unpacker";
        return out;
    }
    IX7CommDataUnpacker& h = HeaderUnpacker(*header_);
    if (!h.Unpack(entry.bytes.data(), static_cast<int32_t>(entry.bytes.size()))) {
        out.note = "the packet does not decode";
        return out;
    }
    out.header = ReadHeader(h);
    bool ok = true;

    int32_t otherLength = 0;
    const uint8_t* other = nullptr;
    try {
        other = h.GetOtherBody(otherLength, logformat::kOtherBodyFirst, logformat::kOtherBodySecond);
    } catch (...) {
        other = nullptr;  // like the window: no other body then
    }

    if (out.header->FunctionNo == logformat::kFileDataFunction) {
        out.body = Table{{logformat::kFileSizeField}, {{std::to_string(out.header->BizLength)}}};
    } else if (const uint8_t* body = h.GetBizBody(); body && out.header->BizLength > 0) {
        out.body = DecodeBody(body, out.header->BizLength, "body", out.note);
        ok = ok && out.body.has_value();
    }
    if (other && otherLength > 0) {
        out.otherBody = DecodeBody(other, otherLength, "other body", out.note);
        ok = ok && out.otherBody.has_value();
    }
    out.decoded = ok;
    return out;
}

}  // namespace dumptool
