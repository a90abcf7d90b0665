// Text helpers: texts stay 8-bit (UTF-8) std::string until a widget takes them.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace platform {

// Without leading and trailing blanks and control characters (codes 0 to 32).
std::string_view TrimBlanks(std::string_view text);
bool IsBlank(std::string_view text);

inline QString ToQ(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
inline std::string FromQ(const QString& text) { return text.toStdString(); }

}  // namespace platform
