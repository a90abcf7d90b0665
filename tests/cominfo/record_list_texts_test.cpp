// The record list's texts and hands: every column title and sample cell fits
// in each shipped language (a second run does this at scale 2), Tab runs
// from the filter to the table, every control that takes input has an
// accessible name and description, the window is read as a window, and the
// focus frame follows the focus.
#include <QAccessible>
#include <QFocusFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

#include "FormFixture.h"
#include "WindowMessage.h"
#include "host/services/Translator.h"

namespace {

class RecordListTextsTest : public FormTest, public ::testing::WithParamInterface<const char*> {
protected:
    QWidget& Open() {
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        QTest::keyClick(form.get(), Qt::Key_L, Qt::ControlModifier);
        QWidget* list = form->findChild<QWidget*>("frmRecordList");
        if (!list) throw std::logic_error("Ctrl+L opened no record list");
        return *list;
    }
    // "Pair: "→ #12 +0.123 ms" needs 140 px, has 132" for every cell or
    // title that does not fit its column.
    static std::vector<std::string> Overflows(QTableView& table) {
        std::vector<std::string> out;
        QAbstractItemModel& model = *table.model();
        const QFontMetrics titles(table.horizontalHeader()->font());
        const QFontMetrics cells(table.font());
        for (int c = 0; c < model.columnCount(); ++c) {
            const int has = table.horizontalHeader()->sectionSize(c) - 8;
            auto check = [&](const QString& text, int needs) {
                if (needs > has)
                    out.push_back(model.headerData(c, Qt::Horizontal).toString().toStdString() + ": \"" +
                                  text.toStdString() + "\" needs " + std::to_string(needs) + " px, has " +
                                  std::to_string(has));
            };
            const QString title = model.headerData(c, Qt::Horizontal).toString();
            check(title, titles.horizontalAdvance(title));
            for (int row = 0; row < model.rowCount(); ++row) {
                const QString cell = model.index(row, c).data().toString();
                if (c + 1 < model.columnCount()) check(cell, cells.horizontalAdvance(cell));
            }
        }
        return out;
    }
};

TEST_P(RecordListTextsTest, TitlesAndCellsFitTheirColumns) {
    host::Translator translator(LanguageDir().string());
    std::string error;
    ASSERT_TRUE(translator.Load(GetParam(), error)) << error;
    form->ReleaseUnpackers();
    form->BindObjectPool(&host.pool, &translator);
    form->SetMaxRecords(100);
    for (int i = 0; i < 4; ++i) {
        fake::ScriptedPacket p;
        p.functionNo = 331100;
        p.senderMark = 12345678;
        p.packetMark = i / 2;
        p.response = i % 2 == 1;
        p.errorNo = -1234567;
        Capture(Packet(p));
    }
    QWidget& list = Open();
    auto& table = support::Control<QTableView>(list, "recordList");
    EXPECT_EQ(Overflows(table), std::vector<std::string>{});
    platform::WindowMessage message(platform::WindowMessage::kLanguageChanged);
    QApplication::sendEvent(&list, &message);
    EXPECT_EQ(Overflows(table), std::vector<std::string>{});
    EXPECT_LE(list.frameGeometry().width(), list.screen()->availableGeometry().width());
}

// A bad filter's message stands until the next Enter, and is told in the
// language of the moment.
TEST_F(RecordListTextsTest, ABadFiltersMessageFollowsTheLanguage) {
    host::Translator translator(LanguageDir().string());
    std::string error;
    ASSERT_TRUE(translator.Load("en", error)) << error;
    form->ReleaseUnpackers();
    form->BindObjectPool(&host.pool, &translator);
    QWidget& list = Open();
    auto& filter = support::Control<QLineEdit>(list, "recordFilter");
    auto& status = support::Control<QLabel>(list, "recordFilterStatus");
    filter.setText("fn == ");
    QTest::keyClick(&filter, Qt::Key_Return);
    EXPECT_EQ(status.text().toStdString(), "column 7: expected a value after '=='");
    ASSERT_TRUE(translator.Load("zh", error)) << error;
    platform::WindowMessage message(platform::WindowMessage::kLanguageChanged);
    QApplication::sendEvent(&list, &message);
    EXPECT_EQ(status.text().toStdString(), "第7列: expected a value after '=='");
}

INSTANTIATE_TEST_SUITE_P(ShippedLanguages, RecordListTextsTest, ::testing::Values("en", "zh"),
                         [](const auto& test) { return std::string(test.param); });

using RecordListHandsTest = FormTest;

TEST_F(RecordListHandsTest, TabRunsFromTheFilterToTheTableAndEveryControlIsNamed) {
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QTest::keyClick(form.get(), Qt::Key_L, Qt::ControlModifier);
    QWidget* list = form->findChild<QWidget*>("frmRecordList");
    ASSERT_NE(list, nullptr);
    auto& filter = support::Control<QLineEdit>(*list, "recordFilter");
    auto& table = support::Control<QTableView>(*list, "recordList");
    // Where Tab goes from a control: the next one in the chain that takes it.
    auto next = [](QWidget* from) {
        QWidget* w = from->nextInFocusChain();
        while (w != from &&
               (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(w->window()) || !w->isEnabled()))
            w = w->nextInFocusChain();
        return w;
    };
    EXPECT_EQ(next(&filter), &table) << "Tab from the filter goes to the table";
    EXPECT_EQ(next(&table), &filter) << "and from the table, round to the filter";
    for (QWidget* control : {static_cast<QWidget*>(&filter), static_cast<QWidget*>(&table),
                             &support::Control<QWidget>(*list, "recordFilterProgress")}) {
        EXPECT_FALSE(control->accessibleName().isEmpty()) << control->objectName().toStdString();
        EXPECT_FALSE(control->accessibleDescription().isEmpty()) << control->objectName().toStdString();
    }
    EXPECT_EQ(filter.accessibleDescription(), filter.placeholderText()) << "from the text shown";
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Window) << "read as a window, not as a bare client area";
    EXPECT_EQ(window->text(QAccessible::Name), list->windowTitle());
    auto* frame = list->findChild<QFocusFrame*>();
    ASSERT_NE(frame, nullptr) << "the list shows the focus as the log window does";
    table.setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(frame->isVisible(), 2000);
}

}  // namespace
