// Reaches a window's controls the way an outside host does: by object name.
#pragma once

#include <QObject>
#include <QString>
#include <stdexcept>
#include <string>

namespace support {

// The child of window named name, of type T. A missing or differently typed
// control throws, which fails the test that asked for it.
template <class T = QWidget>
T& Control(const QObject& window, const char* name) {
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    if (!found) throw std::logic_error(std::string("no control named ") + name + " of the type asked for");
    return *found;
}

}  // namespace support
