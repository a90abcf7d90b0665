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

TEST_F(AccessibilityTest, ControlsAreNamedByWhatTheyShowAndDescribedByTheirTooltips) {
    Show();
    const std::map<std::string, Node> tree = Tree();
    std::vector<std::string> interactive;
    for (const auto& [name, node] : tree)
        if (Interactive(node.role)) interactive.push_back(name);
    // The walk reached every control that takes input, and nothing else is one.
    EXPECT_EQ(interactive,
              (std::vector<std::string>{"StringGrid1", "Switchbtn", "atutoroll", "clearbtn", "downbtn",
                                        "headbtn", "lastbtn", "moveto", "mvbtn", "savebtn", "upbtn"}));
    struct Expected {
        const char* control;
        const char* name;
        const char* description;
    };
    for (const Expected& e : {
             Expected{"headbtn", "头", "第一条记录"},
             Expected{"Switchbtn", "切换", "显示其他包体"},
             Expected{"atutoroll", "自动滚动", ""},                             // it has no tooltip
             Expected{"moveto", "跳到", "跳转到指定记录"},                      // the jump it types for
             Expected{"StringGrid1", "通信日志", "使用Ctrl+C 复制选择的数据"},  // the window's log
             Expected{"countpos", "0 / 0", "记录"},
         }) {
        EXPECT_EQ(tree.at(e.control).name, e.name) << e.control;
        EXPECT_EQ(tree.at(e.control).description, e.description) << e.control;
    }
    for (const std::string& name : interactive) EXPECT_FALSE(tree.at(name).name.empty()) << name;
}

TEST_F(AccessibilityTest, TheWindowIsAWindowNamedByItsTitle) {
    Show();
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form.get());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name).toStdString(), "通信日志");
}

TEST_F(AccessibilityTest, NamesFollowTheLanguageWithoutAskingTheTranslator) {
    fake::ScriptedPacket p;
    p.functionNo = 403;
    Capture(Packet(p));
    Show();
    host.translator.translations = {
        {"First", "First"}, {"SwitchTo", "Go to"}, {"FunctionNo", "Func no"}, {"comminfo", "Comm log"}};
    host.translator.keysAsked.clear();
    platform::WindowMessage message(platform::WindowMessage::kLanguageChanged);
    QApplication::sendEvent(form.get(), &message);
    const std::map<std::string, Node> tree = Tree();
    EXPECT_EQ(tree.at("headbtn").name, "First");
    EXPECT_EQ(tree.at("mvbtn").name, "Go to");
    EXPECT_EQ(tree.at("moveto").name, "Go to");
    EXPECT_EQ(tree.at("StringGrid1").name, "Comm log");
    EXPECT_EQ(tree.at("functionedt").name, "Func no 403");
    EXPECT_EQ(tree.at("headbtn").description, "第一条记录");  // tooltips are never translated
    EXPECT_EQ(host.translator.keysAsked.size(), 24u) << "the caption pass's keys, and no more";
}

// A value label reads as its caption and value; an empty one as empty, never
// as the title of the group box around it.
TEST_F(AccessibilityTest, ValueLabelsReadAsTheirCaptionAndValue) {
    fake::ScriptedPacket p;
    p.functionNo = 403;
    p.arInfo = "grp#12";
    Capture(Packet(p));
    Show();
    std::map<std::string, Node> tree = Tree();
    EXPECT_EQ(tree.at("functionedt").name, "功能号 403");
    EXPECT_EQ(tree.at("functionedt").description, "功能号");
    EXPECT_EQ(tree.at("edtarnm").name, "AR组名 grp");
    EXPECT_EQ(tree.at("lblsystemno").name, "系统号 " + Text("lblsystemno"));
    ASSERT_EQ(Text("edterrinfo"), "");
    EXPECT_EQ(tree.at("edterrinfo").name, "");
    EXPECT_EQ(tree.at("edterrinfo").description, "错误信息");
    EXPECT_EQ(tree.at("edterrinfo").role, QAccessible::StaticText);

    Click("clearbtn");
    tree = Tree();
    for (const char* value :
         {"typeedt", "pbsedt", "senderedt", "functionedt", "proedt", "livingedt", "langedt", "lengthedt",
          "retrun_codeedt", "ar_codeedt", "edterrno", "edterrinfo", "edtarnm", "edtarno", "lblsystemno"}) {
        EXPECT_EQ(tree.at(value).name, "") << value;
        EXPECT_FALSE(tree.at(value).description.empty()) << value;
    }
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
