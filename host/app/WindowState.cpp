#include "host/app/WindowState.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QSaveFile>
#include <QTableView>
#include <algorithm>

#include "host/app/LogWindow.h"

namespace host {

namespace {

QJsonObject Labels(QWidget* window) {
    QJsonObject labels;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // findChildren also returns widgets inside child dialogs, whose window() is another
        // top-level; they are left out along with unnamed widgets, which would have no key.
        if (w->objectName().isEmpty() || w->window() != window) continue;
        if (auto* label = qobject_cast<QLabel*>(w))
            labels[w->objectName()] = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            labels[w->objectName()] = button->text();
    }
    return labels;
}

// Where each named control is drawn, in the window's own coordinates.
QJsonObject Geometry(QWidget* window) {
    QJsonObject out;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // isVisibleTo asks whether the control would show if the window did, so a hidden window
        // still reports its layout, without the controls hidden on their own.
        if (w->objectName().isEmpty() || w->window() != window || !w->isVisibleTo(window)) continue;
        const QPoint at = w->mapTo(window, QPoint(0, 0));
        out[w->objectName()] = QJsonArray{at.x(), at.y(), w->width(), w->height()};
    }
    return out;
}

QJsonArray Messages(const std::vector<RecordedMessage>& messages) {
    QJsonArray out;
    for (const RecordedMessage& m : messages)
        out.append(QJsonObject{{"caption", QString::fromStdString(m.caption)},
                               {"text", QString::fromStdString(m.text)},
                               {"icon", QString::fromStdString(m.icon)}});
    return out;
}

// Unbuffered, so each write's failure is seen where it happens: a buffered
// QSaveFile commits although its last flush was cut short.
bool WriteWhole(const std::string& path, const QByteArray& bytes, std::string& error) {
    QSaveFile file(QString::fromStdString(path));
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    for (qint64 at = 0; ok && at < bytes.size();) {
        const qint64 written = file.write(bytes.constData() + at, bytes.size() - at);
        ok = written > 0;
        at += written;
    }
    if (ok && file.commit()) return true;
    error = "cannot write " + path + ": " + file.errorString().toStdString();
    return false;
}

}  // namespace

QJsonObject CaptureGrid(QWidget* grid) {
    QJsonObject out{
        {"cols", 0}, {"rows", 0}, {"fixedRows", 0}, {"defaultColWidth", 0}, {"cells", QJsonArray()}};
    auto* view = qobject_cast<QTableView*>(grid);
    // Without a table or model the caller still gets every key, with zeros and no cells.
    if (!view || !view->model()) return out;
    const QAbstractItemModel* model = view->model();
    const int cols = view->property("ColCount").toInt();
    const int rows = view->property("RowCount").toInt();
    const int fixedRows = view->property("FixedRows").toInt();
    out["cols"] = cols;
    out["rows"] = rows;
    out["fixedRows"] = fixedRows;
    out["defaultColWidth"] = view->property("DefaultColWidth").toInt();
    // The model supplies at most one header row, so with a header grid row r is model row r - 1.
    // With 4 rows, 1 fixed row and 2 model rows, row 0 is the header, rows 1 and 2 are model rows
    // 0 and 1, and row 3 holds empty texts.
    const int headerRows = fixedRows >= 1 ? 1 : 0;
    // The model is asked only within its own size, whatever the properties say.
    const int modelCols = std::min(cols, model->columnCount());
    const int modelRows = model->rowCount();
    QJsonArray cells;
    for (int r = 0; r < rows; ++r) {
        QJsonArray row;
        for (int c = 0; c < cols; ++c) {
            QString text;
            if (c < modelCols) {
                if (r < headerRows)
                    text = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
                else if (r - headerRows < modelRows)
                    text = model->data(model->index(r - headerRows, c), Qt::DisplayRole).toString();
            }
            row.append(text);
        }
        cells.append(row);
    }
    out["cells"] = cells;
    return out;
}

QJsonObject CaptureState(QWidget* window, const std::vector<RecordedMessage>& messages) {
    QJsonObject state{{"visible", window && window->isVisible()},
                      {"title", window ? window->windowTitle() : QString()},
                      {"labels", window ? Labels(window) : QJsonObject()},
                      {"grid", CaptureGrid(FindControl(window, "StringGrid1"))},
                      {"clipboard", QGuiApplication::clipboard()->text()},
                      {"messages", Messages(messages)}};
    auto* switchButton = qobject_cast<QAbstractButton*>(FindControl(window, "Switchbtn"));
    auto* autoRoll = qobject_cast<QCheckBox*>(FindControl(window, "atutoroll"));
    auto* moveto = qobject_cast<QLineEdit*>(FindControl(window, "moveto"));
    state["switchEnabled"] = switchButton && switchButton->isEnabled();
    state["autoRoll"] = autoRoll && autoRoll->isChecked();
    state["moveto"] = moveto ? moveto->text() : QString();
    state["geometry"] = window ? Geometry(window) : QJsonObject();
    QWidget* focus = window ? window->focusWidget() : nullptr;
    // focusWidget remembers the last focused child even while the window is inactive; hasFocus
    // narrows this to the real keyboard focus.
    state["focus"] = focus && focus->hasFocus() ? focus->objectName() : QString();
    return state;
}

QJsonObject CaptureList(QWidget* list) {
    auto* filter = qobject_cast<QLineEdit*>(FindControl(list, "recordFilter"));
    auto* status = qobject_cast<QLabel*>(FindControl(list, "recordFilterStatus"));
    auto* view = qobject_cast<QTableView*>(FindControl(list, "recordList"));
    QJsonArray rows;
    QJsonArray selected;
    if (const QAbstractItemModel* model = view ? view->model() : nullptr) {
        for (int r = 0; r < model->rowCount(); ++r) {
            QJsonArray cells;
            for (int c = 0; c < model->columnCount(); ++c)
                cells.append(model->data(model->index(r, c), Qt::DisplayRole).toString());
            rows.append(cells);
        }
        QList<int> chosen;
        for (const QModelIndex& row : view->selectionModel()->selectedRows())
            chosen.append(model->data(model->index(row.row(), 0), Qt::DisplayRole).toInt());
        std::sort(chosen.begin(), chosen.end());
        for (int number : chosen) selected.append(number);
    }
    return QJsonObject{{"visible", list && list->isVisible()},
                       {"rows", rows},
                       {"filter", filter ? filter->text() : QString()},
                       {"status", status ? status->text() : QString()},
                       {"selected", selected}};
}

bool WriteJson(const std::string& path, const QJsonObject& object, std::string& error) {
    return WriteWhole(path, QJsonDocument(object).toJson(QJsonDocument::Indented), error);
}

namespace {

bool WritePicture(QWidget* window, const std::string& path, std::string& error) {
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !window->grab().save(&buffer, "PNG")) {
        error = "cannot write " + path + ": the picture could not be made";
        return false;
    }
    return WriteWhole(path, png, error);
}

}  // namespace

bool WriteScreenshot(QWidget* window, const std::string& path, std::string& error) {
    if (!window) {
        error = "no log window to take a picture of (was -NetTap given?)";
        return false;
    }
    return WritePicture(window, path, error);
}

bool WriteListScreenshot(QWidget* list, const std::string& path, std::string& error) {
    if (!list || !list->isVisible()) {
        error = "no record list to take a picture of (was --do list given?)";
        return false;
    }
    return WritePicture(list, path, error);
}

}  // namespace host
