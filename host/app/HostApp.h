// commlog-host from start to exit: services, plug-in, feed, main window,
// the scripted actions and the outputs, then an orderly shut-down.
#pragma once

#include <QObject>
#include <QTimer>
#include <memory>
#include <optional>
#include <string>

#include "host/app/Automation.h"
#include "host/app/ModalWatcher.h"
#include "host/app/ModuleLibrary.h"
#include "host/app/Options.h"
#include "host/feeds/MakeFeed.h"
#include "host/services/IniFile.h"

namespace host {

struct HostServices;
class HostWindow;

class HostApp final : public QObject, public HostControl {
    Q_OBJECT

public:
    explicit HostApp(Options options);
    ~HostApp() override;

    // Needs the QApplication; answers the exit status.
    int Run();

    // HostControl
    void ShowLog() override;
    void SetCapture(bool on) override;
    void SetCapacity(int32_t count) override;
    bool SwitchLanguage(const std::string& code, std::string& error) override;
    bool WaitForFeed(std::string& error) override;

private:
    bool Start(std::string& error);
    bool LoadIni(std::string& error);
    void MakeWindow();
    void RunScript();
    bool WriteOutputs(std::string& error);
    bool FeedDone() const;
    void UpdateStatus();
    void Shutdown();

    Options options_;
    std::optional<IniFile> ini_;
    ModuleLibrary module_;
    std::unique_ptr<HostServices> services_;
    MadeFeed feed_;
    std::unique_ptr<HostWindow> window_;
    ModalWatcher watcher_;
    QTimer statusTimer_;
    bool capture_;
    int32_t capacity_;
    bool initialised_ = false;
    bool interrupted_ = false;
};

}  // namespace host
