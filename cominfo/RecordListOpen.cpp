// Opening the record list. Nothing here runs, and no text is asked of the
// translator, until the user asks for the list: Ctrl+L and the context menu
// are the window's own key and context-menu events, so the window of the
// host's contract gains no object, text or call before then.
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

#include "cominfo/TfrmComminfo.h"
#include "cominfo/list/TfrmRecordList.h"
#include "platform/EventGuard.h"
#include "platform/Text.h"

void TfrmComminfo::OpenRecordList() {
    if (!FRecordList) {
        auto* list = new TfrmRecordList(ListSource());
        FRecordList = list;
        list->show();
        list->PlaceBesideOwner();
    }
    FRecordList->show();
    FRecordList->raise();
    FRecordList->activateWindow();
}

void TfrmComminfo::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_L && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
        platform::Guarded(FWorld, this, [this] { OpenRecordList(); });
        return;
    }
    QWidget::keyPressEvent(event);
}

// The menu is made when asked for, its text asked of the translator only
// then, each call guarded; it frees itself when closed.
void TfrmComminfo::contextMenuEvent(QContextMenuEvent* event) {
    std::string text = "打开记录列表";
    try {
        if (FTranslator) text = FTranslator->Translate("OpenRecordList", text);
    } catch (...) {
        // The default text stands.
    }
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* open = menu->addAction(platform::ToQ(text));
    open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    connect(open, &QAction::triggered, this,
            [this] { platform::Guarded(FWorld, this, [this] { OpenRecordList(); }); });
    menu->popup(event->globalPos());
}
