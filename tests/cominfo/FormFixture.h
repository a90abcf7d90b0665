// A log window wired to scripted unpackers, without the module around it.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "cominfo/TCommFilter.h"
#include "cominfo/TfrmComminfo.h"
#include "support/FakeHost.h"
#include "support/RecordingMessageSink.h"
#include "support/ScriptableUnpackers.h"

class FormTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<TfrmComminfo>(nullptr);
        form->FTranslator = &host.translator;
        form->FObjectPool = &host.pool;
        host.pool.factory = [this](std::string_view name) { return script.Make(name); };
        form->FPacketUnpacker =
            static_cast<IX7CommDataUnpacker*>(host.pool.CreateObject("TX7CommDataUnpacker"));
        form->FBiz1Unpacker = static_cast<IBizUnpacker*>(host.pool.CreateObject("TBiz1Unpacker"));
        form->FBiz2Unpacker = static_cast<IBizUnpacker*>(host.pool.CreateObject("TBiz2Unpacker"));
        form->FLogEnabled = true;
        form->atutoroll->setChecked(true);
    }
    void TearDown() override { form.reset(); }

    // Stores a packet as capture does.
    void Capture(const std::vector<uint8_t>& bytes) {
        form->AddPacket(bytes.data(), static_cast<int32_t>(bytes.size()));
    }
    std::vector<uint8_t> Packet(fake::ScriptedPacket packet) { return script.AddPacket(packet); }
    // A packet with function number fn and nothing else.
    std::vector<uint8_t> Packet(int32_t fn) {
        fake::ScriptedPacket p;
        p.functionNo = fn;
        return script.AddPacket(p);
    }
    void Show() {
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    std::string Text(QWidget* w) const { return w->property("text").toString().toStdString(); }
    std::string Cell(int c, int r) const { return form->StringGrid1->Cells(c, r); }
    void Click(QWidget* button) { QTest::mouseClick(button, Qt::LeftButton); }

    fake::Host host;
    fake::Script script;
    fake::RecordingMessageSink messages;
    std::unique_ptr<TfrmComminfo> form;
};
