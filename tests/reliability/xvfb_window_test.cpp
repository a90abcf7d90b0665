// The log window as a real X11 window: commlog-host with the switch on Xvfb
// through the xcb platform, read back from the X server with xprop and
// xwininfo. Skipped, saying why, where Xvfb cannot start.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>
#include <set>

#include "support/Xvfb.h"

namespace {

QString BinDir() {
    const QByteArray bin = qgetenv("COMMLOG_BIN_DIR");
    return bin.isEmpty() ? QString(".") : QString::fromLocal8Bit(bin);
}

// Runs a short X client against the display; its stdout, or empty.
QString RunX(const QString& display, const QString& program, const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    env.insert("LC_ALL", "C.UTF-8");
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(1000);
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

using support::Stop;

// One Xvfb and one commlog-host showing the log window, for the whole suite.
class RealWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = std::make_unique<QTemporaryDir>();
        xvfb_ = std::make_unique<support::Xvfb>("2048x1536x24");
        host_ = std::make_unique<QProcess>();
        skip_ = xvfb_->Start();
        display_ = xvfb_->Display();
        if (skip_.isEmpty()) StartHost();
        if (skip_.isEmpty() && failure_.isEmpty()) RunScaledHost();
    }

    static void TearDownTestSuite() {
        if (host_) Stop(*host_);
        host_.reset();
        xvfb_.reset();
        dir_.reset();
    }

    static QProcessEnvironment HostEnvironment() { return xvfb_->XcbEnvironment(); }

    // A second host, at twice the pixels per unit and in English, whose
    // captions are the longest, with the focus moved on by Tab; it ends
    // itself once it has written its state and picture.
    static void RunScaledHost() {
        QProcess host;
        QProcessEnvironment env = HostEnvironment();
        env.insert("QT_SCALE_FACTOR", "2");
        host.setProcessEnvironment(env);
        host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        host.start(BinDir() + "/commlog-host",
                   {"-NetTap", "--lang", "en", "--show", "--count", "20", "--rate", "1000", "--do", "feed",
                    "--do", "key:moveto=Tab", "--state", dir_->filePath("scaled.json"), "--screenshot",
                    dir_->filePath("scaled.png"), "--exit"});
        if (!host.waitForFinished(60000) || host.exitStatus() != QProcess::NormalExit ||
            host.exitCode() != 0) {
            failure_ =
                QString("the scaled commlog-host did not end in order (status %1)").arg(host.exitCode());
            Stop(host);
            return;
        }
        QFile file(dir_->filePath("scaled.json"));
        if (file.open(QIODevice::ReadOnly)) scaledState_ = QJsonDocument::fromJson(file.readAll()).object();
        scaledShot_ = QImage(dir_->filePath("scaled.png"));
        if (scaledShot_.isNull()) failure_ = "the scaled commlog-host wrote no picture";
    }

    void SetUp() override {
        if (!skip_.isEmpty()) GTEST_SKIP() << skip_.toStdString();
        ASSERT_TRUE(failure_.isEmpty()) << failure_.toStdString();
    }

    static void StartHost() {
        host_->setProcessEnvironment(HostEnvironment());
        host_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // No --exit: the host stays up with its windows while the test reads them.
        host_->start(BinDir() + "/commlog-host",
                     {"-NetTap", "--show", "--count", "40", "--rate", "1000", "--do", "feed", "--state",
                      dir_->filePath("state.json"), "--screenshot", dir_->filePath("shot.png")});
        if (!host_->waitForStarted(5000)) {
            failure_ = "commlog-host did not start: " + host_->errorString();
            return;
        }
        // The picture is written last, atomically.
        for (int i = 0; i < 300 && !QFile::exists(dir_->filePath("shot.png")); ++i) {
            if (host_->state() != QProcess::Running) {
                failure_ = QString("commlog-host ended with status %1").arg(host_->exitCode());
                return;
            }
            QTest::qWait(100);
        }
        if (!QFile::exists(dir_->filePath("shot.png"))) {
            failure_ = "commlog-host wrote no screenshot within 30 s";
            return;
        }
        QFile file(dir_->filePath("state.json"));
        if (file.open(QIODevice::ReadOnly)) state_ = QJsonDocument::fromJson(file.readAll()).object();
        window_ = FindWindow(state_["title"].toString());
        if (window_.isEmpty()) failure_ = "no top-level X window is titled " + state_["title"].toString();
    }

    // The top-level window with that title, by xwininfo's listing.
    static QString FindWindow(const QString& title) {
        if (title.isEmpty()) return {};
        const QString tree = RunX(display_, "xwininfo", {"-root", "-children"});
        const QRegularExpression line("^\\s*(0x[0-9a-f]+) \"" + QRegularExpression::escape(title) + "\":",
                                      QRegularExpression::MultilineOption);
        return line.match(tree).captured(1);
    }

    static QString Xprop(const QString& property) {
        return RunX(display_, "xprop", {"-id", window_, property});
    }

    static void RequireXprop() {
        if (QStandardPaths::findExecutable("xprop").isEmpty())
            GTEST_SKIP() << "xprop (x11-utils) is not installed";
    }

    static inline std::unique_ptr<QTemporaryDir> dir_;
    static inline std::unique_ptr<support::Xvfb> xvfb_;
    static inline std::unique_ptr<QProcess> host_;
    static inline QString skip_;
    static inline QString failure_;
    static inline QString display_;
    static inline QString window_;
    static inline QJsonObject state_;
    static inline QJsonObject scaledState_;
    static inline QImage scaledShot_;
};

TEST_F(RealWindowTest, TheLogWindowIsShownAndMappedWithItsRecords) {
    EXPECT_TRUE(state_["visible"].toBool());
    // Captured and displayed: the counter reads "n / n".
    const QString counter = state_["labels"].toObject()["countpos"].toString();
    EXPECT_TRUE(QRegularExpression("^([1-9][0-9]*) / \\1$").match(counter).hasMatch())
        << counter.toStdString();

    const QString info = RunX(display_, "xwininfo", {"-id", window_});
    EXPECT_TRUE(info.contains("Map State: IsViewable")) << info.toStdString();
}

TEST_F(RealWindowTest, StaysOnTop) {
    RequireXprop();
    const QString state = Xprop("_NET_WM_STATE");
    EXPECT_TRUE(state.contains("_NET_WM_STATE_ABOVE")) << state.toStdString();
}

// Without a window manager the client's own hints are what can be read:
// the Motif functions and decorations it asks for.
TEST_F(RealWindowTest, MaximizeButNoMinimize) {
    RequireXprop();
    const QString hints = Xprop("_MOTIF_WM_HINTS");
    const QRegularExpressionMatch m =
        QRegularExpression("= (0x[0-9a-f]+), (0x[0-9a-f]+), (0x[0-9a-f]+)").match(hints);
    ASSERT_TRUE(m.hasMatch()) << hints.toStdString();
    const uint flags = m.captured(1).toUInt(nullptr, 16);
    const uint functions = m.captured(2).toUInt(nullptr, 16);
    const uint decorations = m.captured(3).toUInt(nullptr, 16);
    constexpr uint kHasFunctions = 1, kHasDecorations = 2;
    constexpr uint kFuncMinimize = 0x08, kFuncMaximize = 0x10, kFuncClose = 0x20;
    constexpr uint kDecorMinimize = 0x20, kDecorMaximize = 0x40, kDecorTitle = 0x08;
    ASSERT_EQ(flags & (kHasFunctions | kHasDecorations), kHasFunctions | kHasDecorations)
        << hints.toStdString();
    EXPECT_EQ(functions & (kFuncMinimize | kFuncMaximize | kFuncClose), kFuncMaximize | kFuncClose);
    EXPECT_EQ(decorations & (kDecorMinimize | kDecorMaximize | kDecorTitle), kDecorMaximize | kDecorTitle);
}

// 616 x 358 inside the frame, which is 624 x 392 with the original frame.
TEST_F(RealWindowTest, MinimumSize) {
    RequireXprop();
    const QString hints = Xprop("WM_NORMAL_HINTS");
    EXPECT_TRUE(hints.contains("program specified minimum size: 616 by 358")) << hints.toStdString();
}

TEST_F(RealWindowTest, TheScreenshotIsNotBlank) {
    const QImage shot(dir_->filePath("shot.png"));
    ASSERT_FALSE(shot.isNull());
    EXPECT_GE(shot.width(), 616);
    EXPECT_GE(shot.height(), 358);
    std::set<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2) colours.insert(shot.pixel(x, y));
    // Text, frames, the banner's colours and the grid give far more than this.
    EXPECT_GE(colours.size(), 64u);
}

// The scaled picture's pixels of a control, from the state's geometry.
QRect DeviceRect(const QJsonObject& state, const QString& name, int scale) {
    const QJsonArray g = state["geometry"].toObject()[name].toArray();
    if (g.size() != 4) return {};
    return QRect(g[0].toInt() * scale, g[1].toInt() * scale, g[2].toInt() * scale, g[3].toInt() * scale);
}

bool Near(QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// True when the area holds no ink of dark text: no pixel far darker than
// its lightest one. Faces drawn with a soft gradient stay blank.
bool Blank(const QImage& image, const QRect& area) {
    int lightest = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            lightest = std::max(lightest, qGray(image.pixel(x, y)));
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < lightest - 40) return false;
    return true;
}

// Text is cut at a control's edge: a caption that fits leaves the last unit
// of a label blank, and a unit inside the frames of a button or the check box
// (drawn 2 units deep) blank on both sides.
void ExpectNoCaptionCut(const QJsonObject& state, const QImage& shot) {
    const int scale = shot.width() / std::max(state["geometry"].toObject()["pnl1"].toArray()[2].toInt(), 1);
    ASSERT_GE(scale, 1) << "the picture is " << shot.width() << " pixels wide";
    struct Control {
        const char* name;
        int frame;  // units of frame at the sides, 0 for a label
    };
    std::vector<Control> controls = {{"atutoroll", 2}};
    for (const char* name :
         {"lbl1", "lbl2", "lbl3", "lbl4", "lbl5", "lbl6", "lbl7", "lbl8", "lbl9", "lbl10", "lbl11"})
        controls.push_back({name, 0});
    for (const char* name :
         {"headbtn", "upbtn", "downbtn", "lastbtn", "mvbtn", "savebtn", "Switchbtn", "clearbtn"})
        controls.push_back({name, 2});
    for (const Control& c : controls) {
        const QRect r = DeviceRect(state, c.name, scale);
        ASSERT_TRUE(r.isValid() && shot.rect().contains(r)) << c.name;
        const int inset = c.frame * scale;
        const QRect inner = r.adjusted(inset, inset, -inset, -inset);
        EXPECT_FALSE(Blank(shot, inner)) << c.name << " shows no text at all";
        const QRect right(inner.right() - scale + 1, inner.top(), scale, inner.height());
        EXPECT_TRUE(Blank(shot, right)) << c.name << ": text runs into its right edge";
        if (c.frame > 0) {
            const QRect left(inner.left(), inner.top(), scale, inner.height());
            EXPECT_TRUE(Blank(shot, left)) << c.name << ": text runs into its left edge";
        }
    }
}

TEST_F(RealWindowTest, NoCaptionIsCut) { ExpectNoCaptionCut(state_, QImage(dir_->filePath("shot.png"))); }

TEST_F(RealWindowTest, AtTwiceThePixelsInEnglishNoCaptionIsCut) {
    EXPECT_EQ(scaledShot_.width(), 2 * scaledState_["geometry"].toObject()["pnl1"].toArray()[2].toInt());
    EXPECT_EQ(scaledState_["title"].toString().toStdString(), "Communication log");
    ExpectNoCaptionCut(scaledState_, scaledShot_);
}

TEST_F(RealWindowTest, TheFocusFrameIsDrawnOnTheFocusedControlOnly) {
    // Shown, the window gives moveto the focus; Tab moves it on.
    const QString expected = scaledState_["switchEnabled"].toBool() ? "Switchbtn" : "headbtn";
    ASSERT_EQ(scaledState_["focus"].toString(), expected);
    const int scale = 2;
    const QRgb frame = qRgb(255, 128, 0);
    auto edgesAre = [&](const QString& name, bool orange) {
        const QRect r = DeviceRect(scaledState_, name, scale);
        const QPoint c = r.center();
        for (const QPoint& p : {QPoint(c.x(), r.top()), QPoint(c.x(), r.bottom()), QPoint(r.left(), c.y()),
                                QPoint(r.right(), c.y())})
            EXPECT_EQ(Near(scaledShot_.pixel(p), frame, 40), orange)
                << name.toStdString() << " at " << p.x() << "," << p.y();
    };
    edgesAre(expected, true);
    for (const char* other : {"mvbtn", "savebtn", "clearbtn", "lastbtn", "StringGrid1"})
        edgesAre(other, false);
}

// Last, since it ends the host.
TEST_F(RealWindowTest, TheHostEndsInOrderOnSigterm) {
    host_->terminate();
    ASSERT_TRUE(host_->waitForFinished(10000)) << "commlog-host did not end in 10 s";
    EXPECT_EQ(host_->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(host_->exitCode(), 128 + 15);
}

}  // namespace
