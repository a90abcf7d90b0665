// Names and descriptions for assistive technology, in the current language.
#include <QLabel>
#include <utility>

#include "cominfo/TfrmComminfo.h"
#include "platform/Text.h"

using platform::ToQ;

namespace {

// "Type:" names the value beside it as "Type".
QString WithoutColon(QString caption) {
    caption = caption.trimmed();
    // Trimming first lets a colon followed by a space be found. At most one goes, ASCII or
    // full-width (U+FF1A): "Type: " gives "Type", but "Type::" gives "Type:".
    if (caption.endsWith(':') || caption.endsWith(QChar(0xFF1A))) caption.chop(1);
    return caption;
}

}  // namespace

// Takes captions as they stand at the call, so they must be set beforehand, and a later change of
// caption or language needs another call.
void TfrmComminfo::NameControls() {
    struct Row {
        QWidget* control;
        const char* nameKey;  // null: the caption on screen is the name
        const char* nameDefault;
        const char* descriptionKey;
        const char* descriptionDefault;
    };
    const Row rows[] = {
        {mvbtn, nullptr, nullptr, "SwitchToHint", "跳转到指定记录"},
        {savebtn, nullptr, nullptr, "saveHint", "保存主包体数据"},
        {clearbtn, nullptr, nullptr, "ClearRecordsHint", "清除所有记录"},
        {moveto, "JumpBox", "记录号", "JumpBoxHint", "输入记录号, 按回车跳到该记录"},
        {Switchbtn, "Switch", "切换", "SwitchHint", "显示其他包体"},
        {headbtn, nullptr, nullptr, "FirstHint", "第一条记录"},
        {upbtn, nullptr, nullptr, "PreHint", "上一条记录"},
        {downbtn, nullptr, nullptr, "NextHint", "下一条记录"},
        {lastbtn, nullptr, nullptr, "LastHint", "最后一条记录"},
        {atutoroll, nullptr, nullptr, "AutoRollHint", "新记录到达时显示它"},
        {StringGrid1, "BizData", "业务数据", "BizDataHint", "使用Ctrl+C 复制选择的数据"},
    };
    for (const Row& row : rows) {
        // The rows hold plain QWidget pointers, which have no text getter, so the caption is read
        // as a Qt property by name. A control without that property would get an empty name and so
        // needs a nameKey.
        row.control->setAccessibleName(row.nameKey ? ToQ(Tr(row.nameKey, row.nameDefault))
                                                   : row.control->property("text").toString());
        row.control->setAccessibleDescription(ToQ(Tr(row.descriptionKey, row.descriptionDefault)));
    }
    // A value label reads as its value; the caption beside it says what it is.
    const std::pair<QLabel*, QLabel*> values[] = {
        {countpos, lbl1},   {typeedt, lbl2},     {functionedt, lbl3},        {langedt, lbl4},
        {pbsedt, lbl5},     {proedt, lbl6},      {lengthedt, lbl7},          {senderedt, lbl8},
        {livingedt, lbl9},  {ar_codeedt, lbl10}, {retrun_codeedt, lbl11},    {edterrno, lblerrno},
        {edtarnm, lblarnm}, {edtarno, lblarno},  {edterrinfo, lbllberrinfo}, {lblsystemno, Label1},
    };
    // Only the description is set, so the name a screen reader announces can still be the value
    // itself. If lbl2 reads "Type:", typeedt is described as "Type".
    for (const auto& [value, caption] : values)
        value->setAccessibleDescription(WithoutColon(caption->text()));
}
