// The output of commlog-dump: a buffer in front of the stream, written out
// whenever it holds a slice, so no entry's output is ever built whole in
// memory. Escaping writers append to Buffer() and call Drain() between
// slices of their input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace dumptool {

class Output {
public:
    static constexpr size_t kSlice = 64 * 1024;

    explicit Output(std::ostream& out) : out_(out) { buffer_.reserve(2 * kSlice); }
    ~Output() { Flush(); }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    Output& operator<<(std::string_view text) {
        buffer_ += text;
        Drain();
        return *this;
    }
    Output& operator<<(char c) {
        buffer_ += c;
        return *this;
    }
    Output& operator<<(uint64_t n);
    Output& operator<<(int64_t n);

    std::string& Buffer() { return buffer_; }
    // Writes the buffer out once it holds a slice (to the stream's own
    // buffer; Flush() goes on through it).
    void Drain() {
        if (buffer_.size() >= kSlice) WriteOut();
    }
    // Writes everything through to the stream's destination; false once the
    // stream failed.
    bool Flush();
    bool Good() const { return out_.good(); }

private:
    void WriteOut();

    std::ostream& out_;
    std::string buffer_;
};

// Calls fn on consecutive pieces of text of about Output::kSlice bytes,
// cut only before a byte that starts a UTF-8 sequence, so escaping piece by
// piece judges every sequence as escaping the whole text would.
template <class Fn>
void ForEachSlice(std::string_view text, Fn&& fn) {
    while (text.size() > Output::kSlice) {
        size_t cut = Output::kSlice;
        for (int back = 0; back < 4 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80; ++back) --cut;
        if ((static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) cut = Output::kSlice;
        fn(text.substr(0, cut));
        text.remove_prefix(cut);
    }
    fn(text);
}

}  // namespace dumptool
