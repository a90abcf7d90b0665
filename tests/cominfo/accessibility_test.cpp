// What assistive technology reads from the window: names, descriptions and
// the grid's shape, through Qt's accessibility tree.
#include <QAccessible>
#include <QAccessibleTableInterface>
#include <functional>
#include <map>

#include "FormFixture.h"
#include "WindowMessage.h"

namespace {

// Flattens the window's accessible tree into a map, so a test can look a widget up by object name
// and compare the texts a screen reader would get. The form must exist first, and the map is a
// snapshot: texts changed later need a new Tree() call.
class AccessibilityTest : public FormTest {
protected:
    struct Node {
        QAccessible::Role role;
        std::string name;
        std::string description;
    };
    // Every named widget in the tree under the window, by object name.
    std::map<std::string, Node> Tree() {
        std::map<std::string, Node> out;
        // A std::function rather than plain auto, because the lambda has to call itself for the
        // children.
        std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
            if (!node) return;
            // A node without a QObject or an object name is left out of the map, but the walk
            // still goes on to its children. Two widgets sharing a name would leave only the later
            // one.
            if (QObject* o = node->object(); o && !o->objectName().isEmpty())
                out[o->objectName().toStdString()] = {node->role(),
                                                      node->text(QAccessible::Name).toStdString(),
                                                      node->text(QAccessible::Description).toStdString()};
            for (int i = 0; i < node->childCount(); ++i) walk(node->child(i));
        };
        walk(QAccessible::queryAccessibleInterface(form.get()));
        return out;
    }
    static bool Interactive(QAccessible::Role role) {
        return role == QAccessible::PushButton || role == QAccessible::CheckBox ||
               role == QAccessible::EditableText || role == QAccessible::Table;
    }
};

TEST_F(AccessibilityTest, EveryInteractiveControlHasANameAndADescription) {
    Show();
    const std::map<std::string, Node> tree = Tree();
    // Filled in the map's key order, which is byte order, so the expected list has capitals first:
    // StringGrid1 and Switchbtn come before atutoroll.
    std::vector<std::string> interactive;
    for (const auto& [name, node] : tree) {
        if (!Interactive(node.role)) continue;
        interactive.push_back(name);
        EXPECT_FALSE(node.name.empty()) << name;
        EXPECT_FALSE(node.description.empty()) << name;
    }
    // The walk reached every control that takes input, and nothing else is one.
    EXPECT_EQ(interactive,
              (std::vector<std::string>{"StringGrid1", "Switchbtn", "atutoroll", "clearbtn", "downbtn",
                                        "headbtn", "lastbtn", "moveto", "mvbtn", "savebtn", "upbtn"}));
    EXPECT_EQ(tree.at("headbtn").name, "头");
    EXPECT_EQ(tree.at("headbtn").description, "第一条记录");
    EXPECT_EQ(tree.at("moveto").name, "记录号");
    // Value labels read as their value, described by their caption.
    EXPECT_EQ(tree.at("typeedt").description, "包类型");
    EXPECT_EQ(tree.at("countpos").name, "0 / 0");
    EXPECT_EQ(tree.at("countpos").description, "记录");
}

TEST_F(AccessibilityTest, TheLanguageSwitchRenewsNamesAndDescriptions) {
    Show();
    host.translator.translations = {{"First", "First"},    {"FirstHint", "Show the first record"},
                                    {"Switch", "Switch"},  {"SwitchHint", "Show the other body"},
                                    {"JumpBox", "Record"}, {"PacketType", "Type"}};
    platform::WindowMessage message(platform::WindowMessage::kLanguageChanged);
    // sendEvent delivers before it returns, so the tree read next already holds the new texts. The
    // translations must be in place by then.
    QApplication::sendEvent(form.get(), &message);
    const std::map<std::string, Node> tree = Tree();
    EXPECT_EQ(tree.at("headbtn").name, "First");
    EXPECT_EQ(tree.at("headbtn").description, "Show the first record");
    EXPECT_EQ(tree.at("Switchbtn").name, "Switch");
    EXPECT_EQ(tree.at("Switchbtn").description, "Show the other body");
    EXPECT_EQ(Text("Switchbtn"), "切换");  // its caption is never translated
    EXPECT_EQ(tree.at("moveto").name, "Record");
    EXPECT_EQ(tree.at("typeedt").description, "Type");
    EXPECT_EQ(tree.at("mvbtn").description, "跳转到指定记录");  // no translation: the default
}

TEST_F(AccessibilityTest, TheGridReportsItsRowsColumnsAndCells) {
    // Two fields and the leading "No." column give three columns, so column 1 is "name" and column
    // 2 is "qty".
    fake::ScriptedBody body;
    body.fields = {{"name"}, {"qty"}};
    body.rows = {{Variant("a"), Variant(1)}, {Variant("b"), Variant(2)}, {Variant("c"), Variant(3)}};
    fake::ScriptedPacket p;
    p.body = script.AddBody('0', body);
    // Captured while hidden, the packet leaves the index at 0, and showing the window then paints
    // this record into the grid.
    Capture(Packet(p));
    Show();
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(&Grid());
    ASSERT_NE(grid, nullptr);
    QAccessibleTableInterface* table = grid->tableInterface();
    ASSERT_NE(table, nullptr);
    // The fixed row is the column header; the rest are the table's rows.
    EXPECT_EQ(table->rowCount(), Grid().RowCount() - 1);
    EXPECT_EQ(table->columnCount(), Grid().ColCount());
    for (int r = 0; r < table->rowCount(); ++r)
        for (int c = 0; c < table->columnCount(); ++c) {
            QAccessibleInterface* cell = table->cellAt(r, c);
            ASSERT_NE(cell, nullptr);
            // Table row r is grid row r + 1, because the fixed header row is not counted:
            // cellAt(1, 1) is grid row 2, the "b" of the second record.
            EXPECT_EQ(cell->text(QAccessible::Name).toStdString(), Cell(c, r + 1)) << r << "," << c;
        }
    for (int c = 0; c < table->columnCount(); ++c)
        EXPECT_EQ(table->columnDescription(c).toStdString(), Cell(c, 0)) << c;
    EXPECT_EQ(table->cellAt(1, 1)->text(QAccessible::Name).toStdString(), "b");
    EXPECT_EQ(table->columnDescription(2).toStdString(), "qty");
}

}  // namespace
