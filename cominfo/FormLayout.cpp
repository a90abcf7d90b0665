// The window's controls, looks and captions, cell painting and column widths.
#include <QApplication>
#include <QBoxLayout>
#include <QFont>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>
#include <algorithm>
#include <iterator>

#include "cominfo/TCommFilter.h"
#include "cominfo/TfrmComminfo.h"
#include "logformat/ColumnWidth.h"
#include "platform/EventGuard.h"
#include "platform/FocusFrame.h"
#include "platform/FramePacer.h"
#include "platform/Repaint.h"
#include "platform/Text.h"
#include "WindowMessage.h"

using platform::ToQ;

namespace {

// Colours as the form gives them, 0x00BBGGRR.
QColor FromBgr(unsigned bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }
const QColor kOrange = FromBgr(33023);
const QColor kBannerBlue = FromBgr(12615680);
const QColor kButtonFrame = FromBgr(7617536);
const QColor kButtonFace = FromBgr(15791348);
const QColor kCheckColour = FromBgr(16445929);
const QColor kCheckFrame = FromBgr(14009784);
const QColor kSelectedCell = FromBgr(12937777);

// The frame the form was designed with (776 x 458 outside, 768 x 424 inside).
constexpr int kDesignFrameWidth = 8;
constexpr int kDesignFrameHeight = 34;

QFont Font(const char* family, int pixels, bool bold = false) {
    QFont font(QString::fromUtf8(family));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QFont SongTi(int pixels, bool bold = false) { return Font("宋体", pixels, bold); }

void RegisterFontFallbacks() {
    // The form's fonts are Windows fonts; on Linux the nearest CJK fonts stand in.
    static const bool done = [] {
        QFont::insertSubstitutions(QString::fromUtf8("宋体"),
                                   {"SimSun", "WenQuanYi Micro Hei", "Noto Sans CJK SC", "Droid Sans Fallback"});
        QFont::insertSubstitutions("MS Sans Serif", {"Microsoft Sans Serif", "DejaVu Sans", "Sans Serif"});
        QFont::insertSubstitutions("Verdana", {"DejaVu Sans", "Sans Serif"});
        return true;
    }();
    (void)done;
}

QString Css(const QColor& c) { return c.name(QColor::HexRgb); }

QWidget* Panel(QWidget* parent, const char* name) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(name);
    return panel;
}

// A row layout without margins or spacing, as the form's aligned panels are.
QHBoxLayout* TightRow(QWidget* panel) {
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    return row;
}

QLabel* Label(QWidget* parent, const char* name, const char* caption, const QFont& font,
              const QColor& colour, int left, int top) {
    auto* label = new QLabel(QString::fromUtf8(caption), parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
    label->move(left, top);
    label->adjustSize();
    return label;
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption, const char* tip,
                    int left, int top, int width) {
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(name);
    button->setFont(SongTi(12));
    button->setToolTip(QString::fromUtf8(tip));
    button->setStyleSheet(QString("QPushButton{border:1px solid %1;background:%2;color:palette(window-text);}"
                                  "QPushButton:hover{border:2px solid %1;}"
                                  "QPushButton:pressed{background:%3;}"
                                  "QPushButton:disabled{color:palette(mid);}")
                              .arg(Css(kButtonFrame), Css(kButtonFace), Css(kButtonFace.darker(110))));
    button->setGeometry(left, top, width, 25);
    return button;
}

}  // namespace

TfrmComminfo::TfrmComminfo(QWidget* owner) : QWidget(owner, Qt::Window) {
    RegisterFontFallbacks();
    setObjectName("frmComminfo");
    BuildLayout();
    ConnectHandlers();
    SaveDialog1 = platform::MakeQtSaveDialog(this, "数据文件(*.dat)", "dat");
    new platform::FramePacer(this);
    FormCreate();
}

TfrmComminfo::~TfrmComminfo() { FormDestroy(); }

void TfrmComminfo::BuildLayout() {
    setWindowTitle(QString::fromUtf8("通讯日志"));
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    resize(768, 424);
    setMinimumSize(624 - kDesignFrameWidth, 392 - kDesignFrameHeight);
    setFont(SongTi(12));
    // The button-face background, set as the window colour so children keep
    // their own text and background roles.
    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);
    setAutoFillBackground(true);
    const QColor text = palette().color(QPalette::WindowText);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    pnl1 = Panel(this, "pnl1");
    outer->addWidget(pnl1);
    auto* column = new QVBoxLayout(pnl1);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Title panel.
    rzpnl1 = Panel(pnl1, "rzpnl1");
    rzpnl1->setFixedHeight(57);
    rzpnl1->setAutoFillBackground(true);
    QPalette white = rzpnl1->palette();
    white.setColor(QPalette::Window, Qt::white);
    rzpnl1->setPalette(white);
    RzLabel6 = Label(rzpnl1, "RzLabel6", "VeltraneV2.0", SongTi(15, true), kOrange, 7, 13);
    RzLabel6->setFixedSize(754, 21);
    RzLabel7 = Label(rzpnl1, "RzLabel7", "welcome to quenmar", Font("MS Sans Serif", 12, true),
                     kBannerBlue, 8, 29);
    RzLabel7->setFixedSize(761, 25);
    column->addWidget(rzpnl1);

    // Toolbar panel; rzpnl6 keeps to the right edge.
    pnl2 = Panel(pnl1, "pnl2");
    pnl2->setFixedHeight(40);
    QHBoxLayout* toolbar = TightRow(pnl2);
    auto* left = new QWidget(pnl2);
    left->setObjectName("pnl2left");
    toolbar->addWidget(left, 1);
    rzpnl6 = Panel(pnl2, "rzpnl6");
    rzpnl6->setFixedWidth(376);
    toolbar->addWidget(rzpnl6);

    lbl1 = Label(left, "lbl1", "记录:", Font("MS Sans Serif", 13), text, 14, 11);
    lbl1->setFixedSize(42, 13);
    countpos = Label(left, "countpos", "0 / 0", Font("Verdana", 11), kOrange, 57, 11);
    headbtn = Button(left, "headbtn", "头", "第一条记录", 117, 5, 40);
    upbtn = Button(left, "upbtn", "上", "上一条记录", 165, 5, 40);
    downbtn = Button(left, "downbtn", "下", "下一条记录", 213, 5, 40);
    lastbtn = Button(left, "lastbtn", "尾", "最后一条记录", 261, 5, 40);
    atutoroll = new QCheckBox(QString::fromUtf8("自动滚动"), left);
    atutoroll->setObjectName("atutoroll");
    atutoroll->setFont(Font("Verdana", 11));
    atutoroll->setGeometry(311, 10, 70, 15);
    atutoroll->setStyleSheet(QString("QCheckBox{color:black;}"
                                     "QCheckBox::indicator{background:%1;border:1px solid %2;width:11px;height:11px;}"
                                     "QCheckBox::indicator:hover{border-color:%3;}"
                                     "QCheckBox::indicator:checked{background:%3;}")
                                 .arg(Css(kCheckColour), Css(kCheckFrame), Css(kOrange)));
    atutoroll->setChecked(false);

    moveto = new QLineEdit(rzpnl6);
    moveto->setObjectName("moveto");
    moveto->setGeometry(4, 7, 120, 20);
    moveto->setStyleSheet(QString("QLineEdit{border:1px solid %1;}QLineEdit:hover,QLineEdit:focus{border-color:%2;}")
                              .arg(Css(kCheckFrame), Css(kOrange)));
    mvbtn = Button(rzpnl6, "mvbtn", "跳到", "跳转到指定记录", 129, 5, 48);
    savebtn = Button(rzpnl6, "savebtn", "保存", "保存主包体数据", 185, 5, 48);
    Switchbtn = Button(rzpnl6, "Switchbtn", "切换", "显示其他包体", 241, 5, 48);
    clearbtn = Button(rzpnl6, "clearbtn", "清除记录", "清除所有记录", 297, 5, 75);
    column->addWidget(pnl2);

    // Data panel: margins and the group box of caption/value pairs.
    rzpnl2 = Panel(pnl1, "rzpnl2");
    rzpnl2->setFixedHeight(143);
    QHBoxLayout* dataRow = TightRow(rzpnl2);
    rzpnl3 = Panel(rzpnl2, "rzpnl3");
    rzpnl3->setFixedWidth(4);
    rzpnl4 = Panel(rzpnl2, "rzpnl4");
    rzpnl4->setFixedWidth(4);
    RzGroupBox1 = new QGroupBox(QString::fromUtf8("数据信息"), rzpnl2);
    RzGroupBox1->setObjectName("RzGroupBox1");
    RzGroupBox1->setFont(SongTi(12, true));
    dataRow->addWidget(rzpnl3);
    dataRow->addWidget(RzGroupBox1, 1);
    dataRow->addWidget(rzpnl4);
    column->addWidget(rzpnl2);

    QWidget* box = RzGroupBox1;
    const QFont captionFont = SongTi(12);
    auto caption = [&](const char* name, const char* textValue, int x, int y, int w) {
        QLabel* label = Label(box, name, textValue, captionFont, text, x, y);
        if (w > 0) label->setFixedSize(w, 13);
        return label;
    };
    auto value = [&](const char* name, int x, int y) {
        return Label(box, name, "", captionFont, kOrange, x, y);
    };
    lbl2 = caption("lbl2", "包类型:", 9, 26, 48);
    typeedt = value("typeedt", 64, 26);
    lbl5 = caption("lbl5", "包标识:", 198, 26, 51);
    pbsedt = value("pbsedt", 277, 26);
    lbl8 = caption("lbl8", "发送者标识:", 393, 26, 70);
    senderedt = value("senderedt", 471, 26);
    lblerrno = caption("lblerrno", "错误号:", 585, 26, 0);
    edterrno = value("edterrno", 640, 26);
    lbl3 = caption("lbl3", "功能号:", 9, 58, 48);
    functionedt = value("functionedt", 64, 58);
    lbl6 = caption("lbl6", "优先级:", 198, 58, 51);
    proedt = value("proedt", 277, 58);
    lbl9 = caption("lbl9", "生存期:", 393, 58, 70);
    livingedt = value("livingedt", 471, 58);
    lblarnm = caption("lblarnm", "AR组名:", 585, 58, 0);
    edtarnm = value("edtarnm", 640, 58);
    lbl4 = caption("lbl4", "语言:", 9, 90, 40);
    langedt = value("langedt", 64, 90);
    lbl7 = caption("lbl7", "通讯包长度:", 198, 90, 75);
    lengthedt = value("lengthedt", 277, 90);
    lbl10 = caption("lbl10", "业务包长度:", 393, 90, 70);
    ar_codeedt = value("ar_codeedt", 471, 90);
    lblarno = caption("lblarno", "AR编号:", 585, 90, 0);
    edtarno = value("edtarno", 640, 90);
    lbl11 = caption("lbl11", "返回值:", 8, 118, 48);
    retrun_codeedt = value("retrun_codeedt", 64, 118);
    lbllberrinfo = caption("lbllberrinfo", "错误信息:", 198, 118, 0);
    edterrinfo = value("edterrinfo", 261, 118);
    edterrinfo->setFixedSize(316, 13);
    Label1 = caption("Label1", "系统号:", 585, 118, 0);
    lblsystemno = value("lblsystemno", 640, 118);

    rzpnl5 = Panel(pnl1, "rzpnl5");
    rzpnl5->setFixedHeight(10);
    column->addWidget(rzpnl5);

    // The record grid fills the rest.
    StringGrid1 = new platform::StringGrid(pnl1);
    StringGrid1->setObjectName("StringGrid1");
    StringGrid1->setFrameShape(QFrame::NoFrame);
    StringGrid1->SetColCount(10);
    StringGrid1->SetRowCount(8);
    StringGrid1->SetFixedRows(1);
    StringGrid1->SetDefaultRowHeight(20);
    StringGrid1->SetDefaultColWidth(76);
    StringGrid1->setToolTip(QString::fromUtf8("使用Ctrl+C 复制选择的数据"));
    column->addWidget(StringGrid1, 1);

    // The grid's cells are not a Tab stop of their own: Tab leaves the grid.
    StringGrid1->setTabKeyNavigation(false);
    SetTabChain();
    // Every control shows the focus the same way: a frame in the colour the
    // form uses for hot frames.
    new platform::FocusFrame(this, kOrange, 2);
}

void TfrmComminfo::SetTabChain() {
    // Panels take no focus, so the order of the regions (rzpnl1, pnl2,
    // rzpnl2, rzpnl5, StringGrid1) and, within pnl2, of rzpnl6 before the
    // navigation controls is laid out here as one chain of the controls.
    QWidget* const chain[] = {
        mvbtn, savebtn, clearbtn, moveto, Switchbtn,       // rzpnl6
        headbtn, upbtn, downbtn, lastbtn, atutoroll,       // the rest of pnl2
        StringGrid1,
    };
    for (size_t i = 1; i < std::size(chain); ++i) setTabOrder(chain[i - 1], chain[i]);
}

void TfrmComminfo::ConnectHandlers() {
    auto wire = [this](QPushButton* button, void (TfrmComminfo::*handler)()) {
        connect(button, &QPushButton::clicked, this,
                [this, handler] { platform::Guarded(this, [&] { (this->*handler)(); }); });
    };
    wire(headbtn, &TfrmComminfo::headbtnClick);
    wire(upbtn, &TfrmComminfo::upbtnClick);
    wire(downbtn, &TfrmComminfo::downbtnClick);
    wire(lastbtn, &TfrmComminfo::lastbtnClick);
    wire(mvbtn, &TfrmComminfo::mvbtnClick);
    wire(savebtn, &TfrmComminfo::savebtnClick);
    wire(Switchbtn, &TfrmComminfo::SwitchbtnClick);
    wire(clearbtn, &TfrmComminfo::clearbtnClick);
    // Return in the jump-to box is a click on the jump button beside it.
    connect(moveto, &QLineEdit::returnPressed, mvbtn, &QAbstractButton::click);
    StringGrid1->SetDrawCellHandler(
        [this](QPainter& painter, int col, int row, const QRect& rect, platform::CellState state) {
            platform::Guarded(this, [&] { StringGrid1DrawCell(painter, col, row, rect, state); });
        });
    StringGrid1->SetKeyDownHandler([this](int key, Qt::KeyboardModifiers shift) {
        platform::Guarded(this, [&] { StringGrid1KeyDown(key, shift); });
    });
}

std::string TfrmComminfo::Tr(const char* key, const char* defaultText) const {
    if (!FTranslator) return defaultText;
    return FTranslator->Translate(key, defaultText);
}

void TfrmComminfo::CaptionPass(const char* headerLengthDefault) {
    struct Row {
        QWidget* control;
        const char* key;
        const char* defaultText;
        bool colon;
    };
    const Row rows[] = {
        {nullptr, "comminfo", "通信日志", false},
        {lbl1, "record", "记录", true},
        {lbl2, "PacketType", "包类型", true},
        {lbl3, "FunctionNo", "功能号", true},
        {lbl4, "Language", "语言", true},
        {lbl5, "PacketMark", "包标识", true},
        {lbl6, "Priority ", "优先级", true},
        {lbl7, "HeaderLength", headerLengthDefault, true},
        {lbl8, "SenderMark", "发送者标识", true},
        {lbl9, "LivingTime", "生存期", true},
        {lbl10, "BizLength", "业务包长度", true},
        {lbl11, "Return", "返回值", true},
        {headbtn, "First", "头", false},
        {upbtn, "Pre", "上", false},
        {downbtn, "Next", "下", false},
        {lastbtn, "Last", "尾", false},
        {atutoroll, "AutoRoll", "自动滚动", false},
        {mvbtn, "SwitchTo", "跳到", false},
        {savebtn, "save", "保存", false},
        {clearbtn, "ClearRecords", "清除记录", false},
        {lblerrno, "errno", "错误号", true},
        {lblarnm, "ARGroup ", "AR组名", true},
        {lblarno, "ARID", "AR编号", true},
        {lbllberrinfo, "errinfo", "错误信息", true},
    };
    for (const Row& row : rows) {
        std::string text = Tr(row.key, row.defaultText);
        if (row.colon) text += ":";
        const QString caption = ToQ(text);
        if (!row.control) {
            setWindowTitle(caption);
        } else if (auto* label = qobject_cast<QLabel*>(row.control)) {
            label->setText(caption);
            if (label->minimumWidth() != label->maximumWidth()) label->adjustSize();
        } else if (auto* button = qobject_cast<QAbstractButton*>(row.control)) {
            button->setText(caption);
        }
    }
}

void TfrmComminfo::FormShow() {
    CaptionPass("通讯包长度");
    NameControls();
    moveto->setFocus();
}

void TfrmComminfo::WMLanguageChanged(platform::WindowMessage&) {
    CaptionPass("包头长度");
    NameControls();
}

void TfrmComminfo::WMSettingChange(platform::WindowMessage& message) { message.Result = 1; }

int TfrmComminfo::OuterWidth() const {
    const int frame = frameGeometry().width() - geometry().width();
    return width() + (frame > 0 ? frame : kDesignFrameWidth);
}

void TfrmComminfo::FormResize() {
    StringGrid1->SetDefaultColWidth(logformat::ColumnWidth(OuterWidth(), StringGrid1->ColCount()));
}

void TfrmComminfo::StringGrid1DrawCell(QPainter& painter, int col, int row, const QRect& rect,
                                       platform::CellState state) {
    QColor background = state.Fixed ? palette().color(QPalette::Button)
                                    : StringGrid1->palette().color(QPalette::Base);
    if (state.Selected)
        background = kSelectedCell;
    else if (state.Fixed && !state.Focused)
        background = palette().color(QPalette::Button);
    painter.fillRect(rect, background);
    painter.setFont(StringGrid1->font());
    const int h = painter.fontMetrics().height();
    painter.setPen(Qt::black);
    const QRect clip(rect.left(), rect.top(), rect.width() - 4, rect.height());
    painter.save();
    painter.setClipRect(clip);
    const int y = rect.top() + (rect.height() - h) / 2;
    painter.drawText(QRect(rect.left() + 4, y, std::max(rect.width() * 4, 4096), h),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, ToQ(StringGrid1->Cells(col, row)));
    painter.restore();
}

bool TfrmComminfo::event(QEvent* e) {
    if (e->type() == platform::WindowMessage::kType) {
        auto& message = static_cast<platform::WindowMessage&>(*e);
        if (message.Msg == platform::WindowMessage::kLanguageChanged) {
            platform::Guarded(this, [&] { WMLanguageChanged(message); });
            return true;
        }
        if (message.Msg == platform::WindowMessage::kSettingChange) {
            platform::Guarded(this, [&] { WMSettingChange(message); });
            return true;
        }
    }
    return QWidget::event(e);
}

void TfrmComminfo::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!FPlacedOnce) {
        FPlacedOnce = true;
        PlaceOverOwner();
    }
    const QPointer<TfrmComminfo> alive(this);
    platform::Guarded(this, [&] { FormShow(); });
    if (alive) platform::Guarded(this, [&] { FormPaint(); });
}

void TfrmComminfo::PlaceOverOwner() {
    QWidget* anchor = parentWidget() ? parentWidget()->window() : nullptr;
    if (!anchor) {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != this && top->isWindow() && top->isVisible() && !top->parentWidget()) {
                anchor = top;
                break;
            }
    }
    QScreen* screen = anchor ? anchor->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    const QRect area = anchor ? anchor->frameGeometry() : available;
    if (!area.isValid()) return;
    QRect frame = frameGeometry();
    frame.moveCenter(area.center());
    // Centred over a small or off-screen owner, the title bar must still be
    // reachable: keep the window on the owner's screen.
    if (available.isValid()) {
        frame.moveLeft(std::max(available.left(), std::min(frame.left(), available.right() - frame.width() + 1)));
        frame.moveTop(std::max(available.top(), std::min(frame.top(), available.bottom() - frame.height() + 1)));
    }
    move(frame.topLeft());
}

void TfrmComminfo::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    const QPointer<TfrmComminfo> alive(this);
    platform::Guarded(this, [&] { FormResize(); });
    // A resize repaints the window, so the record is shown again at the new
    // size; the toolkit's expose events only redraw what the widgets hold.
    if (alive && isVisible()) platform::Guarded(this, [&] { FormPaint(); });
}
