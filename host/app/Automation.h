// Runs the --do actions against the log window, by its controls' names.
#pragma once

#include <string>

#include "host/app/Actions.h"

class QWidget;

namespace host {

class ModalWatcher;

// What actions ask of the host itself.
class HostControl {
public:
    virtual ~HostControl() = default;
    virtual void ShowLog() = 0;                   // ShowCommForm
    virtual void SetCapture(bool on) = 0;         // SetLogNum with the current capacity
    virtual void SetCapacity(int32_t count) = 0;  // SetLogNum with the current switch
    virtual bool SwitchLanguage(const std::string& code, std::string& error) = 0;
    // Blocks, running the event loop, until the feed has delivered
    // everything; false when the feed failed.
    virtual bool WaitForFeed(std::string& error) = 0;
};

class Automation {
public:
    Automation(HostControl& host, ModalWatcher& watcher) : host_(host), watcher_(watcher) {}

    // Runs one action; false with a message naming the action or control.
    bool Run(const Action& action, std::string& error);

private:
    bool Click(const Action& a, std::string& error);
    bool SetText(const Action& a, std::string& error);
    bool Select(const Action& a, std::string& error);
    bool Key(const Action& a, const std::string& control, std::string& error);
    bool Message(std::string& error);
    bool OpenList(std::string& error);
    bool Filter(const Action& a, std::string& error);
    bool Mark(std::string& error);
    // The log window's control of that name, else the record list's.
    QWidget* Control(const std::string& name, std::string& error);
    // The record list's control of that name, the list being open.
    QWidget* ListControl(const char* name, std::string& error);

    HostControl& host_;
    ModalWatcher& watcher_;
};

}  // namespace host
