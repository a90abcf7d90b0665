#include "cominfo/list/RecordListModel.h"

#include <QColor>
#include <algorithm>
#include <utility>

#include "cominfo/list/TimeText.h"

namespace {

// A marked row's background: the log window's orange, light.
const QColor kMarkedRow(255, 224, 178);

// Microseconds as milliseconds with three decimals, "12.345".
QString Milliseconds(int64_t us) {
    const char* sign = us < 0 ? "-" : "";
    const int64_t magnitude = us < 0 ? -us : us;
    return QStringLiteral("%1%2.%3")
        .arg(QLatin1String(sign))
        .arg(magnitude / 1000)
        .arg(magnitude % 1000, 3, 10, QLatin1Char('0'));
}

bool IsNumberColumn(int column) {
    using C = RecordListModel::Column;
    return column == C::No || column == C::Delta || column == C::Function || column == C::Sender ||
           column == C::Mark || column == C::Error || column == C::Length;
}

}  // namespace

RecordListModel::RecordListModel(recordlist::RecordList& engine, Texts texts, QObject* parent)
    : QAbstractTableModel(parent), engine_(engine), texts_(std::move(texts)), rows_(engine.RowCount()) {}

int RecordListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int RecordListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

void RecordListModel::SetTexts(Texts texts) {
    texts_ = std::move(texts);
    emit headerDataChanged(Qt::Horizontal, 0, kColumns - 1);
    if (rows_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, kColumns - 1));
}

QString RecordListModel::PairText(int32_t index) const {
    using Kind = recordlist::PairInfo::Kind;
    const recordlist::PairInfo pair = engine_.Pair(index);
    switch (pair.kind) {
        case Kind::Waiting:
            return QStringLiteral("…");
        case Kind::Answered:
            return pair.other < 0
                       ? QString()
                       : QStringLiteral("→ #%1 +%2 ms").arg(pair.other + 1).arg(Milliseconds(pair.latencyUs));
        case Kind::Answers:
            return pair.other < 0 ? QString() : QStringLiteral("← #%1").arg(pair.other + 1);
        case Kind::None:
            break;
    }
    return {};
}

int32_t RecordListModel::IndexOfRow(int row) const {
    if (detached_ || row < 0 || row >= rows_) return -1;
    return engine_.IndexOfRow(row - pendingTop_);
}

int RecordListModel::RowOfIndex(int32_t index) const {
    if (detached_) return -1;
    const int32_t row = engine_.RowOfIndex(index);
    return row < 0 || row + pendingTop_ >= rows_ ? -1 : row + pendingTop_;
}

QString RecordListModel::Text(int row, int column) const {
    const int32_t index = IndexOfRow(row);
    if (index < 0) return {};
    switch (column) {
        case No:
            return QString::number(index + 1);
        // An empty entry (its copy could not be had) has no time.
        case Time: {
            const int64_t at = engine_.TimeAt(index);
            return at == 0 ? QString() : QString::fromStdString(recordlist::TimeText(at));
        }
        case Delta: {
            const int64_t at = engine_.TimeAt(index);
            const int64_t before = index == 0 ? 0 : engine_.TimeAt(index - 1);
            return at == 0 || before == 0 ? QString() : Milliseconds(at - before);
        }
        case Length:
            return QString::number(engine_.Facts(index).length);
        case Pair:
            return PairText(index);
        case Summary: {
            const recordlist::Summary summary = engine_.SummaryAt(index);
            if (summary.kind == recordlist::Summary::Kind::NotDecoded) return texts_.notDecoded;
            return QString::fromStdString(summary.text);
        }
        default:
            break;
    }
    const recordlist::RowFacts facts = engine_.Facts(index);
    if (!facts.decoded) return {};
    switch (column) {
        case Dir:
            return facts.response ? texts_.response : texts_.request;
        case Function:
            return QString::number(facts.function);
        case Sender:
            return QString::number(facts.sender);
        case Mark:
            return QString::number(facts.packetMark);
        case Error:
            return QString::number(facts.errorNo);
        default:
            return {};
    }
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    switch (role) {
        case Qt::DisplayRole:
            return Text(index.row(), index.column());
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::AlignVCenter |
                                       (IsNumberColumn(index.column()) ? Qt::AlignRight : Qt::AlignLeft));
        case Qt::BackgroundRole:
            if (engine_.Marked(IndexOfRow(index.row()))) return kMarkedRow;
            return {};
        default:
            return {};
    }
}

QVariant RecordListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kColumns)
        return {};
    return texts_.titles[static_cast<size_t>(section)];
}

// Constant time however many records came: the view hears of one block of
// rows gone at the top and one block come at the bottom.
void RecordListModel::ApplyPending(int32_t untold) {
    if (!Pending()) return;
    const int32_t top = std::min<int32_t>(pendingTop_, rows_);
    if (top > 0) {
        beginRemoveRows({}, 0, top - 1);
        rows_ -= top;
        pendingTop_ = 0;
        endRemoveRows();
    }
    pendingTop_ = 0;
    pending_ = false;
    const int target = detached_ ? 0 : engine_.RowCount() - untold;
    if (target > rows_) {
        beginInsertRows({}, rows_, target - 1);
        rows_ = target;
        endInsertRows();
    }
}

void RecordListModel::Inserted(int32_t first, int32_t count) {
    ApplyPending(count);
    if (count <= 0) return;
    beginInsertRows({}, first, first + count - 1);
    rows_ += count;
    endInsertRows();
}

// Eviction takes rows off the top: the view moves the others up without
// asking for them again.
void RecordListModel::Removed(int32_t first, int32_t count) {
    ApplyPending(-count);
    if (count <= 0 || first >= rows_) return;
    const int last = std::min(rows_ - 1, first + count - 1);
    beginRemoveRows({}, first, last);
    rows_ -= last - first + 1;
    endRemoveRows();
}

void RecordListModel::Reset() {
    beginResetModel();
    pendingTop_ = 0;
    pending_ = false;
    rows_ = detached_ ? 0 : engine_.RowCount();
    endResetModel();
}

// Rows the view has not heard of yet are drawn when it does.
void RecordListModel::Changed(int32_t first, int32_t last) {
    const int top = std::max(first + pendingTop_, 0);
    const int bottom = std::min(last + pendingTop_, rows_ - 1);
    if (top > bottom) return;
    emit dataChanged(index(top, 0), index(bottom, kColumns - 1));
}

void RecordListModel::Renumbered() {
    if (rows_ > 0) emit dataChanged(index(0, No), index(rows_ - 1, Pair));
}

void RecordListModel::Detach() {
    detached_ = true;
    Reset();
}
