// The log window's displayed state as JSON (--state) and as a picture
// (--screenshot), read through Qt alone: object names, texts, the grid's
// model and its dynamic properties.
#pragma once

#include <QJsonObject>
#include <string>
#include <vector>

#include "host/app/ModalWatcher.h"

class QWidget;

namespace host {

// window may be null: then visible is false and the rest is empty.
QJsonObject CaptureState(QWidget* window, const std::vector<RecordedMessage>& messages);

// The grid's rows as texts: grid row 0 is the header when it has fixed rows.
QJsonObject CaptureGrid(QWidget* grid);

// The record list: visible, rows (each shown row's cell texts, in column
// order), filter (the filter line's text), status (the label under it) and
// selected (the selected rows' numbers as No. shows them). list may be null:
// then visible is false and the rest is empty.
QJsonObject CaptureList(QWidget* list);

bool WriteJson(const std::string& path, const QJsonObject& object, std::string& error);
bool WriteScreenshot(QWidget* window, const std::string& path, std::string& error);
bool WriteListScreenshot(QWidget* list, const std::string& path, std::string& error);

}  // namespace host
