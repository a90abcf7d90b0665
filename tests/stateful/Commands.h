// The commands of a random sequence. Each draws its arguments when it is
// made, says when it may run, applies itself to the model and to the real
// plug-in, and then the driver compares the two.
#pragma once

#include <rapidcheck.h>
#include <rapidcheck/state.h>

#include <climits>
#include <ostream>

#include "stateful/Driver.h"
#include "stateful/Model.h"

namespace stateful {

using Command = rc::state::Command<Model, Driver>;

// Runs a command on the driver and checks the result against the model
// after the command.
template <class Derived>
struct Step : Command {
    void run(const Model& before, Driver& driver) const override {
        Model after = before;
        apply(after);
        driver.BeginCommand();
        static_cast<const Derived&>(*this).Act(before, driver);
        driver.Settle();
        driver.Expect(after, before);
    }
};

// There is no default case, so a compiler can warn when a new kind has no name here.
inline const char* Name(LogFileKind kind) {
    switch (kind) {
        case LogFileKind::None:
            return "dialog";
        case LogFileKind::Fresh:
            return "fresh-file";
        case LogFileKind::Directory:
            return "a-directory";
        case LogFileKind::MissingBareName:
            return "missing-bare-name";
    }
    return "";
}

inline rc::Gen<LogFileKind> AnyLogFile() {
    return rc::gen::element(LogFileKind::None, LogFileKind::Fresh, LogFileKind::Directory,
                            LogFileKind::MissingBareName);
}

// A failed RC_PRE makes rapidcheck reject the command in that state, both when it generates a
// sequence and when it shrinks one. Being bound is not enough: commands that work the window's
// controls also need it visible.
inline void RequireVisible(const Model& m) { RC_PRE(m.bound && m.view.visible); }

// Has no precondition, so it can also run when the plug-in is already bound. The call must answer
// true exactly when it was given the switch, whatever the log file or owner.
struct InitCmd : Step<InitCmd> {
    // Members are drawn in the order they are declared when the command is constructed. The
    // weights 5 and 1 leave out the switch in about one of six commands.
    bool withSwitch = *rc::gen::weightedElement<bool>({{5, true}, {1, false}});
    LogFileKind logFile = *AnyLogFile();
    bool withOwner = *rc::gen::arbitrary<bool>();
    void apply(Model& m) const override { m.Init(withSwitch, logFile, withOwner); }
    void Act(const Model&, Driver& d) const {
        RC_ASSERT(d.Init(withSwitch, logFile, withOwner) == withSwitch);
    }
    void show(std::ostream& os) const override {
        os << "Init(" << (withSwitch ? "" : "no switch, ") << "LogFile " << Name(logFile)
           << (withOwner ? ", owner widget" : "") << ")";
    }
};

// Runs in any state, so a second Uninit, or one before the first Init, is part of the test.
struct UninitCmd : Step<UninitCmd> {
    void apply(Model& m) const override { m.Uninit(); }
    void Act(const Model&, Driver& d) const { d.Uninit(); }
    void show(std::ostream& os) const override { os << "Uninit"; }
};

// Only possible while an owner exists. The model expects the same state as after Uninit.
struct DeleteOwnerCmd : Step<DeleteOwnerCmd> {
    void checkPreconditions(const Model& m) const override { RC_PRE(m.bound && m.owned); }
    void apply(Model& m) const override { m.Uninit(); }
    void Act(const Model&, Driver& d) const { d.DeleteOwner(); }
    void show(std::ostream& os) const override { os << "delete the owner"; }
};

struct ShowCmd : Step<ShowCmd> {
    bool withSwitch = *rc::gen::weightedElement<bool>({{5, true}, {1, false}});
    void apply(Model& m) const override { m.ShowCommForm(withSwitch); }
    void Act(const Model& before, Driver& d) const {
        // Both conditions are needed: a call with the switch still answers false when nothing was
        // bound before it.
        RC_ASSERT(d.ShowCommForm(withSwitch) == (withSwitch && before.bound));
    }
    void show(std::ostream& os) const override {
        os << "ShowCommForm" << (withSwitch ? "" : " without switch");
    }
};

struct HideCmd : Step<HideCmd> {
    void checkPreconditions(const Model& m) const override { RequireVisible(m); }
    void apply(Model& m) const override { m.Hide(); }
    void Act(const Model&, Driver& d) const { d.Hide(); }
    void show(std::ostream& os) const override { os << "hide"; }
};

struct SetLogNumCmd : Step<SetLogNumCmd> {
    bool enabled = *rc::gen::weightedElement<bool>({{4, true}, {1, false}});
    // Negative and zero counts are drawn as well, with logging on or off. Both sides get the pair
    // unchanged, so the model has to decide what such a count means.
    int32_t count = *rc::gen::element<int32_t>(-5, 0, 1, 2, 3, 5, 10, 50);
    void apply(Model& m) const override { m.SetLogNum(enabled, count); }
    void Act(const Model&, Driver& d) const { d.SetLogNum(enabled, count); }
    void show(std::ostream& os) const override {
        os << "SetLogNum(" << (enabled ? "on" : "off") << ", " << count << ")";
    }
};

struct SetLogFileCmd : Step<SetLogFileCmd> {
    LogFileKind kind = *AnyLogFile();
    // Unlike the commands on controls, this one also runs while the window is hidden.
    void checkPreconditions(const Model& m) const override { RC_PRE(m.bound); }
    void apply(Model& m) const override { m.SetLogFile(kind); }
    void Act(const Model&, Driver& d) const { d.SetLogFile(kind); }
    void show(std::ostream& os) const override { os << "SetLogFile(" << Name(kind) << ")"; }
};

// A packet through the comm callback: one of the catalogue, possibly with
// trailing bytes, bytes no unpacker knows (0 to 8 of them), a negative
// length, or a catalogue packet whose copy cannot be allocated.
struct DeliverCmd : Step<DeliverCmd> {
    // The order matters to show, which uses the value as an index into its names.
    enum Kind { Known, Unknown, NegativeLength, CopyFails };
    Kind kind =
        *rc::gen::weightedElement<Kind>({{12, Known}, {2, Unknown}, {1, NegativeLength}, {1, CopyFails}});
    // The upper bound is exclusive, so the index is valid for Packets(). It is drawn for Unknown
    // too, where Packet ignores it.
    int spec = *rc::gen::inRange<int>(0, static_cast<int>(Packets().size()));
    // Reads kind, so it must stay declared after it. Size bounds are exclusive: 0 to 8 bytes for
    // Unknown, 0 to 2 trailing bytes otherwise.
    std::vector<uint8_t> extra = *rc::gen::container<std::vector<uint8_t>>(
        *rc::gen::inRange<size_t>(0, kind == Unknown ? 9 : 3), rc::gen::inRange<uint8_t>(0, 0x53));

    // Rebuilds the entry from the draws on each call, so the model, the driver and the printed
    // text agree. The spec stays set when trailing bytes are added, as they must not change what
    // is shown. Unknown leaves it at the default of Entry.
    Entry Packet() const {
        Entry entry;
        if (kind != Unknown) {
            entry.bytes = PacketBytes(spec);
            entry.spec = spec;
        }
        entry.bytes.insert(entry.bytes.end(), extra.begin(), extra.end());
        entry.empty = kind == CopyFails;
        return entry;
    }
    // Only the length lies for NegativeLength; the bytes are still those of the packet. CopyFails
    // reports the full length.
    int32_t Length() const {
        return kind == NegativeLength ? -4 : static_cast<int32_t>(Packet().bytes.size());
    }
    void apply(Model& m) const override {
        Entry entry = Packet();
        // The model gets an entry without bytes but with the full length. Clearing is harmless to
        // Length(), which builds its own packet.
        if (kind == CopyFails) entry.bytes.clear();
        m.Deliver(entry, Length());
    }
    // The driver still gets the full bytes here, with a flag that makes the copy fail.
    void Act(const Model&, Driver& d) const { d.Deliver(Packet().bytes, Length(), kind == CopyFails); }
    void show(std::ostream& os) const override {
        const char* names[] = {"packet", "unknown bytes", "negative length", "copy fails"};
        os << "deliver " << names[kind];
        if (kind != Unknown)
            os << " #" << spec << " (fn " << Packets()[static_cast<size_t>(spec)].header.functionNo << ")";
        os << ", " << Packet().bytes.size() << " bytes";
    }
};

struct ClickCmd : Step<ClickCmd> {
    // The weights add up to 9, so a third of the clicks go to Switchbtn. The names in show follow
    // the order of the enumerators.
    Button button = *rc::gen::weightedElement<Button>({{1, Button::Head},
                                                       {1, Button::Up},
                                                       {1, Button::Down},
                                                       {1, Button::Last},
                                                       {2, Button::Clear},
                                                       {3, Button::Switch}});
    void checkPreconditions(const Model& m) const override { RequireVisible(m); }
    void apply(Model& m) const override { m.Click(button); }
    void Act(const Model&, Driver& d) const { d.Click(button); }
    void show(std::ostream& os) const override {
        const char* names[] = {"headbtn", "upbtn", "downbtn", "lastbtn", "clearbtn", "Switchbtn"};
        os << "click " << names[static_cast<int>(button)];
    }
};

struct JumpCmd : Step<JumpCmd> {
    struct Text {
        const char* text;
        int32_t number;
    };
    // Each text is paired with the number it must be read as, so the parsing rule is stated here:
    // a sign and outer spaces are accepted, but "3x", "1e2" and the too large "99999999999" all
    // count as 0. Both ends of the int32_t range are still valid numbers.
    Text jump = *rc::gen::element<Text>(Text{"", 0}, Text{"0", 0}, Text{"1", 1}, Text{"2", 2}, Text{"3", 3},
                                        Text{"7", 7}, Text{"-5", -5}, Text{"+2", 2}, Text{" 3 ", 3},
                                        Text{"abc", 0}, Text{"3x", 0}, Text{"1e2", 0}, Text{"99999999999", 0},
                                        Text{"2147483647", INT32_MAX}, Text{"-2147483648", INT32_MIN});
    void checkPreconditions(const Model& m) const override { RequireVisible(m); }
    void apply(Model& m) const override { m.Jump(jump.number); }
    void Act(const Model&, Driver& d) const { d.Jump(jump.text); }
    void show(std::ostream& os) const override { os << "jump to \"" << jump.text << "\""; }
};

struct AutoRollCmd : Step<AutoRollCmd> {
    void checkPreconditions(const Model& m) const override { RequireVisible(m); }
    void apply(Model& m) const override { m.ToggleAutoRoll(); }
    void Act(const Model&, Driver& d) const { d.ToggleAutoRoll(); }
    void show(std::ostream& os) const override { os << "toggle atutoroll"; }
};

struct SaveCmd : Step<SaveCmd> {
    // Drawn whether or not the click will open a dialog; the printed answer may therefore have
    // gone unused.
    Answer answer = *rc::gen::weightedElement<Answer>(
        {{6, Answer::File}, {1, Answer::Cancel}, {1, Answer::Blank}, {1, Answer::Directory}});
    void checkPreconditions(const Model& m) const override { RequireVisible(m); }
    void apply(Model& m) const override { m.Save(answer); }
    void Act(const Model&, Driver& d) const { d.Save(answer); }
    void show(std::ostream& os) const override {
        const char* names[] = {"cancel", "blank name", "a file", "a directory"};
        os << "click savebtn (dialog answers " << names[static_cast<int>(answer)] << ")";
    }
};

// Selects grid rows, or nothing (top 0, or past the grid).
struct SelectCmd : Step<SelectCmd> {
    // Gives tops 0 to 13 and up to 3 further rows, so small grids are often overrun.
    int top = *rc::gen::inRange(0, 14);
    int span = *rc::gen::inRange(0, 4);

    // Grid rows 1 to rows - 1 hold data.
    std::optional<std::pair<int, int>> Rows(const Model& m) const {
        // With 5 grid rows the last is 4: top 3 and span 3 give rows 3 to 4, while top 5 gives
        // nothing. A grid with only its header row has last 0, so nothing can be selected.
        const int last = m.view.grid.rows - 1;
        if (top == 0 || top > last) return std::nullopt;
        return std::pair{top, std::min(top + span, last)};
    }
    void checkPreconditions(const Model& m) const override { RequireVisible(m); }
    void apply(Model& m) const override { m.Select(Rows(m)); }
    // Uses the state before the command, the same one apply started from, so both sides select the
    // same rows.
    void Act(const Model& before, Driver& d) const { d.Select(Rows(before)); }
    void show(std::ostream& os) const override {
        if (top == 0) {
            os << "select nothing";
        } else {
            // No model is at hand here, so the range is printed before it is cut to the grid.
            os << "select rows " << top << ".." << top + span;
        }
    }
};

// Drags a column header to another place; positions wrap to the grid.
struct MoveColumnCmd : Step<MoveColumnCmd> {
    int from = *rc::gen::inRange(0, 16);
    int to = *rc::gen::inRange(0, 16);
    void checkPreconditions(const Model& m) const override { RequireVisible(m); }
    // Draws go from 0 to 15, so in a 15-column grid 15 becomes column 0, and in a very wide one
    // only the first 16 columns are moved. This relies on a visible grid having at least one
    // column. Both places may be the same.
    void apply(Model& m) const override { m.MoveColumn(from % m.view.grid.cols, to % m.view.grid.cols); }
    void Act(const Model& before, Driver& d) const {
        d.MoveColumn(from % before.view.grid.cols, to % before.view.grid.cols);
    }
    void show(std::ostream& os) const override {
        os << "move column " << from << " to " << to << " (mod columns)";
    }
};

// Presses C in the grid with Ctrl, or with another combination.
struct CopyCmd : Step<CopyCmd> {
    Qt::KeyboardModifiers mods =
        *rc::gen::weightedElement<Qt::KeyboardModifiers>({{6, Qt::ControlModifier},
                                                          {1, Qt::ControlModifier | Qt::ShiftModifier},
                                                          {1, Qt::ControlModifier | Qt::AltModifier},
                                                          {1, Qt::NoModifier}});
    void checkPreconditions(const Model& m) const override { RequireVisible(m); }
    // Only Ctrl alone counts as a copy; the model is told that Ctrl+Shift, Ctrl+Alt and a plain C
    // are not one.
    void apply(Model& m) const override { m.Copy(mods == Qt::ControlModifier); }
    void Act(const Model&, Driver& d) const { d.Copy(mods); }
    void show(std::ostream& os) const override {
        os << "press C" << (mods & Qt::ControlModifier ? " +Ctrl" : "")
           << (mods & Qt::ShiftModifier ? " +Shift" : "") << (mods & Qt::AltModifier ? " +Alt" : "");
    }
};

// The record list: Ctrl+L in the log window, Esc in the list.
struct OpenListCmd : Step<OpenListCmd> {
    void checkPreconditions(const Model& m) const override { RequireVisible(m); }
    void apply(Model& m) const override { m.OpenList(); }
    void Act(const Model&, Driver& d) const { d.OpenList(); }
    void show(std::ostream& os) const override { os << "Ctrl+L in the log window"; }
};

inline void RequireList(const Model& m) { RC_PRE(m.bound && m.list.open); }

struct CloseListCmd : Step<CloseListCmd> {
    void checkPreconditions(const Model& m) const override { RequireList(m); }
    void apply(Model& m) const override { m.CloseList(); }
    void Act(const Model&, Driver& d) const { d.CloseList(); }
    void show(std::ostream& os) const override { os << "Esc in the list"; }
};

// A row of the list made current: Home, End, or a row by its place.
struct SelectListCmd : Step<SelectListCmd> {
    enum How { Home, End, Row };
    How how = *rc::gen::element(Home, End, Row, Row);
    int row = *rc::gen::inRange(0, 12);
    int Target(const Model& m) const {
        const auto rows = static_cast<int>(m.ListRows().size());
        return how == Home ? 0 : how == End ? rows - 1 : std::min(row, rows - 1);
    }
    void checkPreconditions(const Model& m) const override {
        RequireList(m);
        RC_PRE(!m.ListRows().empty());
    }
    void apply(Model& m) const override { m.SelectListRow(Target(m)); }
    void Act(const Model& before, Driver& d) const {
        if (how == Row) {
            d.SelectListRows(Target(before), Target(before));
        } else {
            d.ListKey(how == Home ? Qt::Key_Home : Qt::Key_End, Qt::NoModifier);
        }
    }
    void show(std::ostream& os) const override {
        const char* names[] = {"Home", "End", "row"};
        os << "list: " << names[how];
        if (how == Row) os << " " << row;
    }
};

struct ListFilterCmd : Step<ListFilterCmd> {
    int filter = *rc::gen::inRange(0, static_cast<int>(ListFilters().size()));
    void checkPreconditions(const Model& m) const override { RequireList(m); }
    void apply(Model& m) const override { m.ApplyListFilter(filter); }
    void Act(const Model&, Driver& d) const { d.FilterList(ListFilters()[static_cast<size_t>(filter)].text); }
    void show(std::ostream& os) const override {
        os << "list filter \"" << ListFilters()[static_cast<size_t>(filter)].text << "\"";
    }
};

// Rows first to first + span of the list selected, then Ctrl+M, Ctrl+C or
// Ctrl+S (Ctrl+S also with nothing selected: every shown row).
struct ListRowsCmd : Step<ListRowsCmd> {
    enum Key { Mark, Copy, Save };
    Key key = *rc::gen::element(Mark, Mark, Copy, Save);
    int first = *rc::gen::inRange(0, 10);
    int span = *rc::gen::inRange(0, 4);
    bool none = *rc::gen::weightedElement<bool>({{3, false}, {1, true}});
    Answer answer = *rc::gen::weightedElement<Answer>(
        {{6, Answer::File}, {1, Answer::Cancel}, {1, Answer::Blank}, {1, Answer::Directory}});

    bool Selects(const Model& m) const { return !m.ListRows().empty() && !(key == Save && none); }
    std::pair<int, int> Rows(const Model& m) const {
        const int last = static_cast<int>(m.ListRows().size()) - 1;
        const int top = std::min(first, last);
        return {top, std::min(top + span, last)};
    }
    void checkPreconditions(const Model& m) const override { RequireList(m); }
    void apply(Model& m) const override {
        const auto [top, bottom] = Rows(m);
        if (key == Mark) m.MarkListRows(top, bottom);
        if (key == Copy) m.CopyListRows(top, bottom);
        if (key == Save)
            m.SaveFromList(Selects(m) ? std::optional<std::pair<int, int>>(Rows(m)) : std::nullopt, answer);
    }
    void Act(const Model& before, Driver& d) const {
        if (Selects(before)) {
            d.SelectListRows(Rows(before).first, Rows(before).second);
        } else {
            d.SelectListRows(-1, -1);
        }
        if (key == Save) d.AnswerDialog(answer);
        d.ListKey(key == Mark ? Qt::Key_M : key == Copy ? Qt::Key_C : Qt::Key_S, Qt::ControlModifier);
    }
    void show(std::ostream& os) const override {
        const char* keys[] = {"Ctrl+M", "Ctrl+C", "Ctrl+S"};
        if (key == Save && none) {
            os << "list: nothing selected";
        } else {
            os << "list: rows " << first << ".." << first + span;
        }
        os << ", " << keys[key];
        if (key == Save) {
            const char* names[] = {"cancel", "blank name", "a file", "a directory"};
            os << " (dialog answers " << names[static_cast<int>(answer)] << ")";
        }
    }
};

// The host tears the window down while a box or the save dialog is open,
// with Uninit or by deleting the owner, from the modal's event loop. An
// action that opens no modal tears nothing down.
struct TearDownUnderModalCmd : Step<TearDownUnderModalCmd> {
    bool deleteOwner = *rc::gen::arbitrary<bool>();
    // Passed to the driver only: the expected state is the same for either sort of box.
    bool realBox = *rc::gen::arbitrary<bool>();
    bool save = *rc::gen::arbitrary<bool>();  // or a packet whose showing may fail
    Answer answer = *rc::gen::element(Answer::File, Answer::Cancel, Answer::Directory);
    int spec = *rc::gen::inRange<int>(0, static_cast<int>(Packets().size()));

    // Falls back to Uninit when the window has no owner at that moment, so the command needs no
    // precondition on ownership.
    bool DeletesOwner(const Model& m) const { return deleteOwner && m.owned; }
    void checkPreconditions(const Model& m) const override { RequireVisible(m); }
    void apply(Model& m) const override {
        // The action is first played on a copy, because only its outcome tells whether a message
        // box would open and so whether the teardown happens at all.
        Model trial = m;
        const size_t boxes = trial.messages.size();
        if (save && trial.DialogMode()) {
            m.Uninit();  // gone while the dialog was open: nothing is saved
            return;
        }
        if (save) {
            trial.Save(answer);
        } else {
            trial.Deliver(Entry{PacketBytes(spec), spec, false},
                          static_cast<int32_t>(PacketBytes(spec).size()));
        }
        if (trial.messages.size() > boxes) {
            // The window is gone after the first box, so later ones never appear. With 2 messages
            // before and 4 after the full action, 3 are kept.
            trial.messages.resize(boxes + 1);
            trial.Uninit();
        }
        // If no box was added, this is simply the result of the action.
        m = trial;
    }
    void Act(const Model& before, Driver& d) const {
        // Must be armed before the action, since the modal blocks inside that call and the
        // teardown has to run from its event loop.
        d.TearDownInNextModal(DeletesOwner(before) ? Driver::TearDown::DeleteOwner : Driver::TearDown::Uninit,
                              realBox);
        if (save) {
            d.Save(answer);
        } else {
            d.Deliver(PacketBytes(spec), static_cast<int32_t>(PacketBytes(spec).size()), false);
        }
        // If no modal opened, the teardown is still armed and would otherwise strike in a later
        // command.
        d.Disarm();
    }
    void show(std::ostream& os) const override {
        os << (deleteOwner ? "delete the owner (else Uninit)" : "Uninit") << " while "
           << (realBox ? "a real box" : "a box") << " or the dialog is open, during ";
        if (save) {
            const char* names[] = {"cancel", "blank name", "a file", "a directory"};
            os << "click savebtn (dialog answers " << names[static_cast<int>(answer)] << ")";
        } else {
            os << "deliver packet #" << spec;
        }
    }
};

}  // namespace stateful
