// An X server of a test's own: Xvfb on a display it picks itself, for Qt
// programs on the xcb platform. Stopped with the object.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>

namespace support {

// Ends a child of ours: SIGTERM, then SIGKILL if it does not go.
inline void Stop(QProcess& p) {
    if (p.state() == QProcess::NotRunning) return;
    p.terminate();
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(5000);
    }
}

class Xvfb {
public:
    explicit Xvfb(QString screen = QStringLiteral("1280x1024x24")) : screen_(std::move(screen)) {}
    ~Xvfb() { Stop(server_); }
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    // Empty when the server runs; otherwise why it does not.
    QString Start() {
        const QString xvfb = QStandardPaths::findExecutable("Xvfb");
        if (xvfb.isEmpty()) return "Xvfb is not installed";
        // Xvfb picks a free display itself and writes its number to stdout.
        server_.start(xvfb, {"-displayfd", "1", "-screen", "0", screen_, "-nolisten", "tcp"});
        if (!server_.waitForStarted(5000)) return "Xvfb cannot start: " + server_.errorString();
        QByteArray number;
        for (int i = 0; i < 100 && !number.contains('\n') && server_.state() == QProcess::Running; ++i) {
            server_.waitForReadyRead(100);
            number += server_.readAllStandardOutput();
        }
        if (!number.contains('\n')) {
            const QString why = QString::fromLocal8Bit(server_.readAllStandardError()).trimmed();
            Stop(server_);
            return "Xvfb cannot start: " + (why.isEmpty() ? QStringLiteral("no display within 10 s") : why);
        }
        display_ = ":" + QString::fromLatin1(number.trimmed());
        return {};
    }

    const QString& Display() const { return display_; }

    // env for a Qt program on this server through xcb.
    QProcessEnvironment XcbEnvironment(
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment()) const {
        env.insert("DISPLAY", display_);
        env.insert("QT_QPA_PLATFORM", "xcb");
        // xkbcommon-x11 hands strndup a keymap name that is not NUL-terminated,
        // which strndup allows and strict string checks report; the rest of
        // the sanitizer options stay as given.
        if (env.contains("ASAN_OPTIONS"))
            env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":strict_string_checks=0");
        return env;
    }

private:
    QString screen_;
    QProcess server_;
    QString display_;
};

}  // namespace support
