// The plug-in as a host and a user meet it: the module's entry points, a
// fake host with scripted unpackers, and the window's controls found by
// their object names. Expect compares everything a host can see with a model.
#pragma once

#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "stateful/Model.h"
#include "support/FakeHost.h"
#include "support/RecordingMessageSink.h"
#include "support/ScriptableUnpackers.h"

class TfrmComminfo;

namespace stateful {

class Driver {
public:
    Driver();
    ~Driver();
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
    // Selects grid rows (top, bottom), or nothing, then presses C with mods.
    void Copy(std::optional<std::pair<int, int>> rows, Qt::KeyboardModifiers mods);

    // Asserts that the window, the clipboard, the boxes shown and the dump
    // files agree with the model.
    void Expect(const Model& model) const;

private:
    QWidget* Window() const;
    template <class T>
    T* Control(const char* name) const;
    View ReadView() const;
    std::string PathOf(LogFileKind kind) const;
    std::string FileOf(const std::string& key) const;
    void ExpectStore(const TfrmComminfo& form, const Model& model) const;

    fake::Host host_;
    fake::Script script_;
    fake::RecordingMessageSink messages_;
    QTemporaryDir dir_;
    QPointer<QWidget> owner_;
    std::optional<std::string> dialogAnswer_;
};

}  // namespace stateful
