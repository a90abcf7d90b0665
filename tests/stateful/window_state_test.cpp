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
// auto-roll on or off. A command listed twice comes twice as often.
RC_GTEST_PROP(WindowState, EverySequenceAgreesWithTheModel, ()) {
    const int32_t capacity = *rc::gen::element<int32_t>(3, 10);
    const bool autoRoll = *rc::gen::arbitrary<bool>();
    Model model;
    Driver driver;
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
    rc::state::check(
        model, driver,
        rc::state::gen::execOneOfWithArgs<InitCmd, UninitCmd, DeleteOwnerCmd, ShowCmd, ShowCmd, HideCmd,
                                          SetLogNumCmd, SetLogFileCmd, DeliverCmd, DeliverCmd, DeliverCmd,
                                          DeliverCmd, ClickCmd, ClickCmd, ClickCmd, ClickCmd, JumpCmd,
                                          AutoRollCmd, AutoRollCmd, SaveCmd, CopyCmd>());
}

}  // namespace
}  // namespace stateful
