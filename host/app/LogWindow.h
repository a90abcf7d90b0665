// Finding the plug-in's windows and their controls by object name.
#pragma once

#include <string>

class QWidget;

namespace host {

// The top-level window named "frmComminfo", or null while there is none.
QWidget* FindLogWindow();

// The record list, the top-level window named "frmRecordList", or null
// while it is not open.
QWidget* FindListWindow();

// The control of that object name inside the window (never inside one of its
// dialogs), or null.
QWidget* FindControl(QWidget* window, const std::string& name);

}  // namespace host
