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
#include <type_traits>
#include <variant>

#include "WindowMessage.h"
#include "cominfo/ListLink.h"
#include "cominfo/TCommFilter.h"
#include "cominfo/TfrmComminfo.h"
#include "logformat/ColumnWidth.h"
#include "platform/CounterLabel.h"
#include "platform/EventGuard.h"
#include "platform/FocusFrame.h"
#include "platform/FramePacer.h"
#include "platform/Repaint.h"
#include "platform/Text.h"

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
constexpr int kToolbarHeight = 40;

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
        QFont::insertSubstitutions(QString::fromUtf8("宋体"), {"SimSun", "WenQuanYi Micro Hei",
                                                               "Noto Sans CJK SC", "Droid Sans Fallback"});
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

// Dresses a new label as the form's labels are.
QLabel* Label(QLabel* label, const char* name, const QString& caption, const QFont& font,
              const QColor& colour, int left, int top) {
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setText(caption);
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
    label->move(left, top);
    label->adjustSize();
    return label;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption, const char* tip,
                    const QRect& geometry) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setFont(SongTi(12));
    button->setToolTip(QString::fromUtf8(tip));
    button->setStyleSheet(QString("QPushButton{border:1px solid %1;background:%2;color:palette(window-text);}"
                                  "QPushButton:hover{border:2px solid %1;}"
                                  "QPushButton:pressed{background:%3;}"
                                  "QPushButton:disabled{color:palette(mid);}")
                              .arg(Css(kButtonFrame), Css(kButtonFace), Css(kButtonFace.darker(110))));
    button->setGeometry(geometry);
    return button;
}

QCheckBox* CheckBox(QWidget* parent, const char* name, const QString& caption, const QRect& geometry) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setFont(Font("Verdana", 11));
    box->setGeometry(geometry);
    box->setStyleSheet(
        QString("QCheckBox{color:black;}"
                "QCheckBox::indicator{background:%1;border:1px solid %2;width:11px;height:11px;}"
                "QCheckBox::indicator:hover{border-color:%3;}"
                "QCheckBox::indicator:checked{background:%3;}")
            .arg(Css(kCheckColour), Css(kCheckFrame), Css(kOrange)));
    box->setChecked(false);
    return box;
}

QLineEdit* Edit(QWidget* parent, const char* name, const QRect& geometry) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setGeometry(geometry);
    edit->setStyleSheet(
        QString("QLineEdit{border:1px solid %1;}QLineEdit:hover,QLineEdit:focus{border-color:%2;}")
            .arg(Css(kCheckFrame), Css(kOrange)));
    return edit;
}

// A caption as the caption pass writes it: a label not of fixed width takes
// the size of its new text.
void SetCaption(QLabel* label, const QString& caption) {
    label->setText(caption);
    if (label->minimumWidth() != label->maximumWidth()) label->adjustSize();
}
void SetCaption(QAbstractButton* button, const QString& caption) { button->setText(caption); }
void SetCaption(QLineEdit*, const QString&) {}

}  // namespace

// The form's controls below the title panel, one row each, in the order
// they are created. A row holds every fact of its control: its object name
// and field, where it sits, how it looks, and its caption's translator key,
// default text and colon. The caption pass reads the same rows.
struct TfrmComminfo::ControlRow {
    enum class Parent : uint8_t { Toolbar, JumpPanel, DataBox };
    enum class Look : uint8_t { Caption, Value, Counter, Button, Check, Edit };
    using Field = std::variant<QLabel * TfrmComminfo::*, platform::ValueLabel * TfrmComminfo::*,
                               platform::CounterLabel * TfrmComminfo::*, QPushButton * TfrmComminfo::*,
                               QCheckBox * TfrmComminfo::*, QLineEdit * TfrmComminfo::*>;

    const char* name;
    Field field;
    Parent parent;
    Look look;
    // Left, top, width and height in the parent; a label of width 0 takes
    // the size of its text.
    int left, top, width, height;
    // The translator's key, or null when the caption pass leaves the
    // control as it was built.
    const char* key;
    const char* caption;  // the default text, without the colon
    bool colon;
    const char* tip;
    // Where the caption pass asks for the key: the translator sees the keys
    // in the form's own order, which is not the order of creation.
    int pass;
};

const std::vector<TfrmComminfo::ControlRow>& TfrmComminfo::Controls() {
    using R = ControlRow;
    using P = R::Parent;
    using L = R::Look;
    constexpr bool colon = true;
    constexpr bool bare = false;
    // One row per line, so a control's facts read across.
    // clang-format off
    static const std::vector<ControlRow> rows = {
        {"lbl1", &TfrmComminfo::lbl1, P::Toolbar, L::Caption, 14, 11, 42, 13, "record", "记录", colon, nullptr, 1},
        {"countpos", &TfrmComminfo::countpos, P::Toolbar, L::Counter, 57, 11, 0, 0, nullptr, "0 / 0", bare, nullptr, 0},
        {"headbtn", &TfrmComminfo::headbtn, P::Toolbar, L::Button, 117, 5, 40, 25, "First", "头", bare, "第一条记录", 12},
        {"upbtn", &TfrmComminfo::upbtn, P::Toolbar, L::Button, 165, 5, 40, 25, "Pre", "上", bare, "上一条记录", 13},
        {"downbtn", &TfrmComminfo::downbtn, P::Toolbar, L::Button, 213, 5, 40, 25, "Next", "下", bare, "下一条记录", 14},
        {"lastbtn", &TfrmComminfo::lastbtn, P::Toolbar, L::Button, 261, 5, 40, 25, "Last", "尾", bare, "最后一条记录", 15},
        {"atutoroll", &TfrmComminfo::atutoroll, P::Toolbar, L::Check, 311, 10, 70, 15, "AutoRoll", "自动滚动", bare, nullptr, 16},
        {"moveto", &TfrmComminfo::moveto, P::JumpPanel, L::Edit, 4, 7, 120, 20, nullptr, "", bare, nullptr, 0},
        {"mvbtn", &TfrmComminfo::mvbtn, P::JumpPanel, L::Button, 129, 5, 48, 25, "SwitchTo", "跳到", bare, "跳转到指定记录", 17},
        {"savebtn", &TfrmComminfo::savebtn, P::JumpPanel, L::Button, 185, 5, 48, 25, "save", "保存", bare, "保存主包体数据", 18},
        {"Switchbtn", &TfrmComminfo::Switchbtn, P::JumpPanel, L::Button, 241, 5, 48, 25, nullptr, "切换", bare, "显示其他包体", 0},
        {"clearbtn", &TfrmComminfo::clearbtn, P::JumpPanel, L::Button, 297, 5, 75, 25, "ClearRecords", "清除记录", bare, "清除所有记录", 19},
        {"lbl2", &TfrmComminfo::lbl2, P::DataBox, L::Caption, 9, 26, 48, 13, "PacketType", "包类型", colon, nullptr, 2},
        {"typeedt", &TfrmComminfo::typeedt, P::DataBox, L::Value, 64, 26, 0, 0, nullptr, "", bare, nullptr, 0},
        {"lbl5", &TfrmComminfo::lbl5, P::DataBox, L::Caption, 198, 26, 51, 13, "PacketMark", "包标识", colon, nullptr, 5},
        {"pbsedt", &TfrmComminfo::pbsedt, P::DataBox, L::Value, 277, 26, 0, 0, nullptr, "", bare, nullptr, 0},
        {"lbl8", &TfrmComminfo::lbl8, P::DataBox, L::Caption, 393, 26, 70, 13, "SenderMark", "发送者标识", colon, nullptr, 8},
        {"senderedt", &TfrmComminfo::senderedt, P::DataBox, L::Value, 471, 26, 0, 0, nullptr, "", bare, nullptr, 0},
        {"lblerrno", &TfrmComminfo::lblerrno, P::DataBox, L::Caption, 585, 26, 0, 0, "errno", "错误号", colon, nullptr, 20},
        {"edterrno", &TfrmComminfo::edterrno, P::DataBox, L::Value, 640, 26, 0, 0, nullptr, "", bare, nullptr, 0},
        {"lbl3", &TfrmComminfo::lbl3, P::DataBox, L::Caption, 9, 58, 48, 13, "FunctionNo", "功能号", colon, nullptr, 3},
        {"functionedt", &TfrmComminfo::functionedt, P::DataBox, L::Value, 64, 58, 0, 0, nullptr, "", bare, nullptr, 0},
        {"lbl6", &TfrmComminfo::lbl6, P::DataBox, L::Caption, 198, 58, 51, 13, "Priority ", "优先级", colon, nullptr, 6},
        {"proedt", &TfrmComminfo::proedt, P::DataBox, L::Value, 277, 58, 0, 0, nullptr, "", bare, nullptr, 0},
        {"lbl9", &TfrmComminfo::lbl9, P::DataBox, L::Caption, 393, 58, 70, 13, "LivingTime", "生存期", colon, nullptr, 9},
        {"livingedt", &TfrmComminfo::livingedt, P::DataBox, L::Value, 471, 58, 0, 0, nullptr, "", bare, nullptr, 0},
        {"lblarnm", &TfrmComminfo::lblarnm, P::DataBox, L::Caption, 585, 58, 0, 0, "ARGroup ", "AR组名", colon, nullptr, 21},
        {"edtarnm", &TfrmComminfo::edtarnm, P::DataBox, L::Value, 640, 58, 0, 0, nullptr, "", bare, nullptr, 0},
        {"lbl4", &TfrmComminfo::lbl4, P::DataBox, L::Caption, 9, 90, 40, 13, "Language", "语言", colon, nullptr, 4},
        {"langedt", &TfrmComminfo::langedt, P::DataBox, L::Value, 64, 90, 0, 0, nullptr, "", bare, nullptr, 0},
        {"lbl7", &TfrmComminfo::lbl7, P::DataBox, L::Caption, 198, 90, 75, 13, "HeaderLength", "通讯包长度", colon, nullptr, 7},
        {"lengthedt", &TfrmComminfo::lengthedt, P::DataBox, L::Value, 277, 90, 0, 0, nullptr, "", bare, nullptr, 0},
        {"lbl10", &TfrmComminfo::lbl10, P::DataBox, L::Caption, 393, 90, 70, 13, "BizLength", "业务包长度", colon, nullptr, 10},
        {"ar_codeedt", &TfrmComminfo::ar_codeedt, P::DataBox, L::Value, 471, 90, 0, 0, nullptr, "", bare, nullptr, 0},
        {"lblarno", &TfrmComminfo::lblarno, P::DataBox, L::Caption, 585, 90, 0, 0, "ARID", "AR编号", colon, nullptr, 22},
        {"edtarno", &TfrmComminfo::edtarno, P::DataBox, L::Value, 640, 90, 0, 0, nullptr, "", bare, nullptr, 0},
        {"lbl11", &TfrmComminfo::lbl11, P::DataBox, L::Caption, 8, 118, 48, 13, "Return", "返回值", colon, nullptr, 11},
        {"retrun_codeedt", &TfrmComminfo::retrun_codeedt, P::DataBox, L::Value, 64, 118, 0, 0, nullptr, "", bare, nullptr, 0},
        {"lbllberrinfo", &TfrmComminfo::lbllberrinfo, P::DataBox, L::Caption, 198, 118, 0, 0, "errinfo", "错误信息", colon, nullptr, 23},
        {"edterrinfo", &TfrmComminfo::edterrinfo, P::DataBox, L::Value, 261, 118, 316, 13, nullptr, "", bare, nullptr, 0},
        {"Label1", &TfrmComminfo::Label1, P::DataBox, L::Caption, 585, 118, 0, 0, nullptr, "系统号", colon, nullptr, 0},
        {"lblsystemno", &TfrmComminfo::lblsystemno, P::DataBox, L::Value, 640, 118, 0, 0, nullptr, "", bare, nullptr, 0},
    };
    // clang-format on
    return rows;
}

TfrmComminfo::TfrmComminfo(QWidget* owner, platform::OutsideWorld& world)
    : platform::FormWindow(owner), FWorld(world) {
    RegisterFontFallbacks();
    setObjectName("frmComminfo");
    BuildLayout();
    PairValueLabels();
    ConnectHandlers();
    SaveDialog1 = FWorld.MakeSaveDialog(this, "数据文件(*.dat)", "dat");
    new platform::FramePacer(this);
    FormCreate();
}

// The record list goes first: it reads the store that FormDestroy releases.
TfrmComminfo::~TfrmComminfo() {
    delete FRecordList.data();
    FormDestroy();
}

void TfrmComminfo::BuildLayout() {
    setWindowTitle(QString::fromUtf8("通讯日志"));
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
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
    RzLabel6 = Label(new QLabel(rzpnl1), "RzLabel6", "VeltraneV2.0", SongTi(15, true), kOrange, 7, 13);
    RzLabel6->setFixedSize(754, 21);
    RzLabel7 = Label(new QLabel(rzpnl1), "RzLabel7", "welcome to quenmar", Font("MS Sans Serif", 12, true),
                     kBannerBlue, 8, 29);
    RzLabel7->setFixedSize(761, 25);
    column->addWidget(rzpnl1);

    // Toolbar panel; rzpnl6 keeps to the right edge.
    pnl2 = Panel(pnl1, "pnl2");
    pnl2->setFixedHeight(kToolbarHeight);
    QHBoxLayout* toolbar = TightRow(pnl2);
    auto* left = new QWidget(pnl2);
    left->setObjectName("pnl2left");
    toolbar->addWidget(left, 1);
    rzpnl6 = Panel(pnl2, "rzpnl6");
    rzpnl6->setFixedWidth(376);
    toolbar->addWidget(rzpnl6);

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

    QWidget* const parents[] = {left, rzpnl6, RzGroupBox1};
    for (const ControlRow& row : Controls()) MakeControl(row, parents[static_cast<size_t>(row.parent)], text);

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

void TfrmComminfo::MakeControl(const ControlRow& row, QWidget* in, const QColor& text) {
    using Look = ControlRow::Look;
    const QString caption = ToQ(std::string(row.caption) + (row.colon ? ":" : ""));
    const QRect geometry(row.left, row.top, row.width, row.height);
    switch (row.look) {
        case Look::Caption:
        case Look::Value:
        case Look::Counter: {
            const bool toolbar = row.parent == ControlRow::Parent::Toolbar;
            const QFont font = row.look == Look::Counter              ? Font("Verdana", 11)
                               : toolbar && row.look == Look::Caption ? Font("MS Sans Serif", 13)
                                                                      : SongTi(12);
            const QColor& colour = row.look == Look::Caption ? text : kOrange;
            platform::CounterLabel* counter = row.look == Look::Counter ? NewCounter(row, in) : nullptr;
            platform::ValueLabel* value = row.look == Look::Value ? new platform::ValueLabel(in) : nullptr;
            QLabel* label = counter ? counter : value ? value : new QLabel(in);
            Label(label, row.name, caption, font, colour, row.left, row.top);
            if (row.width > 0) label->setFixedSize(row.width, row.height);
            if (counter)
                this->*std::get<platform::CounterLabel * TfrmComminfo::*>(row.field) = counter;
            else if (value)
                this->*std::get<platform::ValueLabel * TfrmComminfo::*>(row.field) = value;
            else
                this->*std::get<QLabel * TfrmComminfo::*>(row.field) = label;
            break;
        }
        case Look::Button:
            this->*std::get<QPushButton * TfrmComminfo::*>(row.field) =
                Button(in, row.name, caption, row.tip, geometry);
            break;
        case Look::Check:
            this->*std::get<QCheckBox * TfrmComminfo::*>(row.field) =
                CheckBox(in, row.name, caption, geometry);
            break;
        case Look::Edit:
            this->*std::get<QLineEdit * TfrmComminfo::*>(row.field) = Edit(in, row.name, geometry);
            break;
    }
}

// The counter keeps to the room between its place and the next control to
// its right, above the toolbar's bottom edge: a long count is set in two
// lines there rather than running under the buttons.
platform::CounterLabel* TfrmComminfo::NewCounter(const ControlRow& row, QWidget* in) {
    int right = QWIDGETSIZE_MAX;
    for (const ControlRow& other : Controls())
        if (other.parent == row.parent && other.left > row.left) right = std::min(right, other.left);
    auto* counter = new platform::CounterLabel(in);
    counter->SetRoom(QSize(right - row.left, kToolbarHeight - row.top));
    // Every capture into a store that still fills rewrites the counter, and
    // each new text asks for the label's contents rect: with safe-area
    // margins that walks up to the window and its platform window. A
    // desktop window has none.
    counter->setAttribute(Qt::WA_ContentsMarginsRespectsSafeArea, false);
    return counter;
}

void TfrmComminfo::SetTabChain() {
    // Panels take no focus, so the order of the regions (rzpnl1, pnl2,
    // rzpnl2, rzpnl5, StringGrid1) and, within pnl2, of rzpnl6 before the
    // navigation controls is laid out here as one chain of the controls.
    QWidget* const chain[] = {
        mvbtn,       savebtn, clearbtn, moveto,  Switchbtn,  // rzpnl6
        headbtn,     upbtn,   downbtn,  lastbtn, atutoroll,  // the rest of pnl2
        StringGrid1,
    };
    for (size_t i = 1; i < std::size(chain); ++i) setTabOrder(chain[i - 1], chain[i]);
}

void TfrmComminfo::ConnectHandlers() {
    auto wire = [this](QPushButton* button, void (TfrmComminfo::*handler)()) {
        connect(button, &QPushButton::clicked, this,
                [this, handler] { platform::Guarded(FWorld, this, [&] { (this->*handler)(); }); });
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
            platform::Guarded(FWorld, this, [&] { StringGrid1DrawCell(painter, col, row, rect, state); });
        });
    StringGrid1->SetKeyDownHandler([this](int key, Qt::KeyboardModifiers shift) {
        platform::Guarded(FWorld, this, [&] { StringGrid1KeyDown(key, shift); });
    });
}

std::string TfrmComminfo::Tr(const char* key, const char* defaultText) const {
    if (!FTranslator) return defaultText;
    return FTranslator->Translate(key, defaultText);
}

void TfrmComminfo::CaptionPass(const char* headerLengthDefault) {
    setWindowTitle(ToQ(Tr("comminfo", "通信日志")));
    std::vector<const ControlRow*> asked;
    for (const ControlRow& row : Controls())
        if (row.key) asked.push_back(&row);
    std::sort(asked.begin(), asked.end(),
              [](const ControlRow* a, const ControlRow* b) { return a->pass < b->pass; });
    // The header length's default differs between showing and a language change.
    const ControlRow::Field headerLength = &TfrmComminfo::lbl7;
    for (const ControlRow* row : asked) {
        std::string text = Tr(row->key, row->field == headerLength ? headerLengthDefault : row->caption);
        if (row->colon) text += ":";
        const QString caption = ToQ(text);
        std::visit([&](auto member) { SetCaption(this->*member, caption); }, row->field);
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
    QColor background =
        state.Fixed ? palette().color(QPalette::Button) : StringGrid1->palette().color(QPalette::Base);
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
            platform::Guarded(FWorld, this, [&] { WMLanguageChanged(message); });
            return true;
        }
        if (message.Msg == platform::WindowMessage::kSettingChange) {
            platform::Guarded(FWorld, this, [&] { WMSettingChange(message); });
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
    platform::Guarded(FWorld, this, [&] { FormShow(); });
    if (alive) platform::Guarded(FWorld, this, [&] { FormPaint(); });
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
        frame.moveLeft(
            std::max(available.left(), std::min(frame.left(), available.right() - frame.width() + 1)));
        frame.moveTop(
            std::max(available.top(), std::min(frame.top(), available.bottom() - frame.height() + 1)));
    }
    move(frame.topLeft());
}

void TfrmComminfo::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    const QPointer<TfrmComminfo> alive(this);
    platform::Guarded(FWorld, this, [&] { FormResize(); });
    // A resize repaints the window, so the record is shown again at the new
    // size; the toolkit's expose events only redraw what the widgets hold.
    if (alive && isVisible()) platform::Guarded(FWorld, this, [&] { FormPaint(); });
}
