// Scripting against a stand-in log window: state capture, row selection,
// key presses, and the answers given to message boxes and the save dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QFileDialog>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include "host/app/Automation.h"
#include "host/app/ModalWatcher.h"
#include "host/app/WindowState.h"
#include "support/ModalBound.h"

namespace {

// Keeps the keys sent to it in order of arrival, so a test can compare the whole sequence and not
// just the last key.
class KeyRecorder : public QWidget {
public:
    using QWidget::QWidget;
    std::vector<QKeyCombination> pressed;

protected:
    // keyCombination() joins the key and its modifiers in one value, so Ctrl+Shift+C is one entry.
    // The base handler is not called, so a press has no effect beyond the recording.
    void keyPressEvent(QKeyEvent* e) override { pressed.push_back(e->keyCombination()); }
};

// The shape the plug-in's window has, as far as scripting can see it.
class HostStandInWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // Automation is not handed this window. It finds it by this name, which is why renaming
        // the window in a later test makes actions fail with "there is no log window".
        window.setObjectName("frmComminfo");
        window.setWindowTitle("通信日志");
        auto* counter = new QLabel("2 / 3", &window);
        counter->setObjectName("countpos");
        auto* button = new QPushButton("切换", &window);
        button->setObjectName("Switchbtn");
        button->setEnabled(false);
        roll = new QCheckBox("自动滚动", &window);
        roll->setObjectName("atutoroll");
        // Starts checked, so that the click test sees a change to unchecked and the captured
        // autoRoll has to be true.
        roll->setChecked(true);
        moveto = new QLineEdit(&window);
        moveto->setObjectName("moveto");
        keys = new KeyRecorder(&window);
        keys->setObjectName("keys");
        // A dialog of the window: its widgets are not the window's controls.
        auto* dialog = new QDialog(&window);
        // Through the dialog this label is a descendant of window too, so a plain recursive search
        // of the window's children would find it.
        auto* inner = new QLabel("not mine", dialog);
        inner->setObjectName("innerLabel");

        model.setColumnCount(3);
        model.setHorizontalHeaderLabels({"No.", "name", "password"});
        // Four data rows: the first column counts from 1 and the names from n0, so the last row
        // reads "4", "n3".
        for (int r = 0; r < 4; ++r)
            model.appendRow({new QStandardItem(QString::number(r + 1)),
                             new QStandardItem(QString("n%1").arg(r)), new QStandardItem("******")});
        grid = new QTableView(&window);
        grid->setObjectName("StringGrid1");
        grid->setModel(&model);
        // The view's size is told through dynamic properties, and RowCount includes the header: 1
        // fixed row and 4 model rows make 5. Grid row n is therefore model row n - 1.
        grid->setProperty("ColCount", 3);
        grid->setProperty("RowCount", 5);
        grid->setProperty("FixedRows", 1);
        grid->setProperty("DefaultColWidth", 80);
    }

    // Stands in for the host's side of the actions. It notes each show, capture and capacity call
    // so that a test can check both the count and the values.
    struct Host final : host::HostControl {
        void ShowLog() override { ++shows; }
        void SetCapture(bool on) override { capture.push_back(on); }
        void SetCapacity(int32_t n) override { capacity.push_back(n); }
        // Fails with a text that carries the code it was given, so the lang test can follow the
        // reason from here into the action's error.
        bool SwitchLanguage(const std::string& code, std::string& error) override {
            error = "no file for " + code;
            return false;
        }
        bool WaitForFeed(std::string&) override { return true; }
        int shows = 0;
        std::vector<bool> capture;
        std::vector<int32_t> capacity;
    };

    // Parses and runs one action. A text that does not parse fails the test here, even where the
    // caller expects false, so EXPECT_FALSE(Do(...)) can only be met by an action that parsed and
    // then failed to run.
    bool Do(const char* text, std::string& error) {
        const auto action = host::ParseAction(text, error);
        EXPECT_TRUE(action) << text << ": " << error;
        return action && automation.Run(*action, error);
    }
    // Gives zero-based model rows, one less than the grid row an action names. selectedRows()
    // lists only rows selected across all columns, and it promises no order, hence the sort.
    std::vector<int> SelectedRows() const {
        std::vector<int> rows;
        for (const QModelIndex& i : grid->selectionModel()->selectedRows()) rows.push_back(i.row());
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    QWidget window;
    QStandardItemModel model;
    QTableView* grid = nullptr;
    QCheckBox* roll = nullptr;
    QLineEdit* moveto = nullptr;
    KeyRecorder* keys = nullptr;
    Host host;
    host::ModalWatcher watcher;
    // Built from host and watcher, so it has to stay declared after both of them.
    host::Automation automation{host, watcher};
};

TEST_F(HostStandInWindow, StateShowsTheGridWithItsHeaderRowAndTheWindowsOwnControls) {
    moveto->setText("7");
    window.show();
    // The message goes in as caption, text and icon name, and comes back below under "messages".
    const QJsonObject state = host::CaptureState(&window, {{"提示", "日志保存成功!", "information"}});
    EXPECT_TRUE(state["visible"].toBool());
    EXPECT_EQ(state["title"].toString(), "通信日志");
    const QJsonObject labels = state["labels"].toObject();
    EXPECT_EQ(labels["countpos"].toString(), "2 / 3");
    // A check box counts among the labels, with its caption as the value.
    EXPECT_EQ(labels["atutoroll"].toString(), "自动滚动");
    EXPECT_FALSE(labels.contains("innerLabel"));
    EXPECT_FALSE(state["switchEnabled"].toBool());
    EXPECT_TRUE(state["autoRoll"].toBool());
    EXPECT_EQ(state["moveto"].toString(), "7");
    const QJsonObject g = state["grid"].toObject();
    EXPECT_EQ(g["cols"].toInt(), 3);
    EXPECT_EQ(g["rows"].toInt(), 5);
    EXPECT_EQ(g["fixedRows"].toInt(), 1);
    EXPECT_EQ(g["defaultColWidth"].toInt(), 80);
    const QJsonArray cells = g["cells"].toArray();
    ASSERT_EQ(cells.size(), 5);
    EXPECT_EQ(cells[0].toArray(), (QJsonArray{"No.", "name", "password"}));
    // Grid row 4 is model row 3, since row 0 holds the header texts.
    EXPECT_EQ(cells[4].toArray(), (QJsonArray{"4", "n3", "******"}));
    EXPECT_EQ(state["messages"].toArray()[0].toObject()["icon"].toString(), "information");

    // Properties that claim more than the model holds give empty cells, not a crash.
    grid->setProperty("RowCount", 7);
    grid->setProperty("ColCount", 4);
    const QJsonArray wider = host::CaptureGrid(grid)["cells"].toArray();
    // Grid row 6 would be model row 5, past the last one, 3. The row still comes out with four
    // cells, as ColCount asks, though the model has three columns.
    EXPECT_EQ(wider[6].toArray(), (QJsonArray{"", "", "", ""}));
    // A null window is accepted. The check can't tell a stored false from a missing key, as both
    // read as false.
    EXPECT_EQ(host::CaptureState(nullptr, {})["visible"].toBool(), false);
}

TEST_F(HostStandInWindow, SelectTakesGridRowsBelowTheHeader) {
    std::string error;
    ASSERT_TRUE(Do("select:2-3", error)) << error;
    EXPECT_EQ(SelectedRows(), (std::vector<int>{1, 2}));
    // 2 rows of 3 columns make 6 indexes; selecting single cells would give fewer.
    EXPECT_EQ(grid->selectionModel()->selectedIndexes().size(), 6);  // whole rows
    // A range whose start lies one past its end is valid and selects nothing. It also clears the
    // rows 2-3 selected before.
    ASSERT_TRUE(Do("select:4-3", error)) << error;
    EXPECT_TRUE(SelectedRows().empty());
    // Row 0 is the header and row 5 lies past the four data rows. One end outside is enough to
    // refuse the whole range.
    for (const char* outside : {"select:0-2", "select:1-5"}) {
        EXPECT_FALSE(Do(outside, error)) << outside;
        EXPECT_NE(error.find("the grid's rows are 1-4"), std::string::npos) << error;
    }
}

TEST_F(HostStandInWindow, KeysAndCopyReachTheNamedControl) {
    std::string error;
    ASSERT_TRUE(Do("key:keys=Ctrl+Shift+C", error)) << error;
    ASSERT_TRUE(Do("key:keys=Down", error)) << error;
    EXPECT_EQ(keys->pressed,
              (std::vector<QKeyCombination>{Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_C,
                                            QKeyCombination(Qt::Key_Down)}));
    // The copy action sends its key to the control named StringGrid1. Handing that name to the
    // recorder, and taking it from the real grid, makes the key visible here.
    keys->setObjectName("StringGrid1");
    grid->setObjectName("grid");
    ASSERT_TRUE(Do("copy", error)) << error;
    EXPECT_EQ(keys->pressed.back(), Qt::ControlModifier | Qt::Key_C);
}

TEST_F(HostStandInWindow, ControlsAndHostCallsAreReachedByName) {
    std::string error;
    ASSERT_TRUE(Do("click:atutoroll", error)) << error;
    EXPECT_FALSE(roll->isChecked());
    ASSERT_TRUE(Do("text:moveto=12", error)) << error;
    EXPECT_EQ(moveto->text(), "12");
    // The && stops at the first action that fails, so error still holds that action's text when it
    // is printed.
    ASSERT_TRUE(Do("show", error) && Do("capture:off", error) && Do("capacity:5", error)) << error;
    EXPECT_EQ(host.shows, 1);
    EXPECT_EQ(host.capture, std::vector<bool>{false});
    EXPECT_EQ(host.capacity, std::vector<int32_t>{5});

    const struct {
        const char* action;
        const char* error;
    } failures[] = {
        {"click:nosuch", "--do click:nosuch: the log window has no control named \"nosuch\""},
        {"click:countpos", "--do click:countpos: \"countpos\" is no button"},
        {"text:countpos=1", "\"countpos\" is no edit box"},
        {"lang:fr", "--do lang:fr: no file for fr"},
    };
    // Each expected text is searched for as a part of the error, so an entry may leave out the
    // "--do" prefix.
    for (const auto& f : failures) {
        EXPECT_FALSE(Do(f.action, error)) << f.action;
        EXPECT_NE(error.find(f.error), std::string::npos) << error;
    }
    window.setObjectName("somethingElse");
    EXPECT_FALSE(Do("message", error));
    EXPECT_NE(error.find("there is no log window"), std::string::npos) << error;
}

// ---- modal windows ----

TEST(HostModalWatcher, RecordsMessageBoxesAndClosesThemWithOk) {
    host::ModalWatcher watcher;
    // The watcher has to be active before exec(), which blocks until the box is closed; nothing
    // else in this test closes it.
    watcher.SetActive(true);
    const struct {
        QMessageBox::Icon icon;
        const char* name;
    } boxes[] = {{QMessageBox::Information, "information"},
                 {QMessageBox::Warning, "warning"},
                 {QMessageBox::Critical, "error"}};
    for (const auto& b : boxes) {
        QMessageBox box(b.icon, "提示", "日志保存成功!", QMessageBox::Ok);
        const support::ModalBound bound(std::string("the watcher was to answer the ") + b.name + " box");
        EXPECT_EQ(box.exec(), QMessageBox::Ok);
    }
    ASSERT_EQ(watcher.Messages().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(watcher.Messages()[i].caption, "提示");
        EXPECT_EQ(watcher.Messages()[i].text, "日志保存成功!");
        // The recorded name is the watcher's own word: a Critical box is noted as "error".
        EXPECT_EQ(watcher.Messages()[i].icon, boxes[i].name);
    }
}

class HostSaveDialog : public ::testing::Test {
protected:
    HostSaveDialog() {
        // The answer is given only to a dialog of this name; under another name it is closed like
        // any other modal window.
        dialog.setObjectName("SaveDialog1");
        // Keeps the dialog a Qt widget inside this process, where its contents can be reached; a
        // native one belongs to the platform.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // Without this, choosing an existing file would raise a second modal question on top of
        // the dialog.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        watcher.SetActive(true);
    }
    QTemporaryDir dir;
    QFileDialog dialog;
    host::ModalWatcher watcher;
    // Every exec() here is ended by the watcher.
    const support::ModalBound bound{"the watcher was to answer every dialog"};
};

TEST_F(HostSaveDialog, ChoosesTheAnsweredPathOnce) {
    const QString path = dir.filePath("out.dat");
    watcher.SetAnswer(path.toStdString());
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.selectedFiles(), QStringList{path});
    // The answer is used up: the next dialog is cancelled.
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
}

TEST_F(HostSaveDialog, IsCancelledWhenToldSo) {
    // An empty optional is an explicit order to cancel, unlike the test above, where the cancel
    // follows from a used-up answer.
    watcher.SetAnswer(std::nullopt);
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
}

TEST_F(HostSaveDialog, AnyOtherModalWindowIsClosed) {
    QDialog other;
    other.setObjectName("surprise");
    EXPECT_EQ(other.exec(), QDialog::Rejected);
    dialog.setObjectName("NotTheSaveDialog");
    // An answer is waiting here, so the rejection below shows that the name decides and not the
    // lack of a path.
    watcher.SetAnswer(dir.filePath("x.dat").toStdString());
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
}

}  // namespace
