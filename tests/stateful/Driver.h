// The plug-in as a host and a user meet it: the module's entry points, a
// fake host with scripted unpackers, and the window's controls found by
// their object names. Expect compares everything a host can see with a model.
#pragma once

#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/OutsideWorld.h"
#include "stateful/Model.h"
#include "support/FakeHost.h"
#include "support/FakeWorld.h"
#include "support/ScriptableUnpackers.h"

class QTableView;
class TfrmComminfo;

namespace stateful {

// Also the module's outside world: boxes are recorded, the save dialog gives
// the answer Save was told, the command line has the switch as the last
// Init or ShowCommForm was told, and a teardown armed with
// TearDownInNextModal runs inside the next box or save dialog, as a host's
// timer or socket would while the modal's own event loop runs.
class Driver final : public platform::OutsideWorld {
public:
    Driver();
    ~Driver() override;
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    bool Init(bool withSwitch, LogFileKind logFile, bool withOwner);
    void Uninit();
    void DeleteOwner();
    bool ShowCommForm(bool withSwitch);
    void Hide();
    void SetLogNum(bool enabled, int32_t count);
    void SetLogFile(LogFileKind kind);
    // failCopy: the store's allocator refuses this packet's copy.
    void Deliver(const std::vector<uint8_t>& bytes, int32_t length, bool failCopy);

    void Click(Button button);
    void Jump(const std::string& text);
    void ToggleAutoRoll();
    void Save(Answer answer);
    // Selects grid rows (top, bottom), or nothing.
    void Select(std::optional<std::pair<int, int>> rows);
    // Drags the column at displayed position from to position to.
    void MoveColumn(int from, int to);
    // Presses C in the grid with mods.
    void Copy(Qt::KeyboardModifiers mods);

    // The record list: Ctrl+L in the log window, Esc in the list; rows
    // first to last selected, the last current (first -1: nothing
    // selected); a key in the table; a filter entered and run to its end.
    void OpenList();
    void CloseList();
    void SelectListRows(int first, int last);
    void ListKey(Qt::Key key, Qt::KeyboardModifiers mods);
    void FilterList(const std::string& text);
    // What the next save dialog answers.
    void AnswerDialog(Answer answer);
    // Runs what the list left for the event loop (it follows new records
    // from there), while it is open.
    void Settle();

    enum class TearDown { Uninit, DeleteOwner };
    // realBox: the box is the product's real one, torn down from a timer in
    // its event loop; otherwise the teardown runs where the box would show.
    void TearDownInNextModal(TearDown how, bool realBox);
    void Disarm() { teardown_ = nullptr; }
    void ShowMessage(QWidget* owner, const std::string& text, const std::string& caption,
                     unsigned flags) override;
    std::unique_ptr<platform::SaveDialog> MakeSaveDialog(QWidget* parent, const std::string& qtFilter,
                                                         const std::string& defaultSuffix) override;
    std::vector<std::string> CommandLineArguments() override;

    // Called before each command: the largest table the grid takes while
    // it runs is measured from here on.
    void BeginCommand() { largestTable_ = 0; }

    // Asserts that the window, the clipboard, the boxes shown and the dump
    // files agree with the model, and that no table on the way was larger
    // than the ones before and after the command.
    void Expect(const Model& model, const Model& before) const;
    void Expect(const Model& model) const { Expect(model, model); }

private:
    QWidget* Window() const;
    // The window found by name, as the reader of its store.
    TfrmComminfo* Form() const;
    template <class T>
    T* Control(const char* name) const;
    View ReadView() const;
    std::string PathOf(LogFileKind kind) const;
    std::string FileOf(const std::string& key) const;
    void ExpectStore(const TfrmComminfo& form, const Model& model) const;
    QWidget* ListWindow() const;
    QTableView* ListTable() const;
    void FilterToItsEnd();
    void ExpectList(const Model& model) const;
    void ExpectListCopy(const Model& model) const;

    fake::Host host_;
    fake::Script script_;
    void OnModal();

    bool withSwitch_ = true;
    std::vector<fake::Message> shown_;
    std::function<void()> teardown_;
    bool realBox_ = false;
    QTemporaryDir dir_;
    QPointer<QWidget> owner_;
    std::optional<std::string> dialogAnswer_;
    size_t largestTable_ = 0;  // cells, header row included
};

}  // namespace stateful
