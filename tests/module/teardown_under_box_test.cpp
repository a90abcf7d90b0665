// The host frees the log window, by Uninit or by freeing the owner it gave
// Init, from a timer while one of the window's boxes or its save dialog is
// open: the box goes with the window, and nothing of the window runs after.
// Under AddressSanitizer a use of the freed window or a double free aborts.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <optional>

#include "../platform/FailingDumpSink.h"
#include "module/Module.h"
#include "support/Controls.h"
#include "support/FakeHost.h"
#include "support/FakeWorld.h"
#include "support/ModalBound.h"
#include "support/ScriptableUnpackers.h"

namespace {

enum class Modal { Saved, OpenFailed, WriteFailed, ErrorGuard, SaveDialog };
enum class Teardown { Uninit, FreeOwner };

struct Case {
    const char* name;
    Modal modal;
    Teardown teardown;
};

std::string PrintCase(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

class TeardownUnderBoxTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        host.pool.factory = [this](std::string_view name) { return script.Make(name); };
        // The real boxes: they must close with the window.
        world.realBoxes = true;
        owner = new QWidget;
    }
    void TearDown() override {
        module::Uninit();
        delete owner.data();
    }

    // Waits for the modal window, then tears down as the case says.
    void TearDownOnceModal(Teardown teardown) {
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [this, teardown] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) {
                if (waited.hasExpired(10000)) poll.stop();
                return;
            }
            poll.stop();
            shown = modal;
            isBox = qobject_cast<QMessageBox*>(modal) != nullptr;
            isDialog = qobject_cast<QFileDialog*>(modal) != nullptr;
            if (teardown == Teardown::Uninit)
                module::Uninit();
            else
                delete owner.data();
            // One that outlives the teardown would keep the click's nested
            // loop running for ever.
            bound.emplace("the modal window was to close with the log window", 5000);
        });
        waited.start();
        poll.start();
    }

    fake::Host host;
    fake::Script script;
    fake::World world;
    QPointer<QWidget> owner;
    QTimer poll;
    std::optional<support::ModalBound> bound;
    QElapsedTimer waited;
    QPointer<QWidget> shown;
    bool isBox = false;
    bool isDialog = false;
};

TEST_P(TeardownUnderBoxTest, BoxClosesWithTheWindowAndNothingRunsOnIt) {
    const Case& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string dump = dir.filePath("all.dat").toStdString();
    const std::string fifo = dir.filePath("fifo.dat").toStdString();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    fake::StepFaults faults;
    switch (c.modal) {
        case Modal::Saved:
            host.config.values["LogFile"] = Variant(dump);
            break;
        case Modal::OpenFailed:
            host.config.values["LogFile"] = Variant(dir.path().toStdString());
            break;
        case Modal::WriteFailed:
            host.config.values["LogFile"] = Variant(dump);
            faults.Fail(platform::SaveStep::Write, ENOSPC);
            break;
        case Modal::ErrorGuard:
        case Modal::SaveDialog:
            break;
    }
    // The real dialog, but for the error guard's case, where it answers a
    // FIFO that the save refuses, and the guard shows why in its box.
    world.realSaveDialog = c.modal != Modal::ErrorGuard;
    world.saveAnswer = fifo;
    ASSERT_TRUE(module::Init(owner, &host, world));
    module::SetLogNum(true, 10);
    const std::vector<uint8_t> packet = script.AddPacket({});
    ASSERT_TRUE(host.comm.Deliver(packet));
    QPointer<TfrmComminfo> window = &support::Window<TfrmComminfo>("frmComminfo");

    TearDownOnceModal(c.teardown);
    QPointer<QPushButton> button = &support::Control<QPushButton>(*window, "savebtn");
    button->click();  // returns once the modal window has gone with the window

    EXPECT_TRUE(c.modal == Modal::SaveDialog ? isDialog : isBox) << "no modal window was seen in 10 s";
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(button.isNull());
    EXPECT_TRUE(shown.isNull());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(module::frmComminfo.isNull());
    EXPECT_EQ(owner.isNull(), c.teardown == Teardown::FreeOwner);
    EXPECT_EQ(host.comm.callback, nullptr);
    if (c.modal == Modal::Saved) {
        EXPECT_EQ(QFileInfo(QString::fromStdString(dump)).size(), static_cast<qint64>(5 + packet.size()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryBox, TeardownUnderBoxTest,
    ::testing::Values(Case{"SavedUninit", Modal::Saved, Teardown::Uninit},
                      Case{"SavedFreeOwner", Modal::Saved, Teardown::FreeOwner},
                      Case{"OpenFailedUninit", Modal::OpenFailed, Teardown::Uninit},
                      Case{"OpenFailedFreeOwner", Modal::OpenFailed, Teardown::FreeOwner},
                      Case{"WriteFailedUninit", Modal::WriteFailed, Teardown::Uninit},
                      Case{"WriteFailedFreeOwner", Modal::WriteFailed, Teardown::FreeOwner},
                      Case{"ErrorGuardUninit", Modal::ErrorGuard, Teardown::Uninit},
                      Case{"ErrorGuardFreeOwner", Modal::ErrorGuard, Teardown::FreeOwner},
                      Case{"SaveDialogUninit", Modal::SaveDialog, Teardown::Uninit},
                      Case{"SaveDialogFreeOwner", Modal::SaveDialog, Teardown::FreeOwner}),
    PrintCase);

}  // namespace
