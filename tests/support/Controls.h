// Reaches a window's controls the way an outside host does: by object name.
#pragma once

#include <QApplication>
#include <QObject>
#include <QString>
#include <QTableView>
#include <QWidget>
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

// The top-level window of type T named name, found the way a host finds the
// log window; null when there is none.
template <class T = QWidget>
T* FindWindow(const char* name) {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String(name))
            if (auto* found = dynamic_cast<T*>(top)) return found;
    return nullptr;
}

// As FindWindow, for a window that must be there: a missing one throws.
template <class T = QWidget>
T& Window(const char* name) {
    T* found = FindWindow<T>(name);
    if (!found) throw std::logic_error(std::string("no window named ") + name + " of the type asked for");
    return *found;
}

}  // namespace support
