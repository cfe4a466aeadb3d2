// The Font Family submenu, built for a window that stands in for the strip.
#include "customise_menu.h"
#include "customise_target.h"
#include "menu_accessibility.h"
#include "menu_driver.h"
#include "stand_in_target.h"

#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QtTest>

#include <memory>

using namespace nowstrip;
using namespace nowstrip::testing;

class FamilyMenuTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void family_list_order_and_check_mark_data();
    void family_list_order_and_check_mark();
};

void FamilyMenuTest::initTestCase() {
    QAccessible::installFactory(menu_accessible);
}

void FamilyMenuTest::family_list_order_and_check_mark_data() {
    QTest::addColumn<QStringList>("loaded");
    QTest::addColumn<QString>("font");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("checked");

    QTest::newRow("defaults") << QStringList{"Segoe UI", "Arial"} << "Segoe UI"
                              << QStringList{"Arial", "Segoe UI"} << "Segoe UI";
    QTest::newRow("repeats dropped, capitals first")
        << QStringList{"b",           "Zeta",     "DejaVu Sans", "Arial",
                       "DejaVu Sans", "Segoe UI", "Arial",       "abc"}
        << "DejaVu Sans" << QStringList{"Arial", "DejaVu Sans", "Segoe UI", "Zeta", "abc", "b"}
        << "DejaVu Sans";
    // U+FF21 is one UTF-16 unit above the surrogates that encode U+1F600, but below its code point.
    QTest::newRow("code points beyond U+FFFF sort last")
        << QStringList{QString::fromUtf8("\xF0\x9F\x98\x80 Smile"),
                       QString::fromUtf8("\xEF\xBC\xA1 Wide"), "\xC3\x89toile", "Segoe UI", "Arial"}
        << "Arial"
        << QStringList{"Arial", "Segoe UI", QString::fromUtf8("\xC3\x89toile"),
                       QString::fromUtf8("\xEF\xBC\xA1 Wide"),
                       QString::fromUtf8("\xF0\x9F\x98\x80 Smile")}
        << "Arial";
    QTest::newRow("setting not among the names")
        << QStringList{"Segoe UI", "Arial"} << "Comic" << QStringList{"Arial", "Segoe UI"} << "";
    QTest::newRow("check mark is case-sensitive")
        << QStringList{"Segoe UI", "Arial"} << "arial" << QStringList{"Arial", "Segoe UI"} << "";
}

void FamilyMenuTest::family_list_order_and_check_mark() {
    QFETCH(QStringList, loaded);
    QFETCH(QString, font);
    QFETCH(QStringList, shown);
    QFETCH(QString, checked);

    StandInTarget target;
    target.families = loaded;
    target.record["font"] = font.toStdString();
    const std::unique_ptr<QMenu> menu(build_customise_menu(target));
    {
        QStringList texts;
        QStringList marked;
        QMenu* families = submenu(submenu(menu.get(), "Typography"), "Font Family");
        QAccessibleInterface* families_iface = QAccessible::queryAccessibleInterface(families);
        for (QAction* action : families->actions()) {
            QVERIFY(action->isCheckable());
            texts << action->text();
            if (action->isChecked())
                marked << action->text();
            // Heard as a check box, checked or not, in its place under Font Family.
            QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(action);
            QCOMPARE(heard->role(), QAccessible::CheckBox);
            QCOMPARE(heard->state().checked, action->isChecked());
            QCOMPARE(heard->parent(), families_iface);
            QCOMPARE(families_iface->indexOfChild(heard), families->actions().indexOf(action));
        }
        QCOMPARE(texts, shown);
        QCOMPARE(marked, checked.isEmpty() ? QStringList() : QStringList{checked});
    }
}

QTEST_MAIN(FamilyMenuTest)
#include "family_menu_test.moc"
