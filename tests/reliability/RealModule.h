// The module bound to a fake host whose object pool makes the real
// unpackers, with the switch on the command line; torn down after each test.
#pragma once

#include <gtest/gtest.h>

#include <QTest>
#include <string>
#include <vector>

#include "codec/Unpackers.h"
#include "cominfo/TfrmComminfo.h"
#include "module/Module.h"
#include "support/Controls.h"
#include "support/FakeHost.h"
#include "support/FakeWorld.h"

class RealModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.pool.factory = [](std::string_view name) { return CreateUnpacker(name); };
        world.arguments = {"/usr/bin/host", "-NetTap"};
    }
    void TearDown() override { module::Uninit(); }

    // Init, capture on with this capacity, the window shown and exposed.
    TfrmComminfo& Bind(int32_t capacity) {
        EXPECT_TRUE(module::Init(nullptr, &host, world));
        module::SetLogNum(true, capacity);
        EXPECT_TRUE(module::ShowCommForm(world));
        TfrmComminfo& form = Form();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form)) << "the window was not exposed in 5 s";
        EXPECT_TRUE(support::Control<QCheckBox>(form, "atutoroll").isChecked());
        return form;
    }

    // The log window, found by its object name as a host finds it.
    static TfrmComminfo& Form() { return support::Window<TfrmComminfo>("frmComminfo"); }
    static QPushButton& Button(const TfrmComminfo& form, const char* name) {
        return support::Control<QPushButton>(form, name);
    }

    void Deliver(const std::vector<uint8_t>& bytes) { host.comm.Deliver(bytes); }

    static std::string Text(const QLabel& label) { return label.text().toStdString(); }
    static std::string Text(const TfrmComminfo& form, const char* name) {
        return Text(support::Control<QLabel>(form, name));
    }

    fake::Host host;
    fake::World world;
};
