#include "stateful/Driver.h"

#include <rapidcheck.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "cominfo/RecordStore.h"
#include "module/Module.h"
#include "platform/SaveDialog.h"
#include "support/ModalBound.h"

namespace stateful {

namespace {

// Answers the save dialog with what the driver was told to answer.
// The hook runs while the dialog is open; it may free the window and this
// dialog with it, so nothing of this is touched after it.
class AnsweredDialog final : public platform::SaveDialog {
public:
    AnsweredDialog(const std::optional<std::string>& answer, std::function<void()> whileOpen)
        : answer_(answer), whileOpen_(std::move(whileOpen)) {}
    std::optional<std::string> Execute() override {
        // Both members are copied to locals first: the call may destroy this object, and a
        // std::function must not be destroyed while it is still running.
        std::optional<std::string> answer = answer_;
        std::function<void()> whileOpen = whileOpen_;
        whileOpen();
        return answer;
    }

private:
    // A reference, so a dialog made together with the window still reads the answer that a later
    // Save puts into the driver. The driver must outlive the dialog.
    const std::optional<std::string>& answer_;
    std::function<void()> whileOpen_;
};

// These are the object names the window gives its buttons, spelled as the window has them; Control
// asserts if a name finds no button.
const char* ButtonName(Button button) {
    switch (button) {
        case Button::Head:
            return "headbtn";
        case Button::Up:
            return "upbtn";
        case Button::Down:
            return "downbtn";
        case Button::Last:
            return "lastbtn";
        case Button::Clear:
            return "clearbtn";
        case Button::Switch:
            return "Switchbtn";
    }
    return "";
}

std::string Text(const QVariant& value) { return value.toString().toStdString(); }

// One line per box, "caption|text|flags"; an expected text "*" takes the shown one.
std::vector<std::string> Lines(const std::vector<fake::Message>& shown,
                               const std::vector<Message>& expected) {
    std::vector<std::string> lines;
    // Runs over the expected boxes, so a missing or surplus box gives lists of different length
    // and the comparison fails. A "*" with no shown box at its index stays "*".
    for (size_t i = 0; i < expected.size(); ++i) {
        const std::string text =
            expected[i].text == "*" && i < shown.size() ? shown[i].text : expected[i].text;
        lines.push_back(expected[i].caption + "|" + text + "|" + std::to_string(expected[i].flags));
    }
    return lines;
}

std::vector<std::string> Lines(const std::vector<fake::Message>& shown) {
    std::vector<std::string> lines;
    for (const fake::Message& m : shown)
        lines.push_back(m.caption + "|" + m.text + "|" + std::to_string(m.flags));
    return lines;
}

}  // namespace

Driver::Driver() {
    host_.pool.factory = [this](std::string_view name) { return script_.Make(name); };
    Register(script_);
    // Puts a known text on the clipboard, which is shared by the whole process, so that a sequence
    // does not start with what an earlier one copied.
    QGuiApplication::clipboard()->setText(kClipboardBefore);
}

Driver::~Driver() {
    // Must come before the members go: Init gave the module pointers to host_ and to this object.
    module::Uninit();
    // owner_ is a QPointer, null once the widget has been deleted elsewhere, so this cannot delete
    // it twice.
    delete owner_;
}

void Driver::TearDownInNextModal(TearDown how, bool realBox) {
    realBox_ = realBox;
    if (how == TearDown::Uninit) {
        teardown_ = [] { module::Uninit(); };
    } else {
        // Reads owner_ when the teardown runs, not when it is armed, so an owner deleted in the
        // meantime leaves a null pointer and nothing to delete.
        teardown_ = [this] { delete owner_; };
    }
}

void Driver::OnModal() {
    if (!teardown_) return;
    // Disarms before running, so a modal opened by the teardown itself does not start it again.
    std::function<void()> teardown = std::exchange(teardown_, nullptr);
    teardown();
}

void Driver::ShowMessage(QWidget* owner, const std::string& text, const std::string& caption,
                         unsigned flags) {
    shown_.push_back({text, caption, flags});
    if (!teardown_ || !realBox_) {
        OnModal();
        return;
    }
    // The real box, with the teardown from a timer in its event loop; should
    // the box outlive its window, it is closed after a while and the
    // sequence fails.
    std::function<void()> teardown = std::exchange(teardown_, nullptr);
    QTimer::singleShot(0, qApp, teardown);
    const support::ModalBound bound("the box was to close with the log window", 3000);
    platform::RealWorld().ShowMessage(owner, text, caption, flags);
}

// Made once per window, as the window is made.
std::unique_ptr<platform::SaveDialog> Driver::MakeSaveDialog(QWidget*, const std::string&,
                                                             const std::string&) {
    return std::make_unique<AnsweredDialog>(dialogAnswer_, [this] { OnModal(); });
}

std::vector<std::string> Driver::CommandLineArguments() {
    if (withSwitch_) return {"/usr/bin/host", "-NetTap"};
    return {"/usr/bin/host"};
}

std::string Driver::PathOf(LogFileKind kind) const {
    const std::string root = dir_.path().toStdString();
    // Fresh is a file below the temporary directory. Directory names the directory itself, which
    // cannot be opened as a file, so the model expects the open to fail. The model treats None and
    // MissingBareName alike: saving asks the dialog.
    switch (kind) {
        case LogFileKind::None:
            return "";
        case LogFileKind::Fresh:
            return root + "/logs/comm.dat";
        case LogFileKind::Directory:
            return root;
        case LogFileKind::MissingBareName:
            return "commlog-state-test-missing.dat";
    }
    return "";
}

std::string Driver::FileOf(const std::string& key) const {
    // Turns a key of Model::files into a path on disk. The configured file has to be the Fresh
    // path, the one Init and SetLogFile hand to the module.
    return key == kConfiguredFile ? PathOf(LogFileKind::Fresh) : dir_.path().toStdString() + "/chosen.dat";
}

bool Driver::Init(bool withSwitch, LogFileKind logFile, bool withOwner) {
    // Set before the module is called, because CommandLineArguments answers from it during the
    // call.
    withSwitch_ = withSwitch;
    host_.config.values["LogFile"] = Variant(PathOf(logFile));
    // Taken before the module runs, to tell a window made by this Init from one that already
    // existed and whose grid is already being measured.
    const bool fresh = !Window();
    // One owner serves repeated calls; after DeleteOwner the QPointer is null and a new widget is
    // made.
    if (withOwner && !owner_) owner_ = new QWidget;
    const bool ok = module::Init(withOwner ? owner_.data() : nullptr, &host_, *this);
    if (fresh && Form()) {
        // Every new shape of the grid is a reset of its model.
        QAbstractItemModel* model = Control<QTableView>("StringGrid1")->model();
        // With the model as context object, the connection ends when the window's model is
        // destroyed. The driver is captured too and must outlive it.
        QObject::connect(model, &QAbstractItemModel::modelReset, model, [this, model] {
            // The Qt model leaves out the header row, hence the plus one: 8 model rows by 4
            // columns count as 36 cells, the same measure as the cells of the expected grid.
            const auto cells =
                static_cast<size_t>(model->rowCount() + 1) * static_cast<size_t>(model->columnCount());
            largestTable_ = std::max(largestTable_, cells);
        });
    }
    return ok;
}

void Driver::Uninit() { module::Uninit(); }

void Driver::DeleteOwner() { delete owner_; }

bool Driver::ShowCommForm(bool withSwitch) {
    withSwitch_ = withSwitch;
    return module::ShowCommForm(*this);
}

// Needs a live window, since the result of Window() is used directly; the same goes for Form() in
// SetLogFile.
void Driver::Hide() { Window()->hide(); }

void Driver::SetLogNum(bool enabled, int32_t count) { module::SetLogNum(enabled, count); }

void Driver::SetLogFile(LogFileKind kind) { Form()->SetLogFile(PathOf(kind)); }

namespace {

// Global because the allocator hook is a plain function pointer and can carry no state of its own.
// Deliver resets it before each packet.
bool g_refused = false;

// Refuses the first allocation, the packet's copy, and serves the ring's
// growth ahead of need, which a failed copy must not turn into an eviction.
void* RefuseTheCopy(size_t n) {
    if (!g_refused) {
        g_refused = true;
        return nullptr;
    }
    // The nothrow form reports exhaustion as null, the same way the refusal above does.
    void* bytes = ::operator new(n, std::nothrow);
    if (bytes) std::memset(bytes, 0, n);
    return bytes;
}

}  // namespace

void Driver::Deliver(const std::vector<uint8_t>& bytes, int32_t length, bool failCopy) {
    // An empty vector may return a null data pointer; this gives the module a valid address
    // instead. The length is passed separately and may be zero or negative whatever the vector
    // holds.
    static const uint8_t kNoBytes[1] = {0};
    const void* data = bytes.empty() ? kNoBytes : bytes.data();
    // Without a window the packet goes nowhere; a box during the capture may
    // free the window.
    const QPointer<TfrmComminfo> form = failCopy ? Form() : nullptr;
    g_refused = false;
    if (form) form->SetRecordAllocator(&RefuseTheCopy);
    host_.comm.Deliver(data, length);
    // Takes the hook off so later packets are not refused. The QPointer is null if the window was
    // freed during delivery, and then there is nothing to restore.
    if (form) form->SetRecordAllocator(nullptr);
}

// Searches the application's top-level widgets on every call, since a command or a teardown may
// have freed the window or made a new one.
QWidget* Driver::Window() const {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == "frmComminfo") return top;
    return nullptr;
}

// A dynamic_cast of null is null, so this also answers whether a window exists.
TfrmComminfo* Driver::Form() const { return dynamic_cast<TfrmComminfo*>(Window()); }

template <class T>
T* Driver::Control(const char* name) const {
    QWidget* window = Window();
    RC_ASSERT(window != nullptr);
    // Matches type as well as name, so a control that turned into another widget class fails the
    // assertion too.
    T* control = window->findChild<T*>(name);
    RC_ASSERT(control != nullptr);
    return control;
}

void Driver::Click(Button button) {
    // Sent as mouse events, so a disabled button ignores it; Model::Click mirrors that for Switch.
    QTest::mouseClick(Control<QPushButton>(ButtonName(button)), Qt::LeftButton);
}

void Driver::Jump(const std::string& text) {
    Control<QLineEdit>("moveto")->setText(QString::fromStdString(text));
    QTest::mouseClick(Control<QPushButton>("mvbtn"), Qt::LeftButton);
}

void Driver::ToggleAutoRoll() { Control<QCheckBox>("atutoroll")->click(); }

void Driver::Save(Answer answer) {
    AnswerDialog(answer);
    QTest::mouseClick(Control<QPushButton>("savebtn"), Qt::LeftButton);
}

void Driver::AnswerDialog(Answer answer) {
    switch (answer) {
        case Answer::Cancel:
            dialogAnswer_.reset();
            break;
        case Answer::Blank:
            dialogAnswer_ = "   ";
            break;
        case Answer::File:
            dialogAnswer_ = FileOf(kChosenFile);
            break;
        case Answer::Directory:
            dialogAnswer_ = dir_.path().toStdString();
            break;
    }
}

void Driver::Select(std::optional<std::pair<int, int>> rows) {
    auto* grid = Control<QTableView>("StringGrid1");
    QAbstractItemModel* model = grid->model();
    grid->selectionModel()->clearSelection();
    // Grid rows 2 to 4 become model rows 1 to 3, across all columns. Without rows the selection
    // stays cleared.
    if (rows) {
        // Grid row 0 is the header; the view's rows start at grid row 1.
        const QItemSelection range(model->index(rows->first - 1, 0),
                                   model->index(rows->second - 1, model->columnCount() - 1));
        grid->selectionModel()->select(range, QItemSelectionModel::ClearAndSelect);
    }
}

void Driver::MoveColumn(int from, int to) {
    // moveSection takes displayed positions, not logical columns, as Model::MoveColumn does with
    // its columnOrder.
    Control<QTableView>("StringGrid1")->horizontalHeader()->moveSection(from, to);
}

void Driver::Copy(Qt::KeyboardModifiers mods) {
    QTest::keyClick(Control<QTableView>("StringGrid1"), Qt::Key_C, mods);
}

View Driver::ReadView() const {
    View view;
    QWidget* window = Window();
    view.visible = window->isVisible();
    view.autoRoll = Control<QCheckBox>("atutoroll")->isChecked();
    view.switchEnabled = Control<QPushButton>("Switchbtn")->isEnabled();
    view.counter = Control<QLabel>("countpos")->text().toStdString();
    for (size_t i = 0; i < kValueLabels.size(); ++i)
        view.labels[i] = Control<QLabel>(kValueLabels[i])->text().toStdString();
    auto* grid = Control<QTableView>("StringGrid1");
    const QAbstractItemModel* model = grid->model();
    // The grid's own counts include the header row while the Qt model's rows do not. The two
    // assertions below hold both descriptions of the shape together before any cell is read.
    view.grid.Resize(grid->property("ColCount").toInt(), grid->property("RowCount").toInt());
    RC_ASSERT(model->columnCount() == view.grid.cols);
    RC_ASSERT(model->rowCount() == view.grid.rows - 1);
    for (int c = 0; c < view.grid.cols; ++c) {
        view.grid.Set(c, 0, Text(model->headerData(c, Qt::Horizontal, Qt::DisplayRole)));
        for (int r = 1; r < view.grid.rows; ++r)
            view.grid.Set(c, r, Text(model->data(model->index(r - 1, c))));
    }
    return view;
}

void Driver::ExpectStore(const TfrmComminfo& form, const Model& model) const {
    // Checked first, because the loop uses the store's count to index the model's records.
    RC_ASSERT(form.Records().Count() == static_cast<int32_t>(model.records.size()));
    for (int32_t i = 0; i < form.Records().Count(); ++i) {
        const Entry& expected = model.records[static_cast<size_t>(i)];
        const PacketRecord* record = form.Records().At(i);
        // A null record is a slot that was taken without its bytes being kept; the model marks
        // such an entry empty.
        RC_ASSERT((record == nullptr) == expected.empty);
        if (record)
            RC_ASSERT(std::vector<uint8_t>(record->Data, record->Data + record->Size) == expected.bytes);
    }
    RC_ASSERT(form.CurIndex() == model.curIndex);
    RC_ASSERT(form.MaxRecords() == model.maxRecords);
    RC_ASSERT(form.LogEnabled() == model.logEnabled);
}

void Driver::Expect(const Model& model, const Model& before) const {
    RC_ASSERT((Window() != nullptr) == model.bound);
    const auto cells = [](const Model& m) { return m.view.grid.cells.size(); };
    RC_ASSERT(largestTable_ <= std::max(cells(before), cells(model)));
    RC_ASSERT((module::frmComminfo != nullptr) == model.bound);
    if (model.bound) {
        const TfrmComminfo* form = Form();
        RC_ASSERT(form != nullptr);
        ExpectStore(*form, model);
        const View view = ReadView();
        RC_ASSERT(view.visible == model.view.visible);
        RC_ASSERT(view.autoRoll == model.view.autoRoll);
        RC_ASSERT(view.switchEnabled == model.view.switchEnabled);
        RC_ASSERT(view.counter == model.view.counter);
        RC_ASSERT(view.labels == model.view.labels);
        RC_ASSERT(view.grid.cols == model.view.grid.cols);
        RC_ASSERT(view.grid.rows == model.view.grid.rows);
        RC_ASSERT(view.grid.cells == model.view.grid.cells);
    }
    ExpectList(model);
    if (model.clipboard == kListCopy) {
        ExpectListCopy(model);
    } else {
        RC_ASSERT(QGuiApplication::clipboard()->text().toStdString() == model.clipboard);
    }
    RC_ASSERT(Lines(shown_) == Lines(shown_, model.messages));
    for (const auto& [key, bytes] : model.files) {
        QFile file(QString::fromStdString(FileOf(key)));
        RC_ASSERT(file.open(QIODevice::ReadOnly));
        const QByteArray read = file.readAll();
        RC_ASSERT(std::vector<uint8_t>(read.begin(), read.end()) == bytes);
    }
}

}  // namespace stateful
