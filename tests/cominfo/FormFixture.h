// A log window wired to scripted unpackers, without the module around it.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "cominfo/TCommFilter.h"
#include "cominfo/TfrmComminfo.h"
#include "support/Controls.h"
#include "support/FakeHost.h"
#include "support/FakeWorld.h"
#include "support/ScriptableUnpackers.h"

class FormTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<TfrmComminfo>(nullptr, world);
        host.pool.factory = [this](std::string_view name) { return script.Make(name); };
        form->BindObjectPool(&host.pool, &host.translator);
        form->SetLogEnabled(true);
        form->SetAutoRoll(true);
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
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get())) << "the window was not exposed in 5 s";
    }
    // The window's controls by object name, as an outside host finds them.
    template <class T = QWidget>
    T& Get(const char* name) const {
        return support::Control<T>(*form, name);
    }
    QLabel& Label(const char* name) const { return Get<QLabel>(name); }
    QPushButton& Button(const char* name) const { return Get<QPushButton>(name); }
    QCheckBox& AutoRoll() const { return Get<QCheckBox>("atutoroll"); }
    QLineEdit& JumpBox() const { return Get<QLineEdit>("moveto"); }
    platform::StringGrid& Grid() const { return support::Grid(*form); }

    std::string Text(const QWidget* w) const { return w->property("text").toString().toStdString(); }
    std::string Text(const char* name) const { return Text(&Get(name)); }
    std::string Cell(int c, int r) const { return Grid().Cells(c, r); }
    void Click(QWidget* button) { QTest::mouseClick(button, Qt::LeftButton); }
    void Click(const char* name) { Click(&Get(name)); }

    // Binds the host's pool again as a pool that cannot make className.
    void RebindWithout(std::string_view className) {
        form->ReleaseUnpackers();
        host.pool.factory = [this, left = std::string(className)](std::string_view name) {
            return name == left ? nullptr : script.Make(name);
        };
        form->BindObjectPool(&host.pool, &host.translator);
    }

    fake::Host host;
    fake::Script script;
    fake::World world;
    std::unique_ptr<TfrmComminfo> form;
};

// The host's language files, in the source tree.
inline std::filesystem::path LanguageDir() {
    const char* root = std::getenv("COMMLOG_SOURCE_DIR");
    const std::filesystem::path source =
        root ? std::filesystem::path(root)
             : std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
    return source / "host" / "lang";
}
