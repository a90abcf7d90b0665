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

    // The engine's changes of the shown rows.
    void Inserted(int32_t first, int32_t count);
    void Removed(int32_t first, int32_t count);
    void Reset();
    void Changed(int32_t first, int32_t last);
    // The log window is gone: no row is asked of the engine again.
    void Detach();

private:
    QString PairText(int32_t index) const;

    recordlist::RecordList& engine_;
    Texts texts_;
    int rows_ = 0;  // as the view was last told
    bool detached_ = false;
};
