/*
 * Runs the host from start to exit around a plug-in module. Start loads the INI and the module,
 * builds the services, feed and window, initialises the plug-in and only then lets packets flow
 * from the feed through the channel. The script runs once the event loop is going, writes the
 * requested outputs and may end the program. Window signals and script actions share the same
 * setters, which keep plug-in, window and remembered settings in step. Shutdown takes things down
 * in an order that leaves nothing calling into an object already gone.
 */
#include "host/app/HostApp.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <cstdio>
#include <string>

#include "X7SDK.h"
#include "host/app/HostWindow.h"
#include "host/app/LogWindow.h"
#include "host/app/QuitOnSignal.h"
#include "host/app/WindowState.h"
#include "host/services/HostServices.h"
#include "host/services/LanguageSwitch.h"

namespace host {

namespace {

constexpr int kExitFailure = 2;

std::string ProgramDir() { return QCoreApplication::applicationDirPath().toStdString(); }

void Say(const std::string& text) { std::fprintf(stderr, "commlog-host: %s\n", text.c_str()); }

}  // namespace

HostApp::HostApp(Options options)
    : options_(std::move(options)), capture_(options_.capture), capacity_(options_.capacity) {
    statusTimer_.setInterval(250);
    connect(&statusTimer_, &QTimer::timeout, this, &HostApp::UpdateStatus);
}

// Run has normally shut down already; the second call is harmless to the plug-in because
// initialised_ is false by then.
HostApp::~HostApp() { Shutdown(); }

int HostApp::Run() {
    QuitOnSignals(this, [this](int signo) {
        interrupted_ = true;
        // Follows the shell's convention: SIGINT, signal 2, gives exit status 130.
        QCoreApplication::exit(128 + signo);
    });
    std::string error;
    if (!Start(error)) {
        Say(error);
        Shutdown();
        return kExitFailure;
    }
    // Queued rather than called, because QCoreApplication::exit has no effect before exec is
    // running and the script may need to end the program.
    QTimer::singleShot(0, this, &HostApp::RunScript);
    const int status = QApplication::exec();
    Shutdown();
    return status;
}

bool HostApp::Start(std::string& error) {
    if (!LoadIni(error)) return false;
    const std::string modulePath =
        options_.modulePath.empty() ? ProgramDir() + "/" + DefaultModuleName() : options_.modulePath;
    if (!module_.Load(modulePath, error)) return false;

    services_ = std::make_unique<HostServices>(ini_ ? &*ini_ : nullptr, ProgramDir() + "/lang");
    if (!services_->translator.Load(options_.language, error)) {
        error = "--lang " + options_.language + ": " + error;
        return false;
    }
    CommChannel& channel = services_->channel;
    channel.SetLimits(options_.queue);
    // The callback holds a reference to the channel inside services_, so the feed must be
    // destroyed before the services.
    feed_ = MakeFeed(
        options_.feed, [&channel](Feed::Bytes p) { channel.Submit(std::move(p)); }, error);
    if (!feed_.feed) return false;
    // While the window cannot keep up, the feed waits instead of the queue growing.
    feed_.feed->SetRoom([&channel] { return channel.HasRoom(); });
    // The other half of SetRoom: that lets the feed find out when to hold back, this tells it when
    // to go on.
    connect(&channel, &CommChannel::roomAvailable, feed_.feed.get(), &Feed::RoomAgain);
    if (!feed_.note.empty()) {
        // Flushed because stdout is buffered when it goes to a pipe, and a reader should get the
        // note while the host is still running.
        std::printf("%s\n", feed_.note.c_str());
        std::fflush(stdout);
    }

    // The window has to exist before Init, which is handed a pointer to it.
    MakeWindow();
    // Unattended runs must not hang on a box that nobody closes.
    if (options_.exit) watcher_.SetActive(true);

    // Set before Init is called, so Shutdown calls Uninit even when Init answers false.
    initialised_ = true;
    if (!module_.Init(window_.get(), &services_->registry))
        Say("the plug-in's Init answered false; without -NetTap the log stays locked");
    // The switch and capacity reach the plug-in before the feed starts, so the first packet
    // already meets the chosen settings.
    module_.SetLogNum(capture_ ? 1 : 0, capacity_);
    feed_.feed->Start();
    if (options_.show) ShowLog();
    return true;
}

bool HostApp::LoadIni(std::string& error) {
    std::string path = options_.configPath;
    if (path.empty()) {
        path = ProgramDir() + "/commlog-host.ini";
        // Only the default file may be absent. A path given in the options goes on to Load, and
        // failing there stops the start.
        if (!QFileInfo::exists(QString::fromStdString(path))) return true;  // no INI: nothing configured
    }
    ini_ = IniFile::Load(path, error);
    if (!ini_) error = "--config: " + error;
    return ini_.has_value();
}

void HostApp::MakeWindow() {
    window_ = std::make_unique<HostWindow>();
    // The values go in before the signals are connected, so setting them cannot lead to SetCapture
    // or SetCapacity, which would call the plug-in ahead of its Init.
    window_->SetCapture(capture_);
    window_->SetCapacity(capacity_);
    window_->SetLanguage(QString::fromStdString(options_.language));
    connect(window_.get(), &HostWindow::showLogRequested, this, &HostApp::ShowLog);
    connect(window_.get(), &HostWindow::captureToggled, this, &HostApp::SetCapture);
    connect(window_.get(), &HostWindow::capacityChosen, this, &HostApp::SetCapacity);
    connect(window_.get(), &HostWindow::pauseToggled, this, [this](bool paused) {
        if (feed_.feed) feed_.feed->SetPaused(paused);
    });
    connect(window_.get(), &HostWindow::languageChosen, this, [this](const QString& code) {
        std::string error;
        if (!SwitchLanguage(code.toStdString(), error)) window_->SetStatus(QString::fromStdString(error));
    });
    connect(window_.get(), &HostWindow::closed, qApp, &QCoreApplication::quit);
    // Closing the log window must not end the program, least of all in a run with the exit option,
    // where the host window is never shown. Closing the host window quits through the connection
    // above.
    QApplication::setQuitOnLastWindowClosed(false);
    if (!options_.exit) {
        window_->CentreOnScreen();
        window_->show();
        statusTimer_.start();
    }
}

void HostApp::RunScript() {
    watcher_.SetActive(true);
    Automation automation(*this, watcher_);
    std::string error;
    for (const Action& action : options_.actions) {
        if (interrupted_) return;
        if (!automation.Run(action, error)) {
            // An interrupted wait also comes back as a failure. Returning here keeps the signal's
            // exit status, which the exit call below would replace with 2.
            if (interrupted_) return;
            Say(error);
            QCoreApplication::exit(kExitFailure);
            return;
        }
    }
    if (interrupted_) return;
    // With the exit option the watcher stays on until Shutdown, so a box that opens late still
    // cannot hold up the run.
    if (!options_.exit) watcher_.SetActive(false);
    if (!WriteOutputs(error)) {
        Say(error);
        QCoreApplication::exit(kExitFailure);
        return;
    }
    if (options_.exit) QCoreApplication::exit(0);
}

bool HostApp::WriteOutputs(std::string& error) {
    QWidget* window = FindLogWindow();
    if (!options_.statePath.empty()) {
        // The state covers both windows: the list's part is added under its own key.
        QJsonObject state = CaptureState(window, watcher_.Messages());
        state["list"] = CaptureList(FindListWindow());
        if (!WriteJson(options_.statePath, state, error)) return false;
    }
    if (!options_.screenshotPath.empty() && !WriteScreenshot(window, options_.screenshotPath, error))
        return false;
    if (!options_.listScreenshotPath.empty() &&
        !WriteListScreenshot(FindListWindow(), options_.listScreenshotPath, error))
        return false;
    return true;
}

void HostApp::ShowLog() {
    if (module_.ShowCommForm) module_.ShowCommForm();
}

void HostApp::SetCapture(bool on) {
    capture_ = on;
    // SetLogNum takes switch and capacity together, so the host remembers both and passes the
    // unchanged one again: switching off at capacity 500 sends 0 and 500.
    if (module_.SetLogNum) module_.SetLogNum(on ? 1 : 0, capacity_);
    if (window_) window_->SetCapture(on);
}

void HostApp::SetCapacity(int32_t count) {
    capacity_ = count;
    if (module_.SetLogNum) module_.SetLogNum(capture_ ? 1 : 0, count);
    if (window_) window_->SetCapacity(count);
}

bool HostApp::SwitchLanguage(const std::string& code, std::string& error) {
    // The prefix is needed because the member of the same name hides the free function. The window
    // changes its language only after the translator has.
    if (!host::SwitchLanguage(services_->translator, code, error)) return false;
    if (window_) window_->SetLanguage(QString::fromStdString(code));
    return true;
}

// A finished feed may still have packets queued in the channel, so both have to be done.
bool HostApp::FeedDone() const { return feed_.feed->Finished() && services_->channel.Pending() == 0; }

bool HostApp::WaitForFeed(std::string& error) {
    if (feed_.endless) {
        error = "the demo feed runs on without --count N";
        return false;
    }
    if (!FeedDone()) {
        QEventLoop loop;
        QTimer poll;
        poll.setInterval(10);
        // The nested loop keeps packets moving while the script waits. It ends only on FeedDone or
        // an interruption, so a failure is reported once the feed counts as finished and the queue
        // is empty.
        connect(&poll, &QTimer::timeout, &loop, [&] {
            if (FeedDone() || interrupted_) loop.quit();
        });
        poll.start();
        loop.exec();
    }
    if (interrupted_) {
        error = "interrupted";
        return false;
    }
    if (feed_.feed->Failed()) {
        error = feed_.feed->Error();
        return false;
    }
    return true;
}

void HostApp::UpdateStatus() {
    if (!window_ || !feed_.feed || !services_) return;
    const QString state = feed_.feed->Finished() ? "ended" : "running";
    window_->SetStatus(QString("%1 feed %2: %3 packets sent, %4 delivered")
                           .arg(QString::fromStdString(options_.feed.spec), state)
                           .arg(feed_.feed->Sent())
                           .arg(services_->channel.Delivered()));
}

void HostApp::Shutdown() {
    statusTimer_.stop();
    watcher_.SetActive(false);
    // Feed first, so nothing arrives while the plug-in goes; the plug-in
    // unregisters its callback itself in Uninit.
    feed_.feed.reset();
    // The plug-in lets go first, while the window and registry it got from Init still exist; the
    // module is unloaded after that, and the services go last.
    if (initialised_ && module_.Uninit) module_.Uninit();
    initialised_ = false;
    window_.reset();
    module_.Unload();
    services_.reset();
}

}  // namespace host
