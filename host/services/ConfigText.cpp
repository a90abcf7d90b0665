/*
 * Reads a small file whole into memory and turns each failure into an error that begins with the
 * path.
 */
#include "host/services/ConfigText.h"

#include <QFile>

namespace host {

std::optional<std::string> ReadConfigFile(const std::string& path, std::string& error) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        error = path + ": " + file.errorString().toStdString();
        return std::nullopt;
    }
    // Tested on the reported size before reading; exactly 1048576 bytes still passes.
    if (file.size() > static_cast<qint64>(kMaxConfigFileSize)) {
        error = path + ": larger than " + std::to_string(kMaxConfigFileSize) + " bytes";
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    // readAll() has no failure result of its own, so a read that broke off shows only here.
    if (file.error() != QFileDevice::NoError) {
        error = path + ": " + file.errorString().toStdString();
        return std::nullopt;
    }
    return bytes.toStdString();
}

}  // namespace host
