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
    // The chosen file name, or nullopt when the user cancelled.
    virtual std::optional<std::string> Execute() = 0;
};

// A QFileDialog that lives with its parent, so it starts with the name
// chosen last: filter "Desc|*.ext" style given as a Qt filter, default
// suffix, no overwrite prompt.
std::unique_ptr<SaveDialog> MakeQtSaveDialog(QWidget* parent, const std::string& qtFilter,
                                             const std::string& defaultSuffix);

}  // namespace platform
