// The record list's rows, as the engine shows them: one per shown record, in
// store order, newest last. A row holds nothing: its texts are built when the
// view asks for them, so only the rows on screen are ever decoded.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <array>
#include <cstdint>

#include "cominfo/list/RecordList.h"

class RecordListModel final : public QAbstractTableModel {
public:
    enum Column : uint8_t {
        No,
        Time,
        Delta,
        Dir,
        Function,
        Sender,
        Mark,
        Error,
        Length,
        Pair,
        Summary,
        kColumns
    };
    // The column titles and the few words the cells use, in the
    // translator's language.
    struct Texts {
        std::array<QString, kColumns> titles;
        QString request, response, notDecoded;
    };

    RecordListModel(recordlist::RecordList& engine, Texts texts, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const Texts& CellTexts() const { return texts_; }
    void SetTexts(Texts texts);
    // The text of a cell as shown; empty out of range.
    QString Text(int row, int column) const;
    // The store index of the record a row shows, or -1; the row that shows
    // a store index, or -1.
    int32_t IndexOfRow(int row) const;
    int RowOfIndex(int32_t index) const;

    // Rows that went at the top and came at the bottom are told the view
    // only by ApplyPending, once per frame however many records came: until
    // then each row goes on showing the record it showed.
    void EvictedAtTop(int32_t count) { pendingTop_ += count; }
    void AppendedAtBottom() { pending_ = true; }
    bool Pending() const { return pending_ || pendingTop_ > 0; }
    // untold: rows the engine has gained by a change not yet told the view
    // (negative for rows lost), which the view hears of right after.
    void ApplyPending(int32_t untold = 0);

    // The engine's other changes of the shown rows, told at once.
    void Inserted(int32_t first, int32_t count);
    void Removed(int32_t first, int32_t count);
    void Reset();
    void Changed(int32_t first, int32_t last);
    // The store evicted: every row's position, and its pair's, is another.
    void Renumbered();
    // The log window is gone: no row is asked of the engine again.
    void Detach();

private:
    QString PairText(int32_t index) const;

    recordlist::RecordList& engine_;
    Texts texts_;
    int rows_ = 0;            // as the view was last told
    int32_t pendingTop_ = 0;  // the engine's rows gone from the top since
    bool pending_ = false;
    bool detached_ = false;
};
