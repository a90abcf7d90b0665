// commlog-host: the reference host of the communication-log plug-in.
#include <QApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "host/app/HostApp.h"
#include "host/app/Options.h"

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
    // Qt sees only the program name: our options are parsed already, and a
    // value such as "-style" must not be taken for one of Qt's.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QApplication::setApplicationName("commlog-host");
    host::HostApp hostApp(std::move(*options));
    return hostApp.Run();
}
