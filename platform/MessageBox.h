// Message boxes with the flag values of the original platform.
#pragma once

#include <string>

class QWidget;

namespace platform {

enum MessageFlags : unsigned {
    kIconError = 0x10,
    kIconWarning = 0x30,
    kIconInformation = 0x40,
};

// Shows a modal QMessageBox with one OK button and the icon named by flags.
// The box runs an event loop of its own; when the owner is freed during it,
// the box closes with it and this returns. Callers must not touch the owner
// after this returns without checking it still exists. The window and the
// module show boxes through OutsideWorld, whose real one calls this.
void ShowQtMessageBox(QWidget* owner, const std::string& text, const std::string& caption, unsigned flags);

}  // namespace platform
