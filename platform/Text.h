// Text helpers: texts stay 8-bit (UTF-8) std::string until a widget takes them.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace platform {

// Without leading and trailing blanks and control characters (codes 0 to 32).
std::string_view TrimBlanks(std::string_view text);
bool IsBlank(std::string_view text);
// Letters A to Z lowered; every other byte kept.
std::string AsciiLower(std::string_view text);
// Equal without regard to ASCII letter case.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

inline QString ToQ(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
inline std::string FromQ(const QString& text) { return text.toStdString(); }

}  // namespace platform
