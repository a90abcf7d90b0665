#include "cominfo/list/TfrmRecordList.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "WindowMessage.h"
#include "cominfo/list/Placement.h"
#include "cominfo/list/RecordTable.h"
#include "platform/FocusFrame.h"
#include "platform/FramePacer.h"
#include "platform/Text.h"

using platform::ToQ;

namespace {

struct ColumnText {
    const char* key;
    const char* defaultText;
    // A wide cell of the column as traffic has them, which it is sized to
    // show whole; a wider one is cut at the column's edge until the user
    // widens it.
    const char* sample;
};

// In the order of RecordListModel::Column.
constexpr ColumnText kColumnTexts[RecordListModel::kColumns] = {
    {"ListNo", "序号", "1000000"},
    {"ListTime", "时间", "23:59:59.999"},
    {"ListDelta", "间隔(毫秒)", "99999.999"},
    {"ListDir", "方向", ""},  // the words themselves
    {"ListFunction", "功能号", "99999999"},
    {"ListSender", "发送方", "99999999"},
    {"ListMark", "包标记", "99999999"},
    {"ListError", "错误号", "-9999999"},
    {"ListLength", "长度", "1048576"},
    {"ListPair", "配对", "→ #1000000 +99999.999 ms"},
    {"ListSummary", "摘要", "function_id=331100  account=1234567890"},
};

// Room beside a cell's or a title's text: the view's margins and the
// title's sort mark.
constexpr int kTextRoom = 20;
constexpr int kRowHeight = 20;
// The log window's hot-frame orange, for its focus frame.
const QColor kOrange(255, 128, 0);

}  // namespace

TfrmRecordList::TfrmRecordList(recordlist::RecordSource& source)
    : platform::FormWindow(source.Window()),
      source_(&source),
      engine_(std::make_unique<recordlist::RecordList>(source)) {
    setObjectName("frmRecordList");
    setAttribute(Qt::WA_DeleteOnClose);
    BuildLayout();
    engine_->SetObserver(this);
    UpdateStatus();
    const int32_t index = std::clamp(source.CurrentIndex(), 0, std::max(StoreRowCount() - 1, 0));
    shownSeq_ = engine_->SeqAt(index);
    firstSeq_ = source.FirstSeq();
    const int shown = model_->RowOfIndex(index);
    if (shown >= 0) {
        echoing_ = true;
        SelectRow(shown);
        echoing_ = false;
    }
}

TfrmRecordList::~TfrmRecordList() {
    engine_->SetObserver(nullptr);
    // The view lets go of the model before the engine the model reads goes.
    recordList->setModel(nullptr);
}

std::string TfrmRecordList::Tr(const char* key, const char* defaultText) const {
    ITranslator* translator = source_ ? source_->Translator() : nullptr;
    if (!translator) return defaultText;
    try {
        return translator->Translate(key, defaultText);
    } catch (...) {
        return defaultText;
    }
}

RecordListModel::Texts TfrmRecordList::CellTexts() const {
    RecordListModel::Texts texts;
    for (size_t c = 0; c < texts.titles.size(); ++c)
        texts.titles[c] = ToQ(Tr(kColumnTexts[c].key, kColumnTexts[c].defaultText));
    // The words typeedt shows.
    texts.request = ToQ(Tr("Request", "请求"));
    texts.response = ToQ(Tr("Response", "应答"));
    texts.notDecoded = ToQ(Tr("ListNotDecoded", "未解码"));
    return texts;
}

void TfrmRecordList::BuildLayout() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(4);

    recordFilter = new QLineEdit(this);
    recordFilter->setObjectName("recordFilter");
    column->addWidget(recordFilter);
    connect(recordFilter, &QLineEdit::returnPressed, this, [this] { ApplyFilter(); });

    recordFilterStatus = new QLabel(this);
    recordFilterStatus->setObjectName("recordFilterStatus");
    recordFilterStatus->setTextFormat(Qt::PlainText);
    recordFilterStatus->setBuddy(recordFilter);
    // Its text changes with every record: a width of its own would ask the
    // window's frame for a new minimum size each time.
    recordFilterStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    column->addWidget(recordFilterStatus);

    recordFilterProgress = new QProgressBar(this);
    recordFilterProgress->setObjectName("recordFilterProgress");
    recordFilterProgress->setRange(0, 1000);
    recordFilterProgress->hide();
    column->addWidget(recordFilterProgress);

    model_ = new RecordListModel(*engine_, CellTexts(), this);
    recordList = new RecordTable(this);
    recordList->setObjectName("recordList");
    recordList->setSelectionBehavior(QAbstractItemView::SelectRows);
    recordList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    recordList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    recordList->setTabKeyNavigation(false);
    recordList->setWordWrap(false);
    recordList->setCornerButtonEnabled(false);
    // Rows of one height, never measured: a million rows cost nothing to lay out.
    QHeaderView* rows = recordList->verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(kRowHeight);
    rows->setDefaultSectionSize(kRowHeight);
    // The model comes after: a new default size is told to every row there is.
    recordList->setModel(model_);
    QHeaderView* columns = recordList->horizontalHeader();
    columns->setHighlightSections(false);
    columns->setStretchLastSection(true);
    column->addWidget(recordList, 1);
    setTabOrder(recordFilter, recordList);
    recordList->SetKeys([](const QKeyEvent& e) { return ActionOf(e) != Action::None; },
                        [this](const QKeyEvent& e) { return Run(ActionOf(e)); });
    recordList->SetFocusRow([this] { return source_ ? model_->RowOfIndex(source_->CurrentIndex()) : -1; });
    connect(recordList->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { CurrentRowChanged(current.row()); });
    // A scroll up by the user stops following, and one back to the bottom
    // resumes it; the view's own scrolls do neither.
    connect(recordList->verticalScrollBar(), &QAbstractSlider::actionTriggered, this, [this] {
        const QScrollBar* bar = recordList->verticalScrollBar();
        scrolledAway_ = bar->sliderPosition() < bar->maximum();
    });
    Caption();
    new platform::FocusFrame(this, kOrange, 2);
    // A burst of records costs one frame per refresh, as in the log window,
    // and the rows are told the view once per frame.
    pacer_ = new platform::FramePacer(this);
    applyTimer_.setSingleShot(true);
    connect(&applyTimer_, &QTimer::timeout, this, [this] { ApplyStoreChanges(); });
    // As wide as its columns, within the screen.
    int width = 0;
    for (int c = 0; c < RecordListModel::kColumns; ++c)
        width += recordList->horizontalHeader()->sectionSize(c);
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : nullptr;
    // Room for the window's frame, which is not known before it is shown.
    const int room = screen ? screen->availableGeometry().width() - 16 : width + 40;
    resize(std::min(width + 40, room), 420);
    recordList->setFocus();
}

// The window's texts, when it is made and when the host's language changes.
void TfrmRecordList::Caption() {
    setWindowTitle(ToQ(Tr("RecordList", "记录列表")));
    recordFilter->setPlaceholderText(ToQ(Tr("ListFilterHint", "过滤表达式, 回车应用")));
    recordFilter->setAccessibleName(ToQ(Tr("ListFilter", "过滤")));
    recordFilter->setAccessibleDescription(recordFilter->placeholderText());
    recordFilterStatus->setAccessibleName(ToQ(Tr("ListFilterStatus", "显示 / 总数")));
    recordFilterProgress->setAccessibleName(ToQ(Tr("ListFilterProgress", "过滤进度")));
    recordFilterProgress->setAccessibleDescription(ToQ(Tr("ListFilterCancel", "按 Esc 取消过滤")));
    recordList->setAccessibleName(windowTitle());
    recordList->setAccessibleDescription(
        ToQ(Tr("ListKeys", "Ctrl+M 标记, F2 下一个标记, Shift+F2 上一个标记, Ctrl+C 复制, Ctrl+S 保存")));
    model_->SetTexts(CellTexts());
    SizeColumns();
    FilterErrorText();
}

// Each column as wide as its title or its sample cell needs, in the
// translator's language, at any scale.
void TfrmRecordList::SizeColumns() {
    QHeaderView* columns = recordList->horizontalHeader();
    const QFontMetrics titles(columns->font());
    const QFontMetrics cells(recordList->font());
    const RecordListModel::Texts& texts = model_->CellTexts();
    for (int c = 0; c < RecordListModel::kColumns; ++c) {
        const ColumnText& column = kColumnTexts[c];
        int width = titles.horizontalAdvance(texts.titles[static_cast<size_t>(c)]);
        width = std::max(width, cells.horizontalAdvance(QString::fromUtf8(column.sample)));
        if (c == RecordListModel::Dir)
            width = std::max(
                {width, cells.horizontalAdvance(texts.request), cells.horizontalAdvance(texts.response)});
        columns->resizeSection(c, width + kTextRoom);
    }
}

bool TfrmRecordList::event(QEvent* e) {
    if (e->type() == platform::WindowMessage::kType) {
        auto& message = static_cast<platform::WindowMessage&>(*e);
        if (message.Msg == platform::WindowMessage::kLanguageChanged) {
            Caption();
            UpdateStatus();
            return true;
        }
    }
    return FormWindow::event(e);
}

TfrmRecordList::Action TfrmRecordList::ActionOf(const QKeyEvent& event) {
    const Qt::KeyboardModifiers held =
        event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    switch (event.key()) {
        case Qt::Key_Escape:
            return held == Qt::NoModifier ? Action::Close : Action::None;
        case Qt::Key_C:
            return held == Qt::ControlModifier ? Action::Copy : Action::None;
        case Qt::Key_S:
            return held == Qt::ControlModifier ? Action::Save : Action::None;
        case Qt::Key_M:
            return held == Qt::ControlModifier ? Action::Mark : Action::None;
        case Qt::Key_F2:
            return held == Qt::NoModifier      ? Action::NextMark
                   : held == Qt::ShiftModifier ? Action::PreviousMark
                                               : Action::None;
        default:
            return Action::None;
    }
}

bool TfrmRecordList::Run(Action action) {
    switch (action) {
        case Action::Close:
            // Esc first stops a running filter, then closes.
            if (engine_->FilterRunning()) {
                engine_->CancelFilter();
            } else {
                close();
            }
            return true;
        case Action::Copy:
            CopySelection();
            return true;
        case Action::Save:
            SaveShown();
            return true;
        case Action::Mark:
            ToggleMarks();
            return true;
        case Action::NextMark:
        case Action::PreviousMark:
            GoToMark(action == Action::NextMark);
            return true;
        case Action::None:
            break;
    }
    return false;
}

// The table takes every action; the filter line leaves all but Ctrl+C,
// which copies its own text, to the window.
void TfrmRecordList::keyPressEvent(QKeyEvent* event) {
    if (Run(ActionOf(*event))) return;
    FormWindow::keyPressEvent(event);
}

void TfrmRecordList::PlaceBesideOwner() {
    QWidget* owner = parentWidget();
    if (!owner) return;
    const QScreen* screen = owner->screen();
    const QRect frame = recordlist::PlaceBeside(owner->frameGeometry(), frameGeometry().size(),
                                                screen ? screen->availableGeometry() : QRect());
    // The window's own size leaves out its frame.
    resize(frame.size() - (frameGeometry().size() - size()));
    move(frame.topLeft());
    // A lower window than it was made with still shows its current row.
    if (recordList->currentIndex().isValid()) recordList->scrollTo(recordList->currentIndex());
}

int TfrmRecordList::StoreRowCount() const { return source_ ? source_->Count() : 0; }

// The log window hears of it with the next frame, however many rows a user
// action has applied before then.
void TfrmRecordList::ShowCurrentLater() {
    showCurrent_ = true;
    ApplyLater();
}

std::vector<int32_t> TfrmRecordList::SelectedIndexes() {
    if (ApplyRows()) ShowCurrentLater();
    std::vector<int32_t> indexes;
    for (const QModelIndex& row : recordList->selectionModel()->selectedRows()) {
        const int32_t index = model_->IndexOfRow(row.row());
        if (index >= 0) indexes.push_back(index);
    }
    std::sort(indexes.begin(), indexes.end());
    return indexes;
}

void TfrmRecordList::CopySelection() {
    if (!source_) return;
    QString text;
    auto line = [&text](auto&& cell) {
        for (int c = 0; c < RecordListModel::kColumns; ++c) {
            if (c > 0) text += u'\t';
            text += cell(c);
        }
        text += u"\r\n";
    };
    line([this](int c) { return model_->CellTexts().titles[static_cast<size_t>(c)]; });
    for (int32_t index : SelectedIndexes()) {
        const int row = model_->RowOfIndex(index);
        line([this, row](int c) { return model_->Text(row, c); });
    }
    QGuiApplication::clipboard()->setText(text);
}

// By sequence number: capture goes on while the save dialog is open.
void TfrmRecordList::SaveShown() {
    if (!source_) return;
    std::vector<int32_t> indexes = SelectedIndexes();
    if (indexes.empty())
        for (int row = 0; row < model_->rowCount(); ++row) indexes.push_back(model_->IndexOfRow(row));
    std::vector<int64_t> seqs;
    seqs.reserve(indexes.size());
    for (int32_t index : indexes) seqs.push_back(engine_->SeqAt(index));
    // Runs the dialog, in which both windows may be freed: nothing after it.
    source_->SaveRecords(seqs);
}

void TfrmRecordList::ToggleMarks() {
    if (!source_) return;
    for (int32_t index : SelectedIndexes()) engine_->SetMarked(index, !engine_->Marked(index));
}

void TfrmRecordList::GoToMark(bool forward) {
    if (!source_) return;
    if (ApplyRows()) ShowCurrentLater();
    const int32_t from = model_->IndexOfRow(recordList->currentIndex().row());
    const int32_t start = from >= 0 ? from : (forward ? -1 : 0);
    const int32_t mark = forward ? engine_->NextMarked(start) : engine_->PreviousMarked(start);
    const int row = model_->RowOfIndex(mark);
    if (row >= 0) SelectRow(row);
}

void TfrmRecordList::ApplyFilter() {
    if (!source_) return;
    filterOutcome_ = engine_->ApplyFilter(platform::FromQ(recordFilter->text()));
    FilterErrorText();
    recordFilterProgress->setVisible(engine_->FilterRunning());
    UpdateStatus();
}

// In the translator's language, when the filter is applied and when the
// language changes.
void TfrmRecordList::FilterErrorText() {
    filterError_.clear();
    if (filterOutcome_.ok) return;
    filterError_ = ToQ(Tr("ListFilterError", "第%1列: %2"))
                       .arg(filterOutcome_.column)
                       .arg(QString::fromStdString(filterOutcome_.message));
}

void TfrmRecordList::SelectRow(int row, bool scroll) {
    const QModelIndex index = model_->index(row, 0);
    // The view scrolls to its current row by itself: a row selected without
    // scrolling puts the view back where it was.
    QScrollBar* bar = recordList->verticalScrollBar();
    const int at = bar->value();
    recordList->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (scroll)
        recordList->scrollTo(index);
    else
        bar->setValue(at);
}

// An empty store leaves the user no row to choose: the list follows the first
// records to come, as does one whose followed rows all went. A filter that
// shows nothing yet does not follow, so that its run does not move the log
// window from record to record.
bool TfrmRecordList::Following() const {
    if (scrolledAway_) return false;
    if (LastRow() < 0) return followsEmpty_ || engine_->FilterText().empty();
    return recordList->currentIndex().row() == LastRow();
}

// A row the user chooses is shown in the log window, and brings the view
// back to it. One before the last is kept from the log window's auto-roll
// until the user chooses the last again.
void TfrmRecordList::CurrentRowChanged(int row) {
    if (echoing_ || row < 0 || !source_) return;
    scrolledAway_ = false;
    const int32_t index = model_->IndexOfRow(row);
    // The record the log window shows already is no pick of another.
    if (row == LastRow())
        source_->ResumeAutoRoll();
    else if (index != source_->CurrentIndex())
        source_->PauseAutoRoll();
    if (index < 0 || index == source_->CurrentIndex()) return;
    // The log window's paint may run a box in which both windows are freed.
    const QPointer<TfrmRecordList> alive(this);
    choosing_ = true;
    source_->ShowRecordAt(index);
    if (alive) choosing_ = false;
}

// The store's changes since the last frame, told the view as one block at
// the top and one at the bottom. When the log window has shown a record
// meanwhile (its navigation, auto-roll), the list selects that one; else a
// list that follows selects the newest row, and one whose current row the
// eviction moved up keeps it, and the log window is shown the list's
// current row: a capture never repaints the log window twice.
void TfrmRecordList::ApplyStoreChanges() {
    applyTimer_.stop();
    lastApplied_.start();
    const bool show = ApplyRows() || std::exchange(showCurrent_, false);
    if (!show || !source_) return;
    const int32_t index = model_->IndexOfRow(recordList->currentIndex().row());
    // At the same index a full store holds another record than it showed.
    if (index >= 0 && (index != source_->CurrentIndex() || engine_->SeqAt(index) != shownSeq_))
        source_->ShowRecordAt(index);
}

// The list's current row shows the record the log window showed; a row
// whose record was evicted with it counts as well.
bool TfrmRecordList::OnShownRecord() const {
    const QModelIndex current = recordList->currentIndex();
    if (!current.isValid() || shownSeq_ < 0) return false;
    const int32_t index = model_->IndexOfRow(current.row());
    if (index >= 0) return engine_->SeqAt(index) == shownSeq_;
    return StoreRowCount() > 0 && shownSeq_ < engine_->SeqAt(0);
}

// Answers whether the log window should show the list's current row: the
// list follows the newest row, or eviction moved the record both windows
// showed. Asks nothing of the log window itself.
bool TfrmRecordList::ApplyRows() {
    const bool told = shownPending_;
    shownPending_ = false;
    const bool news = std::exchange(pendingNews_, false);
    // The store has evicted since: the record the log window shows, if it
    // is still stored, is at a lower index than the window's.
    const int64_t first = source_ ? source_->FirstSeq() : firstSeq_;
    const bool evicted = first > firstSeq_;
    const bool onShown = evicted && OnShownRecord();
    firstSeq_ = first;
    // Without a filter every eviction takes rows off the top, and the view
    // draws them all again; with one, records it hides may go alone, and
    // the rows' numbers change all the same.
    if (evicted && !engine_->FilterText().empty()) model_->Renumbered();
    // Records the filter hides may go without a row going.
    if (!model_->Pending() && !told) {
        UpdateStatus();
        return onShown;
    }
    const bool following = Following();
    echoing_ = true;
    model_->ApplyPending();
    echoing_ = false;
    UpdateStatus();
    if (LastRow() < 0) followsEmpty_ = following;
    if (!source_ || LastRow() < 0) return false;
    if (told) {
        CurrentChanged(source_->CurrentIndex());
        return false;
    }
    if (following) {
        echoing_ = true;
        SelectRow(LastRow());
        echoing_ = false;
        return news;
    }
    // The log window keeps its index as the store evicts; the list keeps the
    // record both showed, and takes the log window with it.
    const int row = recordList->currentIndex().row();
    if (!onShown || row < 0) return false;
    // The view hands current on from an evicted row without selecting the
    // row it hands it to.
    if (!recordList->selectionModel()->isRowSelected(row)) {
        echoing_ = true;
        SelectRow(row, false);
        echoing_ = false;
    }
    // Rows go at the top under a view that stays put: the row moves up in
    // it, and is kept in view unless the user has scrolled elsewhere.
    if (!scrolledAway_) recordList->scrollTo(recordList->currentIndex());
    return true;
}

// At the next turn of the event loop when the last frame's changes are a
// frame old, else when they will be: one record after a pause shows at
// once, a burst once per frame.
void TfrmRecordList::ApplyLater() {
    if (applyTimer_.isActive()) return;
    const qint64 interval = pacer_->IntervalMs();
    const qint64 since = lastApplied_.isValid() ? lastApplied_.elapsed() : interval;
    applyTimer_.start(static_cast<int>(since >= interval ? 0 : interval - since));
}

void TfrmRecordList::UpdateStatus() {
    if (!filterError_.isEmpty()) {
        recordFilterStatus->setText(filterError_);
        return;
    }
    recordFilterStatus->setText(QStringLiteral("%1 / %2").arg(model_->rowCount()).arg(StoreRowCount()));
}

// Rows at the bottom and gone from the top wait for the next frame; any
// other change is told the view at once.
void TfrmRecordList::RowsInserted(int32_t first, int32_t count) {
    if (first + count == engine_->RowCount()) {
        model_->AppendedAtBottom();
        pendingNews_ = true;
        ApplyLater();
        return;
    }
    const bool following = Following();
    model_->Inserted(first, count);
    pendingNews_ = false;
    UpdateStatus();
    if (!following) return;
    echoing_ = true;
    SelectRow(LastRow());
    echoing_ = false;
}

// The view moves its current row with the rows; a current row that goes
// is not a choice of the user's to send to the log window.
void TfrmRecordList::RowsRemoved(int32_t first, int32_t count) {
    if (first == 0) {
        model_->EvictedAtTop(count);
        pendingNews_ = true;
        ApplyLater();
        return;
    }
    echoing_ = true;
    model_->ApplyPending(-count);
    const int current = recordList->currentIndex().row();
    model_->Removed(first, count);
    // The view makes the row above current; the list goes on with the one
    // below, as it does when the top row goes.
    if (current >= first && current < first + count && first < model_->rowCount())
        recordList->selectionModel()->setCurrentIndex(model_->index(first, 0), QItemSelectionModel::NoUpdate);
    echoing_ = false;
    pendingNews_ = false;
    UpdateStatus();
}

// A row let go at the top waits with the evicted ones, but is no news:
// a list that follows does not show its newest row again for it.
void TfrmRecordList::RowsDropped(int32_t first, int32_t count) {
    if (first > 0) {
        RowsRemoved(first, count);
        return;
    }
    model_->EvictedAtTop(count);
    ApplyLater();
}

void TfrmRecordList::RowsReset() {
    shownPending_ = false;
    pendingNews_ = false;
    echoing_ = true;
    model_->Reset();
    echoing_ = false;
    scrolledAway_ = false;
    followsEmpty_ = false;
    UpdateStatus();
}

void TfrmRecordList::RowsChanged(int32_t first, int32_t last) { model_->Changed(first, last); }

void TfrmRecordList::CurrentChanged(int32_t index) {
    if (!source_ || StoreRowCount() == 0) return;
    shownSeq_ = engine_->SeqAt(std::clamp(index, 0, StoreRowCount() - 1));
    if (model_->Pending()) {
        shownPending_ = true;
        ApplyLater();
        return;
    }
    const int row = model_->RowOfIndex(std::clamp(index, 0, StoreRowCount() - 1));
    if (row < 0) return;
    if (row == recordList->currentIndex().row()) {
        // The view may have made it current as the rows around it went,
        // without selecting it; the user's own choice it selects itself.
        if (!choosing_ && !recordList->selectionModel()->isRowSelected(row)) {
            echoing_ = true;
            SelectRow(row, false);
            echoing_ = false;
        }
        return;
    }
    // Auto-roll moves the log window to each new record: a list scrolled
    // up by the user selects it there but stays where it is.
    echoing_ = true;
    SelectRow(row, !scrolledAway_ || row != LastRow());
    echoing_ = false;
}

void TfrmRecordList::FilterProgress(int64_t done, int64_t total) {
    recordFilterProgress->setVisible(true);
    recordFilterProgress->setValue(total > 0 ? static_cast<int>(done * 1000 / total) : 0);
}

// The status's count of stored records, with the next frame.
void TfrmRecordList::StoreCountChanged() { ApplyLater(); }

// The rows are all there when the progress bar goes.
void TfrmRecordList::FilterFinished(bool /*cancelled*/) {
    ApplyStoreChanges();
    recordFilterProgress->hide();
    UpdateStatus();
}

void TfrmRecordList::SourceDestroyed() {
    source_ = nullptr;
    model_->Detach();
    UpdateStatus();
    hide();
}
