#pragma once

// Drives the window's context menu in tests, as a right-click would.

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace nowstrip::testing {

// Opens the window's menu the way a right-click does and runs `body` on it while it is shown.
inline bool with_menu(QWidget& window, const std::function<void(QMenu*)>& body) {
    bool ran = false;
    QTimer::singleShot(0, &window, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        body(menu);
        ran = true;
        menu->close();
    });
    const QPoint at(60, 60);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, window.mapToGlobal(at));
    QApplication::sendEvent(&window, &event);
    return ran;
}

inline QMenu* submenu(QMenu* menu, const QString& title) {
    for (QAction* action : menu->actions()) {
        if (action->menu() && action->text() == title)
            return action->menu();
    }
    return nullptr;
}

inline QAction* entry(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

} // namespace nowstrip::testing
