// The record list: a second window of the log window's, every stored record
// as one row, with a filter line above. The log window makes it when the
// user asks and owns it; closing it frees it, and with it all the work the
// list does (pairing, summaries, filters).
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cominfo/list/RecordList.h"
#include "cominfo/list/RecordListModel.h"
#include "platform/FormWindow.h"

class QKeyEvent;
class QLabel;
class QLineEdit;
class QProgressBar;
class RecordTable;
namespace platform {
class FramePacer;
}

class TfrmRecordList final : public platform::FormWindow, private recordlist::RowsObserver {
public:
    // source is the log window, which is also the owner.
    explicit TfrmRecordList(recordlist::RecordSource& source);
    ~TfrmRecordList() override;

    // Beside the owner on the wider free side of its screen, as wide as the
    // room there allows; else below it.
    void PlaceBesideOwner();

    // The list's actions; each has its key (ActionOf).
    void CopySelection();
    void SaveShown();
    void ToggleMarks();
    void GoToMark(bool forward);
    void ApplyFilter();
    // Tells the view now of the store's changes it would hear of with the
    // next frame.
    void ApplyStoreChanges();
    // True while the list moves with each new record: its last row is
    // selected, or it has no rows and no filter or the rows it followed
    // went, and the user has not
    // scrolled away from it.
    bool Following() const;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class Action : uint8_t { None, Close, Copy, Save, Mark, NextMark, PreviousMark };
    static Action ActionOf(const QKeyEvent& event);
    // Runs action; false for none.
    bool Run(Action action);

    // Texts in the translator's language, asked one by one, each guarded.
    std::string Tr(const char* key, const char* defaultText) const;
    RecordListModel::Texts CellTexts() const;
    void BuildLayout();
    void Caption();
    void SizeColumns();
    void FilterErrorText();

    std::vector<int32_t> SelectedIndexes();
    int StoreRowCount() const;
    void SelectRow(int row, bool scroll = true);
    void CurrentRowChanged(int row);
    void ApplyLater();
    bool ApplyRows();
    bool OnShownRecord() const;
    void ShowCurrentLater();
    void UpdateStatus();
    int LastRow() const { return model_->rowCount() - 1; }

    void RowsInserted(int32_t first, int32_t count) override;
    void RowsRemoved(int32_t first, int32_t count) override;
    void RowsDropped(int32_t first, int32_t count) override;
    void RowsReset() override;
    void RowsChanged(int32_t first, int32_t last) override;
    void CurrentChanged(int32_t index) override;
    void FilterProgress(int64_t done, int64_t total) override;
    void FilterFinished(bool cancelled) override;
    void StoreCountChanged() override;
    void SourceDestroyed() override;

    recordlist::RecordSource* source_;  // null once the log window is gone
    std::unique_ptr<recordlist::RecordList> engine_;
    RecordListModel* model_ = nullptr;
    QLineEdit* recordFilter = nullptr;
    QLabel* recordFilterStatus = nullptr;
    QProgressBar* recordFilterProgress = nullptr;
    RecordTable* recordList = nullptr;
    recordlist::FilterOutcome filterOutcome_;  // of the last Enter
    QString filterError_;                      // the last bad filter's message, until the next Enter
    bool scrolledAway_ = false;
    // The list followed when the last of its rows went: it follows the
    // next to come, though a filter is applied.
    bool followsEmpty_ = false;
    // The log window showed another record while rows were pending.
    bool shownPending_ = false;
    // The list's current row is for the log window to show with the next
    // frame: a followed row, or the record both showed, moved by eviction.
    bool showCurrent_ = false;
    // The sequence number of the record the log window showed when the list
    // last heard of it; -1 for none.
    int64_t shownSeq_ = -1;
    // The store's first sequence number when the rows were last applied.
    int64_t firstSeq_ = 0;
    // The pending rows hold news to follow: records came at the bottom or
    // went from the store, not only rows a filter let go.
    bool pendingNews_ = false;
    QTimer applyTimer_;
    QElapsedTimer lastApplied_;
    platform::FramePacer* pacer_ = nullptr;
    // Set while the list moves its selection to what the log window shows,
    // so that the move is not sent back.
    bool echoing_ = false;
    // Set while the log window shows a row the user chose in the list.
    bool choosing_ = false;
};
