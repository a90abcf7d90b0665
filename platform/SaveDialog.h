// The save dialog seam: the window asks for a file name; tests answer.
#pragma once

#include <memory>
#include <optional>
#include <string>

class QWidget;

namespace platform {

class SaveDialog {
public:
    virtual ~SaveDialog() = default;
    // The chosen file name, or nullopt when the user cancelled; empty when
    // the name typed was blank, or its part after the last "/" was. Runs an event loop of its own, in which
    // the host may free the dialog's window: the caller checks its window still exists before going on.
    virtual std::optional<std::string> Execute() = 0;
};

// A QFileDialog that lives with its parent, so it starts with the name
// chosen last: filter "Desc|*.ext" style given as a Qt filter, default
// suffix, no overwrite prompt. It reads no file's contents and leaves the
// user's Qt settings as they were.
std::unique_ptr<SaveDialog> MakeQtSaveDialog(QWidget* parent, const std::string& qtFilter,
                                             const std::string& defaultSuffix);

}  // namespace platform
