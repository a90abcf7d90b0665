// Reaches a window's controls the way an outside host does: by object name.
#pragma once

#include <QObject>
#include <QString>
#include <QTableView>
#include <stdexcept>
#include <string>

#include "platform/StringGrid.h"

namespace support {

// The child of window named name, of type T. A missing or differently typed
// control throws, which fails the test that asked for it.
template <class T = QWidget>
T& Control(const QObject& window, const char* name) {
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    if (!found) throw std::logic_error(std::string("no control named ") + name + " of the type asked for");
    return *found;
}

// The body table. The grid has no meta-object of its own, so it is found as
// the view it is and then taken for what it is.
inline platform::StringGrid& Grid(const QObject& window) {
    auto* grid = dynamic_cast<platform::StringGrid*>(&Control<QTableView>(window, "StringGrid1"));
    if (!grid) throw std::logic_error("StringGrid1 is not a string grid");
    return *grid;
}

}  // namespace support
