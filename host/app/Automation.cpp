/*
 * Carries out parsed actions on the live windows, from the thread that runs their event loop. Run
 * picks a helper by kind; the helper finds its widget by name, then calls it directly or sends it
 * a synthetic event, while feed, language and capture actions go to HostControl and answers to the
 * ModalWatcher. After each action Run lets the event loop work, so that the next action meets
 * windows that are up to date. Helpers put the bare reason in error, and Run adds the action's own
 * text in front.
 */
#include "host/app/Automation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QTableView>
#include <QTimer>

#include "WindowMessage.h"
#include "host/app/LogWindow.h"
#include "host/app/ModalWatcher.h"

namespace host {

namespace {

// Gives the text a key event should carry. Qt's codes for letters are those of the capitals, so
// plain A (0x41) becomes "a" and Shift+A stays "A". Shortcuts with Ctrl, Alt or Meta, and keys
// outside printable ASCII such as Return, carry no text.
QString KeyText(QKeyCombination combo) {
    const Qt::KeyboardModifiers mods = combo.keyboardModifiers();
    const int key = combo.key();
    if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return {};
    if (key < 0x20 || key > 0x7e) return {};
    const QString text = QString(QChar(key));
    return (mods & Qt::ShiftModifier) ? text : text.toLower();
}

// sendEvent delivers at once and does not take ownership, so both events can live on the stack and
// the target has handled them when this returns.
void SendKey(QWidget* target, QKeyCombination combo) {
    const QString text = KeyText(combo);
    QKeyEvent press(QEvent::KeyPress, combo.key(), combo.keyboardModifiers(), text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, combo.key(), combo.keyboardModifiers(), text);
    QApplication::sendEvent(target, &release);
}

// A filter over many records runs in slices on the event loop.
constexpr qint64 kFilterWaitMs = 120000;

// The record list tells its view of the store's changes once per frame:
// two frames of the event loop let the last of them through.
void LetTheListCatchUp() {
    if (!FindListWindow()) return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Falls back to 60 when there is no screen or its rate is not usable. At 60 Hz the wait is
    // 2000 / 60 = 33 ms after the cut to int, plus 1 so that it is not shorter than two frames.
    const double rate = screen && screen->refreshRate() > 1 ? screen->refreshRate() : 60;
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(2 * 1000 / rate) + 1, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

bool Automation::Run(const Action& a, std::string& error) {
    using K = Action::Kind;
    bool ok = true;
    switch (a.kind) {
        case K::Feed:
            ok = host_.WaitForFeed(error);
            break;
        case K::Show:
            host_.ShowLog();
            break;
        case K::Click:
            ok = Click(a, error);
            break;
        case K::Text:
            ok = SetText(a, error);
            break;
        case K::Select:
            ok = Select(a, error);
            break;
        case K::Copy:
            // Copy is a key press on the grid; Key sees the kind and supplies Ctrl+C, since the
            // parser sets no key for it.
            ok = Key(a, "StringGrid1", error);
            break;
        case K::Key:
            ok = Key(a, a.control, error);
            break;
        case K::Lang:
            ok = host_.SwitchLanguage(a.value, error);
            break;
        case K::Capture:
            host_.SetCapture(a.on);
            break;
        case K::Capacity:
            host_.SetCapacity(a.number);
            break;
        case K::Answer:
            // Only stores the answer for a box that opens later, so an answer action has to come
            // before the action that opens the box. An empty optional stands for cancel.
            watcher_.SetAnswer(a.cancel ? std::nullopt : std::optional<std::string>(a.value));
            break;
        case K::Message:
            ok = Message(error);
            break;
        case K::List:
            ok = OpenList(error);
            break;
        case K::Filter:
            ok = Filter(a, error);
            break;
        case K::Mark:
            ok = Mark(error);
            break;
    }
    // Let what the action posted (repaints, deferred work) happen before the next one.
    QCoreApplication::processEvents();
    // Runs after a failed action too, before the error is completed and returned.
    LetTheListCatchUp();
    if (!ok) error = "--do " + a.text + ": " + error;
    return ok;
}

QWidget* Automation::Control(const std::string& name, std::string& error) {
    QWidget* window = FindLogWindow();
    if (!window) {
        error = "there is no log window (was -NetTap given?)";
        return nullptr;
    }
    // The log window is searched first, so a name that both windows use means the log window's
    // control.
    QWidget* control = FindControl(window, name);
    if (!control) control = FindControl(FindListWindow(), name);
    if (!control)
        error = (FindListWindow() ? "neither the log window nor the record list has a control named \""
                                  : "the log window has no control named \"") +
                name + "\"";
    return control;
}

// Unlike Control, this never falls back to the log window, so a closed list gets a message of its
// own.
QWidget* Automation::ListControl(const char* name, std::string& error) {
    QWidget* list = FindListWindow();
    if (!list) {
        error = "the record list is not open (do list first)";
        return nullptr;
    }
    QWidget* control = FindControl(list, name);
    if (!control) error = std::string("the record list has no control named \"") + name + "\"";
    return control;
}

bool Automation::Click(const Action& a, std::string& error) {
    QWidget* control = Control(a.control, error);
    if (!control) return false;
    auto* button = qobject_cast<QAbstractButton*>(control);
    if (!button) {
        error = "\"" + a.control + "\" is no button";
        return false;
    }
    // A disabled button ignores the click, as it would a user's.
    button->click();
    return true;
}

bool Automation::SetText(const Action& a, std::string& error) {
    QWidget* control = Control(a.control, error);
    if (!control) return false;
    auto* edit = qobject_cast<QLineEdit*>(control);
    if (!edit) {
        error = "\"" + a.control + "\" is no edit box";
        return false;
    }
    edit->setText(QString::fromStdString(a.value));
    return true;
}

bool Automation::Select(const Action& a, std::string& error) {
    auto* view = qobject_cast<QTableView*>(Control("StringGrid1", error));
    if (!view) {
        // The cast gives null both for a missing control and for one of another type. Control has
        // written an error in the first case only, so this test relies on error being empty when
        // the action starts.
        if (error.empty()) error = "\"StringGrid1\" is no table";
        return false;
    }
    QAbstractItemModel* model = view->model();
    QItemSelectionModel* selection = view->selectionModel();
    if (!model || !selection) {
        error = "the grid has no model";
        return false;
    }
    // An empty range (bottom above top) selects nothing.
    if (a.bottom < a.top) {
        selection->clearSelection();
        return true;
    }
    // Action rows count from the top of the grid, header included, while model rows start below
    // it. With a header and 10 records the selectable rows are 1 to 10, and select:1-3 becomes
    // model rows 0 to 2. More than one fixed row still counts as one.
    const int headerRows = view->property("FixedRows").toInt() >= 1 ? 1 : 0;
    const int rows = headerRows + model->rowCount();
    // With no records the row count equals headerRows, so every range that gets this far is
    // refused.
    if (a.top < headerRows || a.bottom >= rows || model->columnCount() == 0) {
        error = "rows " + std::to_string(a.top) + "-" + std::to_string(a.bottom) +
                " are not selectable; the grid's rows are " + std::to_string(headerRows) + "-" +
                std::to_string(rows - 1);
        return false;
    }
    const QModelIndex topLeft = model->index(a.top - headerRows, 0);
    const QModelIndex bottomRight = model->index(a.bottom - headerRows, model->columnCount() - 1);
    selection->select(QItemSelection(topLeft, bottomRight),
                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // NoUpdate moves the current cell to the first row without disturbing the selection just made.
    selection->setCurrentIndex(topLeft, QItemSelectionModel::NoUpdate);
    return true;
}

bool Automation::Key(const Action& a, const std::string& control, std::string& error) {
    QWidget* target = Control(control, error);
    if (!target) return false;
    const QKeyCombination combo =
        a.kind == Action::Kind::Copy ? QKeyCombination(Qt::ControlModifier, Qt::Key_C) : a.key;
    SendKey(target, combo);
    return true;
}

// Ctrl+L where the log window has its keyboard focus, as a user presses it.
bool Automation::OpenList(std::string& error) {
    QWidget* window = FindLogWindow();
    if (!window) {
        error = "there is no log window (was -NetTap given?)";
        return false;
    }
    // The key goes to the child that holds the window's focus, or to the window itself when no
    // child does.
    QWidget* focus = window->focusWidget();
    SendKey(focus ? focus : window, QKeyCombination(Qt::ControlModifier, Qt::Key_L));
    const QWidget* list = FindListWindow();
    // Success is judged by the list being visible now, not by whether the key was accepted, so the
    // list has to open while the key event is being handled.
    if (list && list->isVisible()) return true;
    error = "Ctrl+L did not open the record list";
    return false;
}

// Enter in the filter line, then the run of the filter to its end.
bool Automation::Filter(const Action& a, std::string& error) {
    auto* edit = qobject_cast<QLineEdit*>(ListControl("recordFilter", error));
    if (!edit) {
        if (error.empty()) error = "\"recordFilter\" is no edit box";
        return false;
    }
    edit->setText(QString::fromStdString(a.value));
    SendKey(edit, QKeyCombination(Qt::NoModifier, Qt::Key_Return));
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        // The window and its progress control are looked up again in each pass, because the events
        // handled in between may change or close them.
        const QWidget* progress = FindControl(FindListWindow(), "recordFilterProgress");
        // A progress control that is missing or hidden counts as finished. That includes a filter
        // that ended while Return was being handled, in which case the loop never waits.
        if (!progress || progress->isHidden()) return true;
        if (waited.elapsed() > kFilterWaitMs) {
            error = "the filter did not finish within " + std::to_string(kFilterWaitMs / 1000) + " s";
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
}

// Reports only whether the key could be sent; what the table did with it is not checked.
bool Automation::Mark(std::string& error) {
    QWidget* table = ListControl("recordList", error);
    if (!table) return false;
    SendKey(table, QKeyCombination(Qt::ControlModifier, Qt::Key_M));
    return true;
}

bool Automation::Message(std::string& error) {
    QWidget* window = FindLogWindow();
    if (!window) {
        error = "there is no log window (was -NetTap given?)";
        return false;
    }
    platform::WindowMessage message(platform::WindowMessage::kLanguageChanged);
    // Sent rather than posted, so the window has dealt with the message before the action ends.
    QCoreApplication::sendEvent(window, &message);
    return true;
}

}  // namespace host
