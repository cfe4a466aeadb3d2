// The Font Family submenu, built for a window that stands in for the strip.
#include "choice_menu.h"
#include "customise_menu.h"
#include "customise_target.h"
#include "menu_accessibility.h"
#include "menu_driver.h"
#include "renamed_font.h"
#include "stand_in_target.h"

#include <QAccessible>
#include <QAction>
#include <QDialog>
#include <QFile>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace nowstrip;
using namespace nowstrip::testing;

// Each _data function fills the table for the test of the same name. A test puts the row's values
// into a StandInTarget, builds the whole customise menu from it, walks down to Typography, Font
// Family, and checks either the actions found there or what a triggered action wrote back into the
// target.
class FamilyMenuTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void family_list_order_and_check_mark_data();
    void family_list_order_and_check_mark();
    void a_missing_family_says_what_is_drawn_data();
    void a_missing_family_says_what_is_drawn();
    void other_font_commits_the_chosen_family_data();
    void other_font_commits_the_chosen_family();
};

// Qt Test calls this once before the first test function. The factory has to be in place before an
// interface is asked for, because Qt caches the interface it makes for an object.
void FamilyMenuTest::initTestCase() {
    QAccessible::installFactory(menu_accessible);
}

// The loaded column is what the target offers, in its own order; shown is the complete submenu,
// top to bottom, and checked is the one entry that carries the mark.
void FamilyMenuTest::family_list_order_and_check_mark_data() {
    QTest::addColumn<QStringList>("loaded");
    QTest::addColumn<QString>("font");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("checked");

    QTest::newRow("defaults") << QStringList{"Segoe UI", "Arial"} << "Segoe UI"
                              << QStringList{"Arial", "Segoe UI", "Other Font..."} << "Segoe UI";
    // Sorting goes by code point, not by the rules of a language: Z is U+005A and a is U+0061, so
    // Zeta comes before abc. DejaVu Sans and Arial are each loaded twice and shown once.
    QTest::newRow("repeats dropped, capitals first")
        << QStringList{"b",           "Zeta",     "DejaVu Sans", "Arial",
                       "DejaVu Sans", "Segoe UI", "Arial",       "abc"}
        << "DejaVu Sans"
        << QStringList{"Arial", "DejaVu Sans", "Segoe UI", "Zeta", "abc", "b", "Other Font..."}
        << "DejaVu Sans";
    // U+FF21 is one UTF-16 unit above the surrogates that encode U+1F600, but below its code point.
    QTest::newRow("code points beyond U+FFFF sort last")
        << QStringList{QString::fromUtf8("\xF0\x9F\x98\x80 Smile"),
                       QString::fromUtf8("\xEF\xBC\xA1 Wide"), "\xC3\x89toile", "Segoe UI", "Arial"}
        << "Arial"
        << QStringList{"Arial",
                       "Segoe UI",
                       QString::fromUtf8("\xC3\x89toile"),
                       QString::fromUtf8("\xEF\xBC\xA1 Wide"),
                       QString::fromUtf8("\xF0\x9F\x98\x80 Smile"),
                       "Other Font..."}
        << "Arial";
    // A family not in the list was chosen as another font: that entry shows it in use.
    QTest::newRow("setting not among the names")
        << QStringList{"Segoe UI", "Arial"} << "Comic"
        << QStringList{"Arial", "Segoe UI", "Other Font (Comic)..."} << "Other Font (Comic)...";
    // The setting differs from the listed Arial only in its first letter. That is enough to count
    // as another font, so the last entry takes the mark.
    QTest::newRow("check mark is case-sensitive")
        << QStringList{"Segoe UI", "Arial"} << "arial"
        << QStringList{"Arial", "Segoe UI", "Other Font (arial)..."} << "Other Font (arial)...";
    // A listed family is marked at its own entry, so the last one stays plain, with no family in
    // brackets.
    QTest::newRow("family from the fonts folder in use")
        << QStringList{"Cantarell", "Segoe UI", "Arial"} << "Cantarell"
        << QStringList{"Arial", "Cantarell", "Segoe UI", "Other Font..."} << "Cantarell";
    // In a menu text a single ampersand marks the shortcut letter and is not drawn, so a literal
    // one is written twice.
    QTest::newRow("ampersand in the family in use")
        << QStringList{"Segoe UI", "Arial"} << "Rock & Roll"
        << QStringList{"Arial", "Segoe UI", "Other Font (Rock && Roll)..."}
        << "Other Font (Rock && Roll)...";
}

void FamilyMenuTest::family_list_order_and_check_mark() {
    QFETCH(QStringList, loaded);
    QFETCH(QString, font);
    QFETCH(QStringList, shown);
    QFETCH(QString, checked);

    StandInTarget target;
    target.families = loaded;
    target.record["font"] = font.toStdString();
    // The target is filled in before the menu is built from it. The menu is also declared later,
    // so it is destroyed first and never outlives its target.
    const std::unique_ptr<QMenu> menu(build_customise_menu(target));
    {
        QStringList texts;
        QStringList marked;
        QMenu* families = submenu(submenu(menu.get(), "Typography"), "Font Family");
        QAccessibleInterface* families_iface = QAccessible::queryAccessibleInterface(families);
        // name_of gives the name with single ampersands, such as Rock & Roll; doubling them below
        // turns it into the menu form the rows are written in.
        for (QAction* action : families->actions()) {
            QVERIFY(action->isCheckable());
            // The family's own name; what the entry adds to it is checked below.
            texts << ChoiceMenu::name_of(action).replace(QLatin1Char('&'), QLatin1String("&&"));
            if (action->isChecked())
                marked << texts.last();
            // Heard as a check box, checked or not, in its place under Font Family.
            QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(action);
            QCOMPARE(heard->role(), QAccessible::CheckBox);
            QCOMPARE(heard->state().checked, action->isChecked());
            // The link is checked both ways, from entry up to submenu and from submenu down to
            // entry, so that a screen reader counts the same positions as the eye.
            QCOMPARE(heard->parent(), families_iface);
            QCOMPARE(families_iface->indexOfChild(heard), families->actions().indexOf(action));
        }
        QCOMPARE(texts, shown);
        // Comparing whole lists also catches a second mark, which a check of the expected entry
        // alone would let pass.
        QCOMPARE(marked, checked.isEmpty() ? QStringList() : QStringList{checked});
    }
}

// The entry column is the name by which the test finds the action, without the note about a
// missing font. The installed column says whether the system can draw the family itself.
void FamilyMenuTest::a_missing_family_says_what_is_drawn_data() {
    QTest::addColumn<QString>("font");
    QTest::addColumn<QString>("entry"); // its index from the end of the submenu
    QTest::addColumn<bool>("installed");
    QTest::newRow("listed, not installed") << "Segoe UI"
                                           << "Segoe UI" << false;
    QTest::newRow("listed, installed") << "DejaVu Sans"
                                       << "DejaVu Sans" << true;
    QTest::newRow("chosen as another font, not installed")
        << "Comic Nowhere"
        << "Other Font (Comic Nowhere)..." << false;
}

void FamilyMenuTest::a_missing_family_says_what_is_drawn() {
    QFETCH(QString, font);
    QFETCH(QString, entry);
    QFETCH(bool, installed);
    // The installed row needs this family to be present, so the test is skipped where it is not.
    if (!QFontDatabase::families().contains(QStringLiteral("DejaVu Sans")))
        QSKIP("fonts-dejavu-core is not installed (scripts/setup.sh --tests)");
    StandInTarget target;
    target.families = {"Segoe UI", "Arial", "DejaVu Sans"};
    target.record["font"] = font.toStdString();
    const std::unique_ptr<QMenu> menu(build_customise_menu(target));
    // The search goes by name_of and not by the visible text, so an entry is found whether or not
    // a note was added to it.
    QAction* shown = nullptr;
    for (QAction* action : submenu(submenu(menu.get(), "Typography"), "Font Family")->actions())
        if (ChoiceMenu::name_of(action) == entry)
            shown = action;
    QVERIFY(shown);
    QVERIFY(shown->isChecked());
    // What the strip is drawn in instead, as this system resolves the family.
    const QString drawn = QFontInfo(QFont(font)).family();
    // This checks the row against the machine: a family marked as not installed has to resolve to
    // some other one here, or the text expected below would be wrong.
    QCOMPARE(drawn != font, !installed);
    // If Segoe UI resolves to DejaVu Sans, the entry reads "Segoe UI (not installed, shows DejaVu
    // Sans)". An installed family keeps its bare name.
    QCOMPARE(shown->text(),
             installed ? entry : entry + QStringLiteral(" (not installed, shows %1)").arg(drawn));
}

void FamilyMenuTest::other_font_commits_the_chosen_family_data() {
    QTest::addColumn<QString>("font");
    QTest::addColumn<QString>("opens_at"); // empty: wherever the system's closest match is
    QTest::addColumn<QString>("pick");     // empty: left as it opened
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("stored");

    QTest::newRow("installed family chosen") << "Segoe UI"
                                             << ""
                                             << "DejaVu Serif" << true << "DejaVu Serif";
    // Nothing is picked here, yet accepting still counts as one commit, with the same family
    // stored again.
    QTest::newRow("opens at the family in use, kept") << "DejaVu Sans Mono"
                                                      << "DejaVu Sans Mono"
                                                      << "" << true << "DejaVu Sans Mono";
    QTest::newRow("listed family chosen this way") << "DejaVu Serif"
                                                   << "DejaVu Serif"
                                                   << "DejaVu Sans" << true << "DejaVu Sans";
    // This family is on no system list: the test registers it itself, from a renamed DejaVu Sans.
    QTest::newRow("family only this program has") << "Segoe UI"
                                                  << ""
                                                  << "Rock & Roll" << true << "Rock & Roll";
    // Another family is selected before the dialog is rejected, so the row shows that the
    // selection alone stores nothing.
    QTest::newRow("cancelled") << "DejaVu Serif"
                               << "DejaVu Serif"
                               << "DejaVu Sans" << false << "DejaVu Serif";
}

void FamilyMenuTest::other_font_commits_the_chosen_family() {
    QFETCH(QString, font);
    QFETCH(QString, opens_at);
    QFETCH(QString, pick);
    QFETCH(bool, accept);
    QFETCH(QString, stored);

    QFile sans(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    // The file is opened as part of this condition, so past the skip it is ready to be read.
    if (!QFontDatabase::families().contains(QStringLiteral("DejaVu Serif")) ||
        !sans.open(QIODevice::ReadOnly))
        QSKIP("fonts-dejavu-core is not installed (scripts/setup.sh --tests)");
    // As a family from the fonts folder is: registered by this program alone.
    static const int own =
        QFontDatabase::addApplicationFontFromData(with_family_name(sans.readAll(), "Rock & Roll"));
    // The registration is a static, so it happens once although the function runs for every row.
    // Qt returns -1 when it cannot use the data.
    QVERIFY(own >= 0);

    StandInTarget target;
    target.families = {"Segoe UI", "Arial"};
    target.record["font"] = font.toStdString();
    const std::unique_ptr<QMenu> menu(build_customise_menu(target));
    QAction* other = submenu(submenu(menu.get(), "Typography"), "Font Family")->actions().last();

    // These start at values that fail the checks below, so a callback that finds no dialog cannot
    // pass unnoticed.
    bool asked = false;
    bool labelled = false;
    QString title;
    QString opened;
    int offered = -1;
    // The timer has to be set before trigger(), which comes back only once the dialog is closed.
    // It fires inside the dialog's own event loop and plays the user. Capturing by reference works
    // because the locals are still alive then.
    QTimer::singleShot(0, &target.window, [&] {
        auto* dialog = target.window.findChild<QDialog*>();
        if (!dialog)
            return;
        asked = dialog->isModal();
        title = dialog->windowTitle();
        auto* label = dialog->findChild<QLabel*>();
        // A label's buddy gives the box its accessible name, so the label must have text and point
        // at this very box.
        labelled = label && !label->text().isEmpty() &&
                   label->buddy() == dialog->findChild<QFontComboBox*>();
        if (auto* box = dialog->findChild<QFontComboBox*>()) {
            opened = box->currentText();
            // With no pick, the text the box opened with is looked up, which keeps the selection.
            // A family the box does not offer gives -1 and fails further down.
            offered = box->findText(pick.isEmpty() ? opened : pick);
            box->setCurrentIndex(offered);
        }
        if (accept)
            dialog->accept();
        else
            dialog->reject();
    });
    other->trigger();

    QVERIFY(asked);
    QCOMPARE(title, QStringLiteral("Other Font"));
    QVERIFY2(labelled, "the family list has no label naming it");
    // Where the family in use is not installed, the starting entry depends on the system's fonts,
    // so those rows leave it open.
    if (!opens_at.isEmpty())
        QCOMPARE(opened, opens_at);
    QVERIFY2(offered >= 0, qPrintable(pick));
    QCOMPARE(target.record["font"], stored.toStdString());
    // Accepting must commit exactly once and cancelling not at all; the stored family alone would
    // not show a needless commit.
    QCOMPARE(target.commits, accept ? 1 : 0);
}

QTEST_MAIN(FamilyMenuTest)
#include "family_menu_test.moc"
