// Random sequences of what a host and a user do to the plug-in, checked
// against the model after every command and shrunk to the fewest commands
// that show a disagreement. RC_PARAMS sets the seed and the number of
// sequences (ctest fixes both; ./run soak draws a seed and runs longer).
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include "stateful/Commands.h"

namespace stateful {
namespace {

// Every sequence starts as a host usually leaves the plug-in: bound, capture
// on with a small capacity, the window shown, the save dialog in use, and
// auto-roll on or off.
void Start(Model& model, Driver& driver) {
    const int32_t capacity = *rc::gen::element<int32_t>(3, 10);
    const bool autoRoll = *rc::gen::arbitrary<bool>();
    model.Init(true, LogFileKind::None, false);
    RC_ASSERT(driver.Init(true, LogFileKind::None, false));
    model.SetLogNum(true, capacity);
    driver.SetLogNum(true, capacity);
    model.ShowCommForm(true);
    RC_ASSERT(driver.ShowCommForm(true));
    if (!autoRoll) {
        model.ToggleAutoRoll();
        driver.ToggleAutoRoll();
    }
    driver.Expect(model);
}

// A command listed twice comes twice as often.
template <class... Extra>
auto Commands() {
    return rc::state::gen::execOneOfWithArgs<
        InitCmd, UninitCmd, DeleteOwnerCmd, ShowCmd, ShowCmd, HideCmd, SetLogNumCmd, SetLogFileCmd,
        DeliverCmd, DeliverCmd, DeliverCmd, DeliverCmd, ClickCmd, ClickCmd, ClickCmd, ClickCmd, JumpCmd,
        AutoRollCmd, AutoRollCmd, SaveCmd, SelectCmd, MoveColumnCmd, CopyCmd, CopyCmd, Extra...>();
}

// The same with the record list opened, used and closed among them.
auto WithList() {
    return rc::state::gen::execOneOfWithArgs<
        InitCmd, UninitCmd, DeleteOwnerCmd, ShowCmd, HideCmd, SetLogNumCmd, SetLogNumCmd, DeliverCmd,
        DeliverCmd, DeliverCmd, DeliverCmd, DeliverCmd, ClickCmd, ClickCmd, JumpCmd, AutoRollCmd, SaveCmd,
        CopyCmd, OpenListCmd, OpenListCmd, OpenListCmd, CloseListCmd, SelectListCmd, SelectListCmd,
        ListFilterCmd, ListFilterCmd, ListRowsCmd, ListRowsCmd, ListRowsCmd>();
}

RC_GTEST_PROP(WindowState, EverySequenceAgreesWithTheModel, ()) {
    Model model;
    Driver driver;
    Start(model, driver);
    rc::state::check(model, driver, Commands());
}

// Both windows agree with the model, the list's rows with the store and
// the pairing rule, whatever the host and the user do to either.
RC_GTEST_PROP(WindowState, TheRecordListAgreesToo, ()) {
    Model model;
    Driver driver;
    Start(model, driver);
    rc::state::check(model, driver, WithList());
}

// The same, with the host also tearing the window down under a box or the
// save dialog: the box goes with the window, and nothing of the window runs
// once the modal's loop has returned without it.
RC_GTEST_PROP(WindowState, TearDownUnderAModalToo, ()) {
    Model model;
    Driver driver;
    Start(model, driver);
    rc::state::check(model, driver, Commands<TearDownUnderModalCmd, TearDownUnderModalCmd>());
}

}  // namespace
}  // namespace stateful
