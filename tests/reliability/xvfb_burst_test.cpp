// A burst of captures into the visible log window on a real X server: the
// screen shows the newest record one event-loop turn after the burst, and
// under traffic that lets the loop run between packets, one frame after the
// last packet. The test runs itself again as a child on an Xvfb of its own
// through the xcb platform, where the window is grabbed from the X server;
// skipped, saying why, where Xvfb cannot start.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <memory>
#include <string>

#include "codec/PacketCodec.h"
#include "codec/TBizUnpacker.h"
#include "codec/TX7CommDataUnpacker.h"
#include "cominfo/TfrmComminfo.h"
#include "platform/FramePacer.h"
#include "support/Controls.h"
#include "support/LendingPool.h"
#include "support/Xvfb.h"

namespace {

constexpr const char* kChildVariable = "COMMLOG_XVFB_BURST_CHILD";

// A 20-row quote table whose values and function number follow n.
codec::Bytes Quote(int n) {
    codec::BizTable table;
    table.fields = {{"stock_code", codec::FieldType::Text},
                    {"last_price", codec::FieldType::Float},
                    {"volume", codec::FieldType::Integer}};
    for (int r = 0; r < 20; ++r)
        table.rows.push_back({"60" + std::to_string(1000 + r), std::to_string(10 + n % 90) + ".5",
                              std::to_string(n * 100 + r)});
    codec::Packet packet;
    packet.header.functionNo = 400000 + n;
    packet.header.response = true;
    packet.body = codec::EncodeBody(table, codec::BodyFormat::Biz1);
    return codec::EncodePacket(packet);
}

// The log window on the reference unpackers, capture on, auto-roll on.
class ShownWindow {
public:
    ShownWindow() : form_(std::make_unique<TfrmComminfo>(nullptr, platform::RealWorld())) {
        form_->BindObjectPool(&pool_, nullptr);
        form_->LoadFilter("/nonexistent/filter_log.ini");
        form_->SetLogEnabled(true);
        form_->SetMaxRecords(1000);
        support::Control<QCheckBox>(*form_, "atutoroll").setChecked(true);
        form_->show();
    }
    ~ShownWindow() { form_.reset(); }
    TfrmComminfo& operator*() { return *form_; }
    TfrmComminfo* operator->() { return form_.get(); }
    void Capture(int n) {
        const codec::Bytes packet = Quote(n);
        form_->AddPacket(packet.data(), static_cast<int32_t>(packet.size()));
    }

private:
    TX7CommDataUnpacker header_;
    TBiz1Unpacker biz1_;
    TBiz2Unpacker biz2_;
    support::LendingPool pool_{&header_, &biz1_, &biz2_};
    std::unique_ptr<TfrmComminfo> form_;
};

std::string Text(const TfrmComminfo& form, const char* label) {
    return support::Control<QLabel>(form, label).text().toStdString();
}

QImage OnScreen(TfrmComminfo& form, QWidget* w) {
    const QPoint at = w->mapTo(&form, QPoint(0, 0));
    return form.screen()
        ->grabWindow(form.winId(), at.x(), at.y(), w->width(), w->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The same part of the window rendered afresh, clipped as the window clips it.
QImage Rendered(TfrmComminfo& form, QWidget* w) {
    return form.grab(QRect(w->mapTo(&form, QPoint(0, 0)), w->size()))
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// What the X server shows of the grid, the counter and the header labels
// equals the window rendered afresh.
void ExpectOnScreen(TfrmComminfo& form, const char* when) {
    for (QWidget* w : {&support::Control(form, "StringGrid1"), &support::Control(form, "RzGroupBox1"),
                       &support::Control(form, "countpos")})
        EXPECT_TRUE(OnScreen(form, w) == Rendered(form, w)) << w->objectName().toStdString() << " " << when;
}

// The check itself, on the xcb platform.
void BurstOnTheRealScreen() {
    ShownWindow form;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&*form)) << "the window was not exposed in 5 s";
    const auto* pacer = form->findChild<platform::FramePacer*>();
    ASSERT_NE(pacer, nullptr);
    QTest::qWait(5 * pacer->IntervalMs());

    // A burst handed over within one turn, as a socket read of many packets.
    for (int n = 1; n <= 2000; ++n) form.Capture(n);
    EXPECT_EQ(Text(*form, "countpos"), "1000 / 1000");
    EXPECT_EQ(Text(*form, "functionedt"), "402000");
    QCoreApplication::processEvents();  // one turn
    ExpectOnScreen(*form, "one turn after a burst in one turn");

    // Packets with the event loop run between them, as the host delivers
    // them; the newest is on screen within one frame of the last.
    QElapsedTimer clock;
    clock.start();
    int n = 2001;
    while (clock.elapsed() < 300) {
        form.Capture(n++);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(Text(*form, "functionedt"), std::to_string(400000 + n - 1));
    QTest::qWait(pacer->IntervalMs() + 5);
    EXPECT_FALSE(pacer->FrameHeld());
    ExpectOnScreen(*form, "one frame after packets between turns");
}

TEST(XvfbBurstTest, TheNewestRecordIsOnScreenOneTurnAfterABurst) {
    if (qEnvironmentVariableIsSet(kChildVariable)) {
        BurstOnTheRealScreen();
        return;
    }
    support::Xvfb server;
    if (const QString why = server.Start(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();

    QProcess child;
    QProcessEnvironment env = server.XcbEnvironment();
    env.insert(kChildVariable, "1");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=XvfbBurstTest.*"});
    const bool finished = child.waitForFinished(120000);
    if (!finished) child.kill();
    const std::string output = child.readAll().toStdString();
    ASSERT_TRUE(finished) << "the child on Xvfb did not end within 120 s\n" << output;
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(child.exitCode(), 0) << output;
}

}  // namespace
