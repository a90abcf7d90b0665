// Moving through the records, clearing the log and copying grid rows.
#include <QClipboard>
#include <QGuiApplication>
#include <charconv>

#include "cominfo/TfrmComminfo.h"
#include "platform/Text.h"

namespace {

// The jump-to text as a signed 32-bit integer; anything else gives 0.
int32_t JumpNumber(const std::string& text) {
    const std::string_view digits = platform::TrimBlanks(text);
    int32_t value = 0;
    const char* first = digits.data();
    const char* last = digits.data() + digits.size();
    // from_chars reads a minus sign but no plus, so one leading plus is skipped: "+7" gives 7.
    if (first != last && *first == '+') ++first;
    auto [end, error] = std::from_chars(first, last, value);
    // Blank text, trailing characters as in "12a" and values beyond 32 bits all give 0, which
    // mvbtnClick turns into the first record.
    if (error != std::errc() || end != last || first == last) return 0;
    return value;
}

}  // namespace

void TfrmComminfo::headbtnClick() {
    FCurIndex = 0;
    Repaint();
}

void TfrmComminfo::upbtnClick() {
    FCurIndex -= 1;
    if (FCurIndex < 0) FCurIndex = 0;
    Repaint();
}

void TfrmComminfo::downbtnClick() {
    FCurIndex += 1;
    // On an empty store this leaves -1; the display clamps the index where it uses it.
    if (FCurIndex > FRecords.Count() - 1) FCurIndex = FRecords.Count() - 1;
    Repaint();
}

void TfrmComminfo::lastbtnClick() {
    FCurIndex = FRecords.Count() - 1;
    Repaint();
}

void TfrmComminfo::mvbtnClick() {
    const int32_t n = JumpNumber(platform::FromQ(moveto->text()));
    // Typed numbers count from 1: with 3 records, "5" gives 4 here and the last clamp makes it 2.
    // The subtraction is 64-bit because INT32_MIN - 1 would overflow in 32.
    FCurIndex = static_cast<int32_t>(static_cast<int64_t>(n) - 1);
    // Narrowed, INT32_MIN - 1 wraps to INT32_MAX, which the upper clamp would take to the last
    // record.
    if (n == INT32_MIN) FCurIndex = 0;
    if (FCurIndex < 0) FCurIndex = 0;
    if (FCurIndex > FRecords.Count() - 1) FCurIndex = FRecords.Count() - 1;
    Repaint();
}

void TfrmComminfo::clearbtnClick() {
    EmptyStore();
    ResetDisplay();
}

void TfrmComminfo::StringGrid1KeyDown(int key, Qt::KeyboardModifiers shift) {
    // Other modifiers, such as the keypad's, are masked out so that they don't block the copy.
    const Qt::KeyboardModifiers held = shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (key != Qt::Key_C || held != Qt::ControlModifier) return;
    const platform::GridRect selection = StringGrid1->Selection();
    // Every column as displayed, in the order the user has dragged them to.
    const std::vector<int> columns = StringGrid1->DisplayedColumns();
    std::string text;
    for (int row = selection.Top; row <= selection.Bottom; ++row) {
        for (int col : columns) {
            text += StringGrid1->Cells(col, row);
            // The last cell gets a comma too: cells 1 and 2 give "1,2,".
            text += ',';
        }
        text += "\r\n";
    }
    QGuiApplication::clipboard()->setText(platform::ToQ(text));
}
