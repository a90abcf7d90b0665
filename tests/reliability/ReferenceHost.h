// The reference host's own services (translator, pool with the real
// unpackers, the X7Comm channel) for the module, with the switch on the
// command line; the module is let go after each test.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/services/HostServices.h"
#include "module/Module.h"
#include "support/Controls.h"
#include "support/FakeWorld.h"

class ReferenceHostTest : public ::testing::Test {
protected:
    // Each window makes the real save dialog, as in the host, so that the
    // cycles measure what it holds too.
    void SetUp() override {
        world.arguments = {"/usr/bin/commlog-host", "-NetTap"};
        world.realSaveDialog = true;
    }
    void TearDown() override { module::Uninit(); }

    static std::string LanguageDir() {
        const char* bin = std::getenv("COMMLOG_BIN_DIR");
        return std::string(bin ? bin : ".") + "/lang";
    }

    // Runs the event loop until done() or the deadline; answers done().
    template <class Done>
    static bool RunUntil(Done&& done, int milliseconds = 20000) {
        QDeadlineTimer deadline(milliseconds);
        while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }

    // The log window, found by its object name as a host finds it.
    static TfrmComminfo& Form() { return support::Window<TfrmComminfo>("frmComminfo"); }

    host::HostServices services{nullptr, LanguageDir()};
    fake::World world;
};
