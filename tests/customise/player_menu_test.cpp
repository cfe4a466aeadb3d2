// Long names in the menu's choices: shown cut short, heard whole.
#include "customise_menu.h"
#include "menu_accessibility.h"
#include "menu_driver.h"
#include "stand_in_target.h"

#include <QAccessible>
#include <QAction>
#include <QFontMetrics>
#include <QMenu>
#include <QtTest>

#include <memory>

using namespace nowstrip;
using namespace nowstrip::testing;

namespace {

// One character, so chopping a single QChar off the shown text leaves just the kept part of the
// name.
const QChar ELLIPSIS(0x2026);

// What the shown text leaves room for: forty average characters of the menu's font.
int name_room(const QMenu* menu) {
    // The room is measured in the menu's own font, so it follows the font in use: at an average
    // width of 7 px it comes to 280 px.
    return 40 * QFontMetrics(menu->font()).averageCharWidth();
}

QMenu* player_menu(QMenu* menu) {
    return submenu(menu, "Player");
}

QMenu* family_menu(QMenu* menu) {
    return submenu(submenu(menu, "Typography"), "Font Family");
}

} // namespace

class PlayerMenuTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void long_names_cut_short_and_heard_whole_data();
    void long_names_cut_short_and_heard_whole();
    void submenu_width_bounded_data();
    void submenu_width_bounded();
    void players_of_one_program_told_apart_data();
    void players_of_one_program_told_apart();
};

void PlayerMenuTest::initTestCase() {
    // The factory goes in before any test asks for an entry's accessible interface, since the name
    // and role are then read straight from what that query returns.
    QAccessible::installFactory(menu_accessible);
}

void PlayerMenuTest::long_names_cut_short_and_heard_whole_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("cut");

    QTest::newRow("short") << "VLC media player" << false;
    QTest::newRow("short with ampersand") << "Rock & Roll Radio" << false;
    QTest::newRow("500 characters") << QString(500, QLatin1Char('W')) << true;
    // The ampersand stands at the front so that it survives the cut; the doubling check then has
    // one to count.
    QTest::newRow("long, ampersand kept literal")
        << "A&B " + QString(300, QLatin1Char('x')) << true;
    // Each of the 200 characters takes two UTF-16 units. A cut between the two would leave half a
    // character, which the isValidUtf16 check catches.
    QTest::newRow("long, beyond U+FFFF")
        << QString::fromUtf8("\xF0\x9F\x98\x80").repeated(200) << true;
    QTest::newRow("long with words")
        << QStringLiteral("Some Browser - A Very Long Page Title That Someone Wrote To Fill A "
                          "Whole Line Of The Screen And Then Some More Words After It")
        << true;
}

void PlayerMenuTest::long_names_cut_short_and_heard_whole() {
    QFETCH(QString, name);
    QFETCH(bool, cut);

    StandInTarget target;
    target.running = {{QStringLiteral("player.one"), name}};
    const std::unique_ptr<QMenu> menu(build_customise_menu(target));
    QMenu* players = player_menu(menu.get());
    // "Automatic" comes first and the one running player second, so the player is at index 1.
    QCOMPARE(players->actions().size(), 2);
    QAction* entry = players->actions().at(1);
    // Menu text writes a literal ampersand as two. Folding the pairs gives what the user sees:
    // "Rock && Roll Radio" becomes "Rock & Roll Radio".
    const QString shown = QString(entry->text()).replace(QLatin1String("&&"), QLatin1String("&"));

    if (cut) {
        QVERIFY2(shown.endsWith(ELLIPSIS), qPrintable(shown));
        // Without its ellipsis the text must be an unchanged beginning of the name, so a cut in
        // the middle fails here.
        QVERIFY(name.startsWith(shown.chopped(1)));
        QVERIFY(shown.isValidUtf16());
        // The ellipsis counts towards the width too; the cut has to leave room for it.
        QVERIFY(QFontMetrics(players->font()).horizontalAdvance(shown) <= name_room(players));
        // Pointing at the entry shows the whole name.
        QCOMPARE(entry->toolTip(), name);
        // QMenu keeps the tooltips of its actions hidden by default, so setting the text alone
        // would show nothing.
        QVERIFY(players->toolTipsVisible());
    } else {
        QCOMPARE(shown, name);
    }
    // A lone "&" marks no mnemonic.
    QCOMPARE(entry->text().count(QLatin1String("&&")), shown.count(QLatin1Char('&')));

    // The interface is asked of the action itself. Its name must be the full one even when the
    // entry's text was cut.
    QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(entry);
    QCOMPARE(heard->text(QAccessible::Name), name);
    QCOMPARE(heard->role(), QAccessible::CheckBox);
}

// Each row puts the 500-character name in one place: a running player, the pinned player or the
// font list. The last column tells which submenu is then measured.
void PlayerMenuTest::submenu_width_bounded_data() {
    QTest::addColumn<QStringList>("running");
    QTest::addColumn<QString>("pinned");
    QTest::addColumn<QStringList>("families");
    QTest::addColumn<bool>("player_menu");

    const QString long_name(500, QLatin1Char('M'));
    const QStringList fallbacks{"Segoe UI", "Arial"};
    QTest::newRow("running player") << QStringList{long_name} << "" << fallbacks << true;
    QTest::newRow("pinned player not running") << QStringList{} << long_name << fallbacks << true;
    QTest::newRow("family from the fonts folder")
        << QStringList{} << "" << (QStringList{long_name} + fallbacks) << false;
}

void PlayerMenuTest::submenu_width_bounded() {
    QFETCH(QStringList, running);
    QFETCH(QString, pinned);
    QFETCH(QStringList, families);
    QFETCH(bool, player_menu);

    // The same submenu with short names only: a long one may add at most the room for a name.
    StandInTarget plain;
    plain.families = {"Segoe UI", "Arial"};
    const std::unique_ptr<QMenu> plain_menu(build_customise_menu(plain));
    // The fetched bool hides the function of the same name, so the leading :: is needed to call
    // the function.
    QMenu* reference =
        player_menu ? ::player_menu(plain_menu.get()) : family_menu(plain_menu.get());

    StandInTarget target;
    // The id is built from the list's size before the entry is added, so the first player gets
    // "player.0".
    for (const QString& name : running)
        target.running.push_back(
            {QStringLiteral("player.") + QString::number(target.running.size()), name});
    // An empty column means nothing is pinned, and the default record stays as it is.
    if (!pinned.isEmpty())
        target.record[PLAYER_KEY] = pinned.toStdString();
    target.families = families;
    const std::unique_ptr<QMenu> menu(build_customise_menu(target));
    QMenu* tested = player_menu ? ::player_menu(menu.get()) : family_menu(menu.get());

    const int width = tested->sizeHint().width();
    // If the short menu is 150 px wide and the room is 280 px, the tested menu may take up to 430
    // px. Check marks and margins are already part of the short menu's width.
    const int bound = reference->sizeHint().width() + name_room(tested);
    QVERIFY2(width <= bound,
             qPrintable(QStringLiteral("%1 px, bound %2 px").arg(width).arg(bound)));
}

void PlayerMenuTest::players_of_one_program_told_apart_data() {
    QTest::addColumn<QStringList>("names"); // each running player's name, in join order
    QTest::addColumn<QString>("pinned");
    QTest::addColumn<QStringList>("shown"); // after Automatic
    QTest::addColumn<QString>("checked");
    // An empty "checked" column stands for "Automatic"; the last comparison fills it in.
    QTest::newRow("different programs") << QStringList{"VLC media player", "Audacious"} << ""
                                        << QStringList{"VLC media player", "Audacious"} << "";
    // The test gives out the ids id0 and id1, so pinning "id1" must check the second of the two
    // equal names.
    QTest::newRow("two of one program")
        << QStringList{"VLC media player", "VLC media player"} << "id1"
        << QStringList{"VLC media player (1)", "VLC media player (2)"} << "VLC media player (2)";
    // The numbers count players of the same name, not places in the menu: the third player is
    // "(2)", and the one between them stays without a number.
    QTest::newRow("two of one among others")
        << QStringList{"VLC media player", "Audacious", "VLC media player"} << ""
        << QStringList{"VLC media player (1)", "Audacious", "VLC media player (2)"} << "Automatic";
    // A pinned player that is not running is listed by its id, so it does not clash with the
    // running one, which keeps its plain name.
    QTest::newRow("a pinned player not running, beside one of the same name")
        << QStringList{"VLC media player"} << "vlc.instance9"
        << QStringList{"VLC media player", "vlc.instance9"} << "vlc.instance9";
}

void PlayerMenuTest::players_of_one_program_told_apart() {
    QFETCH(QStringList, names);
    QFETCH(QString, pinned);
    QFETCH(QStringList, shown);
    QFETCH(QString, checked);
    StandInTarget target;
    for (qsizetype i = 0; i < names.size(); ++i)
        target.running.push_back({QStringLiteral("id%1").arg(i), names[i]});
    if (!pinned.isEmpty())
        target.record["player"] = pinned.toStdString();
    const std::unique_ptr<QMenu> menu(build_customise_menu(target));
    QStringList texts;
    QStringList marked;
    // All checked entries are collected, not just the first, so a menu with two marks or none
    // fails as well as one with the wrong mark.
    for (QAction* action : player_menu(menu.get())->actions()) {
        texts << action->text();
        if (action->isChecked())
            marked << action->text();
    }
    QCOMPARE(texts, QStringList{"Automatic"} + shown);
    QCOMPARE(marked, QStringList{checked.isEmpty() ? "Automatic" : checked});
}

QTEST_MAIN(PlayerMenuTest)
#include "player_menu_test.moc"
