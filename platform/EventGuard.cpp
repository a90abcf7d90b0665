#include "platform/EventGuard.h"

#include "platform/MessageBox.h"

namespace platform {

void ReportHandlerException(OutsideWorld& world, QWidget* owner, const char* what) {
    try {
        world.ShowMessage(owner, what ? what : "", "错误", kIconError);
    } catch (...) {
        // Nothing sensible is left to do: a failing error box must not take
        // the host down.
    }
}

}  // namespace platform
