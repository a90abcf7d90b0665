// Interfaces of our own for assistive technology, kept where Qt may call
// them. Qt asks every installed factory for the interface of each object it
// meets, and would call into a plug-in that the host has unloaded: a
// factory is installed while an object it serves lives, and no longer.
#pragma once

#include <QAccessible>

namespace platform {

class AccessibleFactoryUse {
public:
    explicit AccessibleFactoryUse(QAccessible::InterfaceFactory factory);
    ~AccessibleFactoryUse();
    AccessibleFactoryUse(const AccessibleFactoryUse&) = delete;
    AccessibleFactoryUse& operator=(const AccessibleFactoryUse&) = delete;

private:
    QAccessible::InterfaceFactory factory_;
};

// Whether assistive technology listens, as Qt last told while a factory
// was in use: cheaper to read with every new text than to ask.
namespace detail {
extern bool accessibilityListening;
}
inline bool AccessibilityListening() { return detail::accessibilityListening; }

}  // namespace platform
