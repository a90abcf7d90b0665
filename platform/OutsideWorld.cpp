/*
 * Hands out one stateless object that passes each request straight on: message boxes and save
 * dialogs to the Qt versions, arguments to the process's own command line.
 */
#include "platform/OutsideWorld.h"

#include "platform/CommandLine.h"
#include "platform/MessageBox.h"

namespace platform {

namespace {

class RealOutsideWorld final : public OutsideWorld {
public:
    void ShowMessage(QWidget* owner, const std::string& text, const std::string& caption,
                     unsigned flags) override {
        ShowQtMessageBox(owner, text, caption, flags);
    }
    std::unique_ptr<SaveDialog> MakeSaveDialog(QWidget* parent, const std::string& qtFilter,
                                               const std::string& defaultSuffix) override {
        return MakeQtSaveDialog(parent, qtFilter, defaultSuffix);
    }
    std::vector<std::string> CommandLineArguments() override { return platform::CommandLineArguments(); }
};

}  // namespace

OutsideWorld& RealWorld() {
    // Made on the first call and shared by later ones; callers borrow it and must not delete it.
    static RealOutsideWorld world;
    return world;
}

}  // namespace platform
