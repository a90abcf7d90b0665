// Unpackers and a translator that note every call made on them, with its
// arguments, in one list, and pass it on to the objects they wrap: what
// an outside host sees of the module, call by call.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CollectObject.h"
#include "X7CommObject.h"
#include "i18n.h"

namespace support {

using CallLog = std::vector<std::string>;

// A buffer handed to an unpacker as its length and bytes: which record or
// body was handed, not only how long it was.
inline std::string Bytes(const void* data, int32_t len) {
    static constexpr char kHex[] = "0123456789abcdef";
    // Gives the length, then at most 16 bytes in hex: the two bytes 0a ff become "2 0aff".
    std::string text = std::to_string(len);
    // A null pointer or a length of zero or less is noted by its number alone, and nothing is
    // read.
    if (!data || len <= 0) return text;
    text += ' ';
    // Unsigned, so the shift below gives an index from 0 to 15; a negative char would index
    // outside kHex.
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (int32_t i = 0; i < len && i < 16; ++i) {
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 15];
    }
    // Marks the cut: 20 bytes show 32 hex digits and the dots. Buffers of equal length that differ
    // only after byte 16 read the same in the log.
    if (len > 16) text += "...";
    return text;
}

// Notes the key and the default text before passing them on; the translation comes back unchanged
// and is not noted. It holds references only, so the wrapped translator and the log must outlive
// it.
class RecordingTranslator final : public ITranslator {
public:
    RecordingTranslator(ITranslator& inner, CallLog& log) : inner_(inner), log_(log) {}
    std::string Translate(std::string_view key, std::string_view defaultText) override {
        log_.push_back("Translate \"" + std::string(key) + "\" \"" + std::string(defaultText) + "\"");
        return inner_.Translate(key, defaultText);
    }

private:
    ITranslator& inner_;
    CallLog& log_;
};

// Owns the unpacker it wraps but shares the log. The getters note their name through Note, without
// the value; Unpack and GetOtherBody note their arguments too.
class RecordingHeader final : public IX7CommDataUnpacker {
public:
    RecordingHeader(std::unique_ptr<IX7CommDataUnpacker> inner, CallLog& log)
        : inner_(std::move(inner)), log_(log) {}
    int32_t GetFunctionNo() override { return Note("GetFunctionNo", inner_->GetFunctionNo()); }
    int32_t GetSenderMark() override { return Note("GetSenderMark", inner_->GetSenderMark()); }
    int32_t GetReturnCode() override { return Note("GetReturnCode", inner_->GetReturnCode()); }
    int32_t GetPacketMark() override { return Note("GetPacketMark", inner_->GetPacketMark()); }
    const uint8_t* GetBizBody() override { return Note("GetBizBody", inner_->GetBizBody()); }
    int32_t GetBizLength() override { return Note("GetBizLength", inner_->GetBizLength()); }
    int32_t GetHeaderLength() override { return Note("GetHeaderLength", inner_->GetHeaderLength()); }
    bool IsResponse() override { return Note("IsResponse", inner_->IsResponse()); }
    uint8_t GetPriority() override { return Note("GetPriority", inner_->GetPriority()); }
    uint8_t GetLanguage() override { return Note("GetLanguage", inner_->GetLanguage()); }
    int32_t GetLivingTime() override { return Note("GetLivingTime", inner_->GetLivingTime()); }
    int32_t GetErrorNo() override { return Note("GetErrorNo", inner_->GetErrorNo()); }
    std::string GetErrorInfo() override { return Note("GetErrorInfo", inner_->GetErrorInfo()); }
    std::string GetARInfo() override { return Note("GetARInfo", inner_->GetARInfo()); }
    int32_t GetSystemNo() override { return Note("GetSystemNo", inner_->GetSystemNo()); }
    bool Unpack(const void* data, int32_t len) override {
        // Noted before the call, so an Unpack that throws still leaves its line.
        log_.push_back("Unpack " + Bytes(data, len));
        return inner_->Unpack(data, len);
    }
    const uint8_t* GetOtherBody(int32_t& len, int32_t first, int32_t second) override {
        // The length goes by reference to the wrapped object and is left out of the line; only the
        // two numbers are noted.
        log_.push_back("GetOtherBody " + std::to_string(first) + " " + std::to_string(second));
        return inner_->GetOtherBody(len, first, second);
    }

private:
    template <class T>
    T Note(const char* name, T value) {
        // The wrapped getter has already run as Note's argument, so a getter that throws leaves no
        // line.
        log_.push_back(name);
        return value;
    }
    std::unique_ptr<IX7CommDataUnpacker> inner_;
    CallLog& log_;
};

// A field wrapper that can be pointed at one field after another. It does not own the field, and
// Wrap must come before any getter, since inner_ starts as null.
class RecordingField final : public IBizField {
public:
    explicit RecordingField(CallLog& log) : log_(log) {}
    void Wrap(IBizField* inner) { inner_ = inner; }
    std::string GetName() override { return Note("GetName", inner_->GetName()); }
    char GetFieldType() override { return Note("GetFieldType", inner_->GetFieldType()); }
    int32_t GetRawLength() override { return Note("GetRawLength", inner_->GetRawLength()); }
    Variant GetValue() override { return Note("GetValue", inner_->GetValue()); }

private:
    template <class T>
    T Note(const char* name, T value) {
        // The indent sets a field's calls under the GetField line of the body they belong to.
        log_.push_back(std::string("  ") + name);
        return value;
    }
    IBizField* inner_ = nullptr;
    CallLog& log_;
};

// The kind starts each of the body's lines, so several bodies can share one log and still be told
// apart. Field calls carry no kind and are placed by the GetField line above them.
class RecordingBody final : public IBizUnpacker {
public:
    RecordingBody(std::unique_ptr<IBizUnpacker> inner, std::string kind, CallLog& log)
        : inner_(std::move(inner)), kind_(std::move(kind)), log_(log), field_(log) {}
    int32_t GetFieldCount() override { return Note("GetFieldCount", inner_->GetFieldCount()); }
    int32_t GetRowCount() override { return Note("GetRowCount", inner_->GetRowCount()); }
    IBizField* GetField(const Variant& key) override {
        log_.push_back(kind_ + " GetField " + key.ToText());
        // One wrapper serves every field, so each GetField redirects the pointers handed out
        // earlier: after asking for A and then B, both pointers read B. A caller must finish with
        // one field before asking for the next.
        field_.Wrap(inner_->GetField(key));
        return &field_;
    }
    bool Eof() override { return Note("Eof", inner_->Eof()); }
    void Open(const void* data, int32_t len) override {
        // Noted first, so a body that throws on opening still shows which bytes it was given.
        log_.push_back(kind_ + " Open " + Bytes(data, len));
        inner_->Open(data, len);
    }
    void First() override {
        log_.push_back(kind_ + " First");
        inner_->First();
    }
    void Next() override {
        log_.push_back(kind_ + " Next");
        inner_->Next();
    }

private:
    template <class T>
    T Note(const char* name, T value) {
        // As in the header's Note, the wrapped call comes first and its line after.
        log_.push_back(kind_ + " " + name);
        return value;
    }
    std::unique_ptr<IBizUnpacker> inner_;
    std::string kind_;
    CallLog& log_;
    // Lives inside the body, so the pointer from GetField is good only as long as this object.
    RecordingField field_;
};

}  // namespace support
