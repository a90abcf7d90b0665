// What the plug-in asks of the world outside it: the operator's answers to
// message boxes and to the save dialog, and the process's command line.
// The window and the module's entry points are given one and never reach
// for it themselves; tests give their own.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/SaveDialog.h"

class QWidget;

namespace platform {

class OutsideWorld {
public:
    virtual ~OutsideWorld() = default;

    // A modal box with one OK button and the icon named by flags
    // (MessageBox.h). It may run an event loop in which the owner is freed:
    // callers check the owner still exists before touching it again.
    virtual void ShowMessage(QWidget* owner, const std::string& text, const std::string& caption,
                             unsigned flags) = 0;
    // The save dialog that parent keeps for its life (SaveDialog.h).
    virtual std::unique_ptr<SaveDialog> MakeSaveDialog(QWidget* parent, const std::string& qtFilter,
                                                       const std::string& defaultSuffix) = 0;
    // The process's arguments, read anew at every call; index 0 is the
    // program itself.
    virtual std::vector<std::string> CommandLineArguments() = 0;
};

// The real world: Qt's boxes and file dialog, the process's own command
// line. It lives as long as the process and holds no state, so it outlives
// every window given it. Only the four C exports reach for it: a host
// calls them with no way to pass anything else (module/Exports.cpp).
OutsideWorld& RealWorld();

}  // namespace platform
