// Names and descriptions for assistive technology, taken from the texts the
// controls show: they follow every caption pass into the translator's
// language without asking it anything of their own.
#include <QAbstractButton>
#include <utility>

#include "cominfo/TfrmComminfo.h"

void TfrmComminfo::NameControls() {
    // A control with a caption is named by it and described by its tooltip.
    QAbstractButton* const captioned[] = {mvbtn, savebtn, clearbtn, Switchbtn, headbtn,
                                          upbtn, downbtn, lastbtn,  atutoroll};
    for (QAbstractButton* control : captioned) {
        control->setAccessibleName(control->text());
        control->setAccessibleDescription(control->toolTip());
    }
    // The jump-to box shows nothing of its own: the button that jumps to the
    // number typed in it speaks for it.
    moveto->setAccessibleName(mvbtn->text());
    moveto->setAccessibleDescription(mvbtn->toolTip());
    // The grid has no caption: it is the log the window's title names.
    StringGrid1->setAccessibleName(windowTitle());
    StringGrid1->setAccessibleDescription(StringGrid1->toolTip());
    // The counter reads as its text, described by the caption before it.
    countpos->setAccessibleDescription(platform::ValueLabel::WithoutColon(lbl1->text()));
}

void TfrmComminfo::PairValueLabels() {
    const std::pair<platform::ValueLabel*, QLabel*> values[] = {
        {typeedt, lbl2},     {functionedt, lbl3},        {langedt, lbl4},       {pbsedt, lbl5},
        {proedt, lbl6},      {lengthedt, lbl7},          {senderedt, lbl8},     {livingedt, lbl9},
        {ar_codeedt, lbl10}, {retrun_codeedt, lbl11},    {edterrno, lblerrno},  {edtarnm, lblarnm},
        {edtarno, lblarno},  {edterrinfo, lbllberrinfo}, {lblsystemno, Label1},
    };
    for (const auto& [value, caption] : values) value->SetCaption(caption);
}
