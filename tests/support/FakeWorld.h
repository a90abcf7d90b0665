// The world outside the plug-in as a test wants it: message boxes are
// recorded instead of shown, the command line is `arguments`, and every save
// dialog made here answers `saveAnswer` without an event loop. Either of the
// first two can be the real one instead. Give it to the window or the module
// and keep it alive longer than they are.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/MessageBox.h"  // the flags a Message carries
#include "platform/OutsideWorld.h"

namespace fake {

struct Message {
    std::string text;
    std::string caption;
    unsigned flags = 0;
};

class World final : public platform::OutsideWorld {
public:
    void ShowMessage(QWidget* owner, const std::string& text, const std::string& caption,
                     unsigned flags) override {
        messages.push_back({text, caption, flags});
        if (realBoxes) platform::RealWorld().ShowMessage(owner, text, caption, flags);
    }
    std::unique_ptr<platform::SaveDialog> MakeSaveDialog(QWidget* parent, const std::string& qtFilter,
                                                         const std::string& defaultSuffix) override {
        if (realSaveDialog) return platform::RealWorld().MakeSaveDialog(parent, qtFilter, defaultSuffix);
        return std::make_unique<Dialog>(*this);
    }
    std::vector<std::string> CommandLineArguments() override { return arguments; }

    // The access switch is on unless a test says otherwise.
    std::vector<std::string> arguments{"/usr/bin/host", "-NetTap"};
    std::vector<Message> messages;
    // What the save dialog answers when it is shown: a path, or nullopt for
    // a cancel; and how often it was shown.
    std::optional<std::string> saveAnswer;
    int saveDialogsShown = 0;
    // Run while the save dialog is shown, as the host's traffic would be.
    std::function<void()> whileSaveDialogShown;
    bool realBoxes = false;
    bool realSaveDialog = false;

private:
    class Dialog final : public platform::SaveDialog {
    public:
        explicit Dialog(World& world) : world_(world) {}
        std::optional<std::string> Execute() override {
            ++world_.saveDialogsShown;
            if (world_.whileSaveDialogShown) world_.whileSaveDialogShown();
            return world_.saveAnswer;
        }

    private:
        World& world_;
    };
};

}  // namespace fake
