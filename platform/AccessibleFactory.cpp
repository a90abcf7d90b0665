#include "platform/AccessibleFactory.h"

#include <map>

namespace platform {

bool detail::accessibilityListening = false;

namespace {

class Listening : public QAccessible::ActivationObserver {
public:
    void accessibilityActiveChanged(bool active) override { detail::accessibilityListening = active; }
};
Listening listening;

// The objects alive per factory; the observer lives while any does.
std::map<QAccessible::InterfaceFactory, int> uses;
int allUses = 0;

}  // namespace

AccessibleFactoryUse::AccessibleFactoryUse(QAccessible::InterfaceFactory factory) : factory_(factory) {
    if (allUses++ == 0) {
        detail::accessibilityListening = QAccessible::isActive();
        QAccessible::installActivationObserver(&listening);
    }
    if (uses[factory_]++ == 0) QAccessible::installFactory(factory_);
}

AccessibleFactoryUse::~AccessibleFactoryUse() {
    if (--uses[factory_] == 0) {
        QAccessible::removeFactory(factory_);
        uses.erase(factory_);
    }
    if (--allUses == 0) QAccessible::removeActivationObserver(&listening);
}

}  // namespace platform
