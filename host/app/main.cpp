// commlog-host: the reference host of the communication-log plug-in.
#include <QApplication>
#include <QByteArray>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "commlog/Version.h"
#include "host/app/HostApp.h"
#include "host/app/Options.h"

namespace {

constexpr int kExitUsage = 2;
constexpr const char* kHeadless = "set QT_QPA_PLATFORM=offscreen to run without one";

bool Unset(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr || *value == '\0';
}

// Qt's platform plug-in, when it cannot start, says so in several lines and
// aborts. While the application is made, its messages wait here: a fatal one
// becomes one line and exit status 2, the others are passed on afterwards.
std::vector<std::string>* held = nullptr;

void HoldStartupMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
        const QByteArray display = qgetenv("DISPLAY");
        if (!platform.isEmpty())
            std::fprintf(stderr, "commlog-host: the Qt platform %s cannot start; %s\n", platform.constData(),
                         "QT_QPA_PLATFORM=offscreen runs without a display");
        else
            std::fprintf(stderr, "commlog-host: the display%s%s cannot be opened; %s\n",
                         display.isEmpty() ? "" : " ", display.constData(), kHeadless);
        std::_Exit(kExitUsage);
    }
    // As Qt's own handler writes it: a category's name only when it is not
    // the default one.
    if (held) held->push_back(qFormatLogMessage(type, context, text).toStdString());
}

}  // namespace

int main(int argc, char** argv) {
    // Options come first, so --help and mistakes need no display.
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = host::ParseOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "commlog-host: %s\nTry 'commlog-host --help'.\n", error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(host::UsageText().c_str(), stdout);
        return 0;
    }
    if (options->version) {
        std::printf("commlog-host %s\n", commlog::kVersion);
        return 0;
    }
    if (Unset("QT_QPA_PLATFORM") && Unset("DISPLAY") && Unset("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "commlog-host: no display (DISPLAY and WAYLAND_DISPLAY are unset); %s\n",
                     kHeadless);
        return kExitUsage;
    }
    // Qt sees only the program name: our options are parsed already, and a
    // value such as "-style" must not be taken for one of Qt's.
    int qtArgc = 1;
    std::vector<std::string> startupMessages;
    held = &startupMessages;
    const QtMessageHandler previous = qInstallMessageHandler(HoldStartupMessage);
    QApplication app(qtArgc, argv);
    qInstallMessageHandler(previous);
    held = nullptr;
    for (const std::string& line : startupMessages) std::fprintf(stderr, "%s\n", line.c_str());
    QApplication::setApplicationName("commlog-host");
    host::HostApp hostApp(std::move(*options));
    return hostApp.Run();
}
