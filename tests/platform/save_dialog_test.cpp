// The save dialog as the window makes it: answered through its widgets the
// way a user would, with the user's Qt settings in a folder of the test's.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "platform/SaveDialog.h"
#include "support/ModalBound.h"

namespace {

QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<absent>");
}

class SaveDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(settingsHome.isValid() && files.isValid());
        // What the user's shared Qt settings file is, for this test: a file
        // dialog elsewhere left its folder and history there.
        const QSettings probe(QSettings::NativeFormat, QSettings::UserScope, "QtProject");
        previousSettings = QFileInfo(probe.fileName()).absolutePath();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsHome.path());
        {
            QSettings shared(QSettings::NativeFormat, QSettings::UserScope, "QtProject");
            shared.setValue("FileDialog/lastVisited", "file:///proc");
            shared.setValue("FileDialog/history", QStringList{"file:///proc"});
        }
        sharedFile = settingsHome.filePath("QtProject.conf");
        before = Contents(sharedFile);
        ASSERT_NE(before, QByteArray("<absent>"));
        dialog = platform::MakeQtSaveDialog(&parent, "数据文件(*.dat)", "dat");
        widget = parent.findChild<QFileDialog*>("SaveDialog1");
        ASSERT_NE(widget, nullptr);
    }
    void TearDown() override {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, previousSettings);
    }

    // Runs the dialog; act is called on it once it is shown, and answers it.
    std::optional<std::string> Run(std::function<void(QFileDialog&)> act) {
        QTimer::singleShot(0, widget, [this, act] {
            QElapsedTimer waited;
            waited.start();
            while (!widget->isVisible() && !waited.hasExpired(5000)) QApplication::processEvents();
            EXPECT_TRUE(widget->isVisible()) << "the dialog was not shown within 5 s";
            act(*widget);
        });
        const support::ModalBound bound("the test's answer was to close the dialog");
        return dialog->Execute();
    }

    QTemporaryDir settingsHome;
    QTemporaryDir files;
    QString previousSettings;
    QString sharedFile;
    QByteArray before;
    QWidget parent;
    std::unique_ptr<platform::SaveDialog> dialog;
    QFileDialog* widget = nullptr;
};

// The test for an empty name applies to what the user typed, after its
// last "/": the dialog itself would make "   " into FOLDER/   .dat.
TEST_F(SaveDialogTest, AnswersTheChosenPathOrEmptyForABlankName) {
    struct Case {
        QString typed;
        std::optional<std::string> answer;
    };
    const std::string dir = files.path().toStdString();
    const Case cases[] = {
        {"dump", dir + "/dump.dat"},
        {" padded ", dir + "/ padded .dat"},
        {"   ", std::string()},
        {"\t", std::string()},
        {"sub/   ", std::string()},
        {"sub/\t", std::string()},
        {"sub/name", dir + "/sub/name.dat"},
    };
    ASSERT_TRUE(QDir(files.path()).mkdir("sub"));
    for (const Case& c : cases) {
        widget->setDirectory(files.path());
        const auto answer = Run([&](QFileDialog& d) {
            auto* edit = d.findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(edit, nullptr);
            edit->setText(c.typed);
            static_cast<QDialog&>(d).accept();  // public there, and it dispatches to the file dialog
            if (d.isVisible()) d.reject();
        });
        EXPECT_EQ(answer, c.answer) << c.typed.toStdString();
    }
    EXPECT_EQ(Run([](QFileDialog& d) { d.reject(); }), std::nullopt);
    EXPECT_EQ(QDir(files.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"sub"});
    EXPECT_TRUE(QDir(files.filePath("sub")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

// Qt's own icon provider reads a file's first bytes to name its type; a
// dialog that does so blocks for ever on files such as /proc/kmsg.
TEST_F(SaveDialogTest, NamesFileTypesWithoutReadingTheFiles) {
    const QString document = files.filePath("document");
    QFile file(document);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n");
    file.close();
    ASSERT_EQ(QFileIconProvider().type(QFileInfo(document)), "PDF document")
        << "the contents are not telling";
    ASSERT_NE(widget->iconProvider(), nullptr);
    EXPECT_EQ(widget->iconProvider()->type(QFileInfo(document)), "File");
    EXPECT_EQ(widget->iconProvider()->type(QFileInfo(files.path())), "Folder");
}

// Another program's last folder does not decide where the dialog starts,
// a folder of kernel files is listed with every detail and left, and the
// user's shared settings file is left byte for byte as it was.
TEST_F(SaveDialogTest, ListsProcAndLeavesTheUsersQtSettingsAlone) {
    EXPECT_NE(widget->directory().absolutePath(), "/proc");
    widget->setViewMode(QFileDialog::Detail);
    widget->setDirectory("/proc");
    auto* model = widget->findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
    const auto answer = Run([&](QFileDialog& d) {
        if (loaded.isEmpty()) loaded.wait(5000);
        // Asking every row's type and icon, as the detail view draws them.
        const QModelIndex root = model->index("/proc");
        for (int row = 0; row < model->rowCount(root); ++row) {
            model->data(model->index(row, 2, root), Qt::DisplayRole);
            model->data(model->index(row, 0, root), Qt::DecorationRole);
        }
        QApplication::processEvents();
        d.reject();
    });
    EXPECT_EQ(answer, std::nullopt);
    EXPECT_FALSE(loaded.isEmpty()) << "/proc was not listed within 5 s";
    dialog.reset();  // frees the dialog, which is when Qt writes its history
    EXPECT_EQ(Contents(sharedFile), before);
    const QSettings probe(QSettings::NativeFormat, QSettings::UserScope, "QtProject");
    EXPECT_EQ(probe.fileName(), sharedFile) << "the settings path was not put back";
}

}  // namespace
