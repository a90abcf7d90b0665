// A fake host with scripted unpackers, the switch on the command line, and
// the module torn down after every test.
#pragma once

#include <gtest/gtest.h>

#include "module/Module.h"
#include "support/Controls.h"
#include "support/FakeHost.h"
#include "support/FakeWorld.h"
#include "support/ScriptableUnpackers.h"

class ModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.pool.factory = [this](std::string_view name) { return script.Make(name); };
        SetArgs({"/usr/bin/host", "-NetTap"});
    }
    void TearDown() override { module::Uninit(); }
    void SetArgs(std::vector<std::string> args) { world.arguments = std::move(args); }
    // The log window and its controls, found by object name as a host finds them.
    static TfrmComminfo& Form() { return support::Window<TfrmComminfo>("frmComminfo"); }
    template <class T = QWidget>
    static T& Get(const char* name) {
        return support::Control<T>(Form(), name);
    }
    static std::string Text(const char* name) { return Get<QLabel>(name).text().toStdString(); }

    fake::Host host;
    fake::Script script;
    fake::World world;
};
