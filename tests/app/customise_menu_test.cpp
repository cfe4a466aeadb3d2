/*
 * Works the strip's menu as a user or an assistive tool would, and checks that the settings in
 * memory, settings.json and the window agree afterwards. Most tests build a window on a folder of
 * their own, act inside a with_menu callback while the menu is open, and look at the file once it
 * has returned. Slider rows are widget actions without a text of their own to search by, so they
 * are found through the label inside them. Several tests make sure settings.json is absent before
 * a change, so that its mere presence later proves a write. Dialogs and the event loop are
 * answered from timers, since the test's own code cannot go on while they run.
 */
#include "category_log.h"
#include "marquee_label.h"
#include "media_widget.h"
#include "menu_driver.h"
#include "read_only_folder.h"
#include "renamed_font.h"
#include "shadow_label.h"
#include "slider_row.h"
#include "window_drag.h"
#include "window_fixture.h"

#include <nlohmann/json.hpp>

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidgetAction>
#include <QtTest>

#include <fstream>
#include <functional>
#include <memory>

using nowstrip::MediaWidget;
using namespace nowstrip::testing;
using Fixture = WindowFixture;

namespace {

// Looks only at the menu's own entries, not into submenus, and wants the label's text to match
// exactly. Plain entries and separators are passed over because they are not widget actions. The
// result is null when no row has the label.
QSlider* row_slider(QMenu* menu, const QString& label) {
    for (QAction* action : menu->actions()) {
        auto* row = qobject_cast<QWidgetAction*>(action);
        if (!row || !row->defaultWidget())
            continue;
        const auto* text = row->defaultWidget()->findChild<QLabel*>();
        if (text && text->text() == label)
            return row->defaultWidget()->findChild<QSlider*>();
    }
    return nullptr;
}

// Goes through row_slider and then looks for the action whose widget holds that slider, so both
// helpers agree on the row. An unknown label gives a null slider, which no widget is an ancestor
// of, and so a null action.
QWidgetAction* row_action(QMenu* menu, const QString& label) {
    QSlider* slider = row_slider(menu, label);
    for (QAction* action : menu->actions()) {
        auto* row = qobject_cast<QWidgetAction*>(action);
        if (row && row->defaultWidget() && row->defaultWidget()->isAncestorOf(slider))
            return row;
    }
    return nullptr;
}

// Parsing without exceptions turns a missing or broken file into a discarded value, for which
// is_object() is false.
nlohmann::json read_json(const QString& path) {
    std::ifstream in(path.toStdString());
    return nlohmann::json::parse(in, nullptr, false);
}

// A folder holding a fonts folder with copies of DejaVu Sans named after `families`.
bool with_fonts(const QTemporaryDir& dir, const QStringList& families) {
    // The source font comes from a system package. When it cannot be opened the result is false,
    // which the caller turns into a skip.
    QFile sans(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    if (!sans.open(QIODevice::ReadOnly) || !QDir(dir.path()).mkdir(QStringLiteral("fonts")))
        return false;
    const QByteArray font = sans.readAll();
    for (int i = 0; i < families.size(); ++i) {
        // Files are numbered, so a family name such as "Rock & Roll" stays out of the path and
        // lives only inside the font.
        QFile out(dir.filePath(QStringLiteral("fonts/%1.ttf").arg(i)));
        if (!out.open(QIODevice::WriteOnly) || out.write(with_family_name(font, families[i])) <= 0)
            return false;
    }
    return true;
}

// The disabled line at the top of the menu that says saving fails, if there is one.
QString save_failure_line(MediaWidget& window) {
    // Stays empty when no such entry exists. An enabled entry gets a prefix, so that comparing
    // with the expected text fails for it as well.
    QString line;
    with_menu(window, [&](QMenu* menu) {
        for (QAction* action : menu->actions())
            if (action->text().startsWith(QLatin1String("Settings cannot be saved")))
                line = action->isEnabled() ? QStringLiteral("(enabled) ") + action->text()
                                           : action->text();
    });
    return line;
}

} // namespace

// Each slot ending in _data fills the table for the slot named like it, which then runs once per
// row. No window is carried from one test to the next: each builds its own.
class CustomiseMenuTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void setting_rows_reopen_where_they_were_left_data();
    void setting_rows_reopen_where_they_were_left();
    void opening_the_menu_changes_nothing();
    void live_moves_store_without_writing_and_release_commits_data();
    void live_moves_store_without_writing_and_release_commits();
    void width_row_resizes_the_window_only();
    void adjustments_without_a_drag_are_saved_when_they_end_data();
    void adjustments_without_a_drag_are_saved_when_they_end();
    void slider_rows_are_one_named_item_each();
    void keyboard_highlights_a_slider_row_like_any_other();
    void choosing_a_family_commits();
    void fonts_folder_reaches_the_menu();
    void colour_choice_data();
    void colour_choice();
    void quit_ends_the_event_loop_with_zero();
    void tray_icon_entry_without_a_tray_data();
    void tray_icon_entry_without_a_tray();
    void failed_save_is_said_data();
    void failed_save_is_said();
};

// Positions are hundredths of the stored value: 50 to 200 for Global Scale is 0.5 to 2.0 in the
// settings. Width is not in the table because it is kept in whole pixels and has no such
// conversion.
void CustomiseMenuTest::setting_rows_reopen_where_they_were_left_data() {
    QTest::addColumn<QString>("submenu");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("lowest");
    QTest::addColumn<int>("highest");
    QTest::newRow("Global Scale") << "Layout"
                                  << "Global Scale"
                                  << "scale" << 50 << 200;
    QTest::newRow("Artist Size") << "Typography"
                                 << "Artist Size"
                                 << "artist_scale" << 50 << 300;
    QTest::newRow("Title Size") << "Typography"
                                << "Title Size"
                                << "title_scale" << 50 << 300;
    QTest::newRow("Opacity") << "Appearance"
                             << "Opacity"
                             << "opacity" << 20 << 100;
}

// Every position is left in one menu and read back in the next. position / 100 times 100 falls
// just short of a whole number for a few positions, which truncation then opens one lower.
void CustomiseMenuTest::setting_rows_reopen_where_they_were_left() {
    QFETCH(QString, submenu);
    QFETCH(QString, label);
    QFETCH(QString, key);
    QFETCH(int, lowest);
    QFETCH(int, highest);
    // The positions that come back one lower. For 29, 29 / 100.0 * 100 gives 28.999999999999996,
    // which truncates to 28. The list covers the widest range in the table, and each row compares
    // only with the part inside its own.
    const QList<int> one_lower{29,  57,  58,  113, 114, 115, 116, 201, 203,
                               205, 207, 226, 228, 230, 232, 251, 253, 255};

    Fixture fixture;
    MediaWidget& window = *fixture.window;
    QList<int> reopened_lower;
    int previous = -1;
    // Each pass first reads what the pass before left, then sets its own position. The extra pass
    // at highest + 1 sets nothing and only reads the last one back, so 50 to 200 takes 152
    // openings of the menu.
    for (int position = lowest; position <= highest + 1; ++position) {
        QVERIFY(with_menu(window, [&](QMenu* menu) {
            QSlider* slider = row_slider(::submenu(menu, submenu), label);
            // This leaves only the callback. A row that was not found still fails the test below,
            // because the setting then keeps its old value.
            if (!slider)
                return;
            if (previous >= 0 && slider->value() != previous)
                reopened_lower << previous;
            // One step higher is flagged too, as only previous - 1 is let through. The negative
            // number matches nothing in one_lower, so the final comparison fails and shows which
            // position it was.
            if (previous >= 0 && slider->value() != previous && slider->value() != previous - 1)
                reopened_lower << -previous; // flags a position that moved by more than one
            if (position <= highest)
                slider->setValue(position);
        }));
        if (position <= highest)
            QCOMPARE(window.settings()[key.toStdString()].get<double>(), position / 100.0);
        previous = position;
    }
    // one_lower is in rising order and the positions were tried in rising order, so the two lists
    // can be compared as they are.
    QList<int> expected;
    for (int p : one_lower) {
        if (p >= lowest && p <= highest)
            expected << p;
    }
    QCOMPARE(reopened_lower, expected);
    // A bare setValue stores the value but leads to no write, not even when the menu closes. The
    // means a user has, which do get saved, are tried in a later test.
    QVERIFY(!QFile::exists(fixture.file()));
}

void CustomiseMenuTest::opening_the_menu_changes_nothing() {
    // Out-of-range values are shown clamped, and must not be written back clamped.
    const QByteArray text =
        R"({"width": 1300, "scale": 2.5, "artist_scale": 0.1, "opacity": 0.05})";
    // Each value lies outside its slider's range: scale 2.5 shows as 200, artist_scale 0.1 as 50
    // and opacity 0.05 as 20. title_scale is left out and shows its default, 100.
    Fixture fixture(text);
    MediaWidget& window = *fixture.window;
    // Taken before the menu opens, because setting up a slider with a clamped value could itself
    // pass for a change and reach the settings or the window.
    const auto before = window.settings();
    const QRect geometry = window.geometry();
    const int line_height = part<QFrame>(window, "line")->height();
    QVERIFY(with_menu(window, [&](QMenu* menu) {
        // The window is held to the 800-pixel screen; the file keeps 1300.
        QCOMPARE(row_slider(submenu(menu, "Layout"), "Width")->value(), 800);
        QCOMPARE(row_slider(submenu(menu, "Layout"), "Global Scale")->value(), 200);
        QCOMPARE(row_slider(submenu(menu, "Typography"), "Artist Size")->value(), 50);
        QCOMPARE(row_slider(submenu(menu, "Typography"), "Title Size")->value(), 100);
        QCOMPARE(row_slider(submenu(menu, "Appearance"), "Opacity")->value(), 20);
    }));
    QCOMPARE(window.settings(), before);
    QCOMPARE(window.geometry(), geometry);
    QCOMPARE(part<QFrame>(window, "line")->height(), line_height);
    // Compared as text, so even a rewrite with the same values in another layout would be noticed.
    QCOMPARE(fixture.file_text(), text);

    // The same without a settings file: the rows show the defaults, and opening the menu does not
    // create the file.
    Fixture defaults;
    QVERIFY(with_menu(*defaults.window, [&](QMenu* menu) {
        QCOMPARE(row_slider(submenu(menu, "Layout"), "Width")->value(), 750);
        QCOMPARE(row_slider(submenu(menu, "Layout"), "Global Scale")->value(), 100);
        QCOMPARE(row_slider(submenu(menu, "Appearance"), "Opacity")->value(), 100);
    }));
    QVERIFY(!QFile::exists(defaults.file()));
}

// Each row has two positions: both must show at once, but only the last may end up in the file.
// For Artist Size the last is the lower one, so keeping the highest value seen would fail.
void CustomiseMenuTest::live_moves_store_without_writing_and_release_commits_data() {
    QTest::addColumn<QString>("submenu");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QList<int>>("positions");
    QTest::newRow("Global Scale") << "Layout"
                                  << "Global Scale"
                                  << "scale" << QList<int>{120, 137};
    QTest::newRow("Artist Size") << "Typography"
                                 << "Artist Size"
                                 << "artist_scale" << QList<int>{300, 215};
    QTest::newRow("Title Size") << "Typography"
                                << "Title Size"
                                << "title_scale" << QList<int>{50, 75};
    QTest::newRow("Opacity") << "Appearance"
                             << "Opacity"
                             << "opacity" << QList<int>{20, 65};
}

void CustomiseMenuTest::live_moves_store_without_writing_and_release_commits() {
    QFETCH(QString, submenu);
    QFETCH(QString, label);
    QFETCH(QString, key);
    QFETCH(QList<int>, positions);

    // Only x and y are in the file, which lets the end of the test tell stored values from
    // filled-in defaults.
    const QByteArray text = R"({"x": 10, "y": 20})";
    Fixture fixture(text);
    MediaWidget& window = *fixture.window;
    window.move(33, 44);
    // Whether the screen follows the value just stored in the row's setting.
    const auto shown = [&](double value) {
        const double scale = window.settings()["scale"].get<double>();
        // Heights are cut to whole pixels, not rounded: at 1.37 the line is 70 * 1.37 = 95.9, so
        // 95 pixels high.
        if (key == "scale")
            return part<QFrame>(window, "line")->height() == int(70 * value);
        if (key == "opacity") // window opacity is kept in 1/255 steps
            return qAbs(window.windowOpacity() - value) <= 1.0 / 255;
        // Text size is the row's base times the global scale times its own, cut to whole pixels.
        // With the global scale at 1.0, Artist Size 215 gives 24 * 2.15 = 51.6, so 51, and Title
        // Size 75 gives 36 * 0.75 = 27.
        const QWidget* text_row = row(window, key == "artist_scale" ? "artist" : "title");
        const int base = key == "artist_scale" ? 24 : 36;
        return text_row->font().pixelSize() == int(base * scale * value);
    };

    QVERIFY(with_menu(window, [&](QMenu* menu) {
        QSlider* slider = row_slider(::submenu(menu, submenu), label);
        // Stands for pressing the handle. Until setSliderDown(false) the slider counts as being
        // dragged, and that later call emits the release which commits the value.
        slider->setSliderDown(true);
        for (int position : positions) {
            slider->setValue(position);
            QCOMPARE(window.settings()[key.toStdString()].get<double>(), position / 100.0);
            QVERIFY(shown(position / 100.0));
            // Checked after every move, so a write in the middle of the drag cannot hide behind
            // the one at its end.
            QCOMPARE(fixture.file_text(), text);
        }
        slider->setSliderDown(false);
    }));
    const auto saved = read_json(fixture.file());
    QVERIFY(saved.is_object());
    QCOMPARE(saved[key.toStdString()].get<double>(), positions.last() / 100.0);
    // Where the user put it, not where the window was moved since.
    QCOMPARE(saved["x"], 10);
    QCOMPARE(saved["y"], 20);
    // The file had no width before: a commit writes the settings as a whole, defaults included.
    QCOMPARE(saved["width"], 750);
}

// Unlike the other sliders, Width leaves the settings alone while it is dragged. The window
// follows each move, and only the release puts the last width, 900, into the settings and the
// file.
void CustomiseMenuTest::width_row_resizes_the_window_only() {
    Fixture fixture;
    MediaWidget& window = *fixture.window;
    const auto before = window.settings();
    QVERIFY(with_menu(window, [&](QMenu* menu) {
        QSlider* slider = row_slider(submenu(menu, "Layout"), "Width");
        slider->setSliderDown(true);
        slider->setValue(980);
        QCOMPARE(window.size(), QSize(980, 180));
        slider->setValue(900);
        QCOMPARE(window.size(), QSize(900, 180));
        QCOMPARE(window.settings(), before);
        QVERIFY(!QFile::exists(fixture.file()));
        slider->setSliderDown(false);
    }));
    QCOMPARE(window.settings()["width"], 900);
    QCOMPARE(read_json(fixture.file())["width"], 900);
    QCOMPARE(read_json(fixture.file())["scale"], 1.0);

    // Below the drag floor, as far as the layout lets the window go.
    QVERIFY(with_menu(
        window, [&](QMenu* menu) { row_slider(submenu(menu, "Layout"), "Width")->setValue(400); }));
    // The layout's own minimum wins when it is larger: with a minimum of 430, asking for 400 would
    // give 430.
    QCOMPARE(window.width(), std::max(400, window.minimumSizeHint().width()));
    QVERIFY(window.width() < nowstrip::WindowDrag::MIN_WIDTH);
}

void CustomiseMenuTest::adjustments_without_a_drag_are_saved_when_they_end_data() {
    QTest::addColumn<QString>("submenu");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("means");
    // One row of each kind: Opacity stores its value on every move, Width only when the change is
    // committed. With five means each, that makes ten runs.
    const QList<QPair<QString, QString>> rows{{"Appearance", "Opacity"}, {"Layout", "Width"}};
    for (const auto& [menu, label] : rows) {
        for (const char* means : {"Right key", "Page Down key", "wheel", "track click", "tool"})
            QTest::addRow("%s, %s", qPrintable(label), means) << menu << label << means;
    }
}

// Every change the user sees is saved: a key, a wheel step, a click beside the handle or an
// assistive tool have no release, so the change is saved after a quiet spell, or at once when
// the menu closes.
void CustomiseMenuTest::adjustments_without_a_drag_are_saved_when_they_end() {
    QFETCH(QString, submenu);
    QFETCH(QString, label);
    QFETCH(QString, means);

    // Both values lie inside their slider's range, leaving room to move either way, since some of
    // the means raise the value and others lower it.
    Fixture fixture(R"({"opacity": 0.6, "width": 800})");
    MediaWidget& window = *fixture.window;
    // The window has already read its settings. With the file gone, its coming back can only mean
    // a save.
    QFile::remove(fixture.file());
    const bool width = label == "Width";
    // Width is read from the window because its setting lags behind until the commit. Opacity is
    // rounded, as 0.57 * 100 falls just short of 57 and would otherwise be cut to 56.
    const auto shown = [&] {
        return width ? window.width() : qRound(window.settings()["opacity"].get<double>() * 100);
    };
    const auto saved = [&] {
        const auto file = read_json(fixture.file());
        return width ? file["width"].get<int>() : qRound(file["opacity"].get<double>() * 100);
    };
    // Highlights the row as a user would reach it, makes one change by the chosen means, and
    // returns the slider's value before and after. The caller can then tell a change that had no
    // effect from one that was not saved.
    const auto adjust = [&](QMenu* top) {
        QMenu* rows = ::submenu(top, submenu);
        top->setActiveAction(rows->menuAction());
        QWidgetAction* row = row_action(rows, label);
        QSlider* slider = row_slider(rows, label);
        rows->setActiveAction(row);
        const int before = slider->value();
        if (means == "Right key") {
            // Keys are sent to the submenu, not the slider: the menu has the keyboard while it is
            // open and must hand them on to its highlighted row.
            QTest::keyClick(rows, Qt::Key_Right);
        } else if (means == "Page Down key") {
            QTest::keyClick(rows, Qt::Key_PageDown);
        } else if (means == "wheel") {
            const QPointF at = slider->rect().center();
            // An angle of 120 is one notch of an ordinary wheel. The event carries no button and
            // no scroll phase, so nothing in it marks an end the row could save on.
            QWheelEvent wheel(at, slider->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(slider, &wheel);
        } else if (means == "track click") {
            // Two pixels from the right end, so that the click lands on the track beside the
            // handle and not on the handle itself.
            QTest::mouseClick(slider, Qt::LeftButton, {},
                              QPoint(slider->width() - 2, slider->height() / 2));
        } else {
            // Goes through the value interface of the row's action, the way an assistive tool
            // does. From 60 it asks for 53.
            QAccessible::queryAccessibleInterface(row)->valueInterface()->setCurrentValue(before -
                                                                                          7);
        }
        return std::pair(before, slider->value());
    };

    // First the quiet spell: the menu stays open, the file must still be missing right after the
    // change, and it must appear without anything else being done.
    QVERIFY(with_menu(window, [&](QMenu* top) {
        const auto [before, after] = adjust(top);
        QVERIFY(after != before);
        QCOMPARE(shown(), after);
        QVERIFY(!QFile::exists(fixture.file()));
        // The wait keeps the event loop running, without which no timer could fire. Its limit is a
        // multiple of the settling time, so a slow machine does not fail the test.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(fixture.file()), 5 * nowstrip::SliderRow::SETTLE_MS);
        QCOMPARE(saved(), after);
    }));

    int last = 0;
    QFile::remove(fixture.file());
    // Now the menu closes straight after the change. The file is read as soon as with_menu
    // returns, with no waiting, so a save left to the timer would come too late.
    QVERIFY(with_menu(window, [&](QMenu* top) { last = adjust(top).second; }));
    QCOMPARE(shown(), last);
    QCOMPARE(saved(), last);
}

// Each slider row is one item for assistive tools: named by its label, with the slider's value
// and range, holding the slider; the slider is named the same and knows its row.
void CustomiseMenuTest::slider_rows_are_one_named_item_each() {
    Fixture fixture;
    MediaWidget& window = *fixture.window;
    const QList<QPair<QString, QString>> rows{{"Layout", "Width"},
                                              {"Layout", "Global Scale"},
                                              {"Typography", "Artist Size"},
                                              {"Typography", "Title Size"},
                                              {"Appearance", "Opacity"}};
    QVERIFY(with_menu(window, [&](QMenu* top) {
        // Both links are checked for each row, from the menu down to the slider and back up, since
        // a tool that can go down but not back loses its place.
        for (const auto& [menu_title, label] : rows) {
            QMenu* rows_menu = submenu(top, menu_title);
            QWidgetAction* action = row_action(rows_menu, label);
            QSlider* slider = row_slider(rows_menu, label);
            QAccessibleInterface* row = QAccessible::queryAccessibleInterface(action);
            QAccessibleInterface* menu_iface = QAccessible::queryAccessibleInterface(rows_menu);
            QVERIFY2(row, qPrintable(label));
            QCOMPARE(row->role(), QAccessible::MenuItem);
            QCOMPARE(row->text(QAccessible::Name), label);
            QCOMPARE(row->parent(), menu_iface);
            // The row's place among the menu's accessible children must be its place in actions(),
            // or a tool would announce the wrong position.
            QCOMPARE(menu_iface->indexOfChild(row), rows_menu->actions().indexOf(action));
            QAccessibleValueInterface* value = row->valueInterface();
            QVERIFY(value);
            QCOMPARE(value->currentValue().toInt(), slider->value());
            QCOMPARE(value->minimumValue().toInt(), slider->minimum());
            QCOMPARE(value->maximumValue().toInt(), slider->maximum());
            QCOMPARE(row->childCount(), 1);
            QAccessibleInterface* inner = row->child(0);
            QCOMPARE(inner->object(), slider);
            QCOMPARE(inner->role(), QAccessible::Slider);
            QCOMPARE(inner->text(QAccessible::Name), label);
            QCOMPARE(inner->parent(), row);
            QCOMPARE(row->indexOfChild(inner), 0);

            // Highlighted, the row and its slider are what has focus.
            QVERIFY(!row->state().focused && !inner->state().focused);
            top->setActiveAction(rows_menu->menuAction());
            rows_menu->setActiveAction(action);
            QVERIFY(row->state().focused && inner->state().focused);
        }
    }));
}

// Up and Down move the highlight through a submenu; a slider row under it must look highlighted,
// or Left and Right move a slider the user cannot see is selected.
void CustomiseMenuTest::keyboard_highlights_a_slider_row_like_any_other() {
    Fixture fixture;
    QVERIFY(with_menu(*fixture.window, [&](QMenu* top) {
        // Down to Appearance, Right into it: the keyboard lands on its first row, Opacity.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(top, Qt::Key_Down);
        QTest::keyClick(top, Qt::Key_Right);
        // The topmost open popup is the submenu, if the Right key opened it. If it did not, this
        // is still the top menu, which the next check rules out.
        auto* rows = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(rows && rows != top);
        QWidgetAction* row = row_action(rows, "Opacity");
        QCOMPARE(rows->activeAction(), row);
        QAction* color = entry(rows, "Change Color...");
        // The left margin of a row, where no label or slider is drawn, as it is on the screen.
        const auto margin = [&](QAction* action) {
            QTest::qWait(50);
            const QRect rect = rows->actionGeometry(action);
            return rows->screen()
                ->grabWindow(rows->winId())
                .toImage()
                .pixelColor(rect.left() + 3, rect.center().y());
        };

        // One slider row and one ordinary entry are each sampled highlighted and not. The first
        // pair must be taken before the Down key, which swaps the two.
        const QColor row_on = margin(row);
        const QColor color_off = margin(color);
        QTest::keyClick(rows, Qt::Key_Down);
        QCOMPARE(rows->activeAction(), color);
        const QColor row_off = margin(row);
        const QColor color_on = margin(color);

        QCOMPARE(row_off, color_off);
        QCOMPARE(row_on, color_on);
        // Without this, a menu that never paints a highlight would pass the two comparisons above.
        QVERIFY(row_on != row_off);

        // Back up onto the row, then the pointer leaves the menu: nothing is highlighted.
        QTest::keyClick(rows, Qt::Key_Up);
        QCOMPARE(margin(row), row_on);
        // Having no active action is the state the menu is in once the pointer has left it.
        rows->setActiveAction(nullptr);
        QCOMPARE(margin(row), row_off);
    }));
}

void CustomiseMenuTest::choosing_a_family_commits() {
    QTemporaryDir dir;
    // One plain family name, and one with an ampersand, which menus treat as a mark for a shortcut
    // letter.
    if (!with_fonts(dir, {"DejaVu Sans", "Rock & Roll"}))
        QSKIP("fonts-dejavu-core is not installed (scripts/setup.sh --tests)");
    MediaWidget window(dir.path());
    window.show();
    // Shows that the renamed copy was loaded from the folder, before the menu is asked for it.
    QVERIFY(window.font_families().contains("Rock & Roll"));
    const QString file = dir.filePath(QStringLiteral("settings.json"));
    QVERIFY(with_menu(window, [&](QMenu* menu) {
        entry(submenu(submenu(menu, "Typography"), "Font Family"), "DejaVu Sans")->trigger();
    }));
    QCOMPARE(window.settings()["font"], "DejaVu Sans");
    QCOMPARE(read_json(file)["font"], "DejaVu Sans");
    // The family has to arrive in the label's own font and in the window's style sheet, where it
    // stands in quotes because of the space in it.
    QCOMPARE(part<QLabel>(window, "status")->font().family(), QStringLiteral("DejaVu Sans"));
    QVERIFY(window.styleSheet().contains(QStringLiteral("'DejaVu Sans'")));

    // The checked family again: written again all the same.
    QFile::remove(file);
    QVERIFY(with_menu(window, [&](QMenu* menu) {
        QAction* same = entry(submenu(submenu(menu, "Typography"), "Font Family"), "DejaVu Sans");
        QVERIFY(same->isChecked());
        same->trigger();
    }));
    QCOMPARE(read_json(file)["font"], "DejaVu Sans");

    // An ampersand is shown doubled (no mnemonic) and stored as it is.
    QVERIFY(with_menu(window, [&](QMenu* menu) {
        entry(submenu(submenu(menu, "Typography"), "Font Family"), "Rock && Roll")->trigger();
    }));
    QCOMPARE(read_json(file)["font"], "Rock & Roll");
}

void CustomiseMenuTest::fonts_folder_reaches_the_menu() {
    const QString otf = QStringLiteral("/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf");
    if (!QFile::exists(otf))
        QSKIP("fonts-cantarell is not installed (scripts/setup.sh --tests)");
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("fonts")));
    QVERIFY(QFile::copy(otf, dir.filePath(QStringLiteral("fonts/cantarell.otf"))));
    // The settings and the font are both in place before the window is built, since the checks on
    // its fonts come straight after construction.
    QFile settings(dir.filePath(QStringLiteral("settings.json")));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write(R"({"font": "Cantarell"})");
    settings.close();

    MediaWidget window(dir.path());
    // The folder's family comes first, followed by the two names that are offered besides it.
    QCOMPARE(window.font_families(), (QStringList{"Cantarell", "Segoe UI", "Arial"}));
    // QFontInfo tells which font is really used. QFont::family() would repeat the name asked for
    // even if another font had taken its place.
    QCOMPARE(QFontInfo(part<QLabel>(window, "status")->font()).family(),
             QStringLiteral("Cantarell"));
    window.show();
    QVERIFY(with_menu(window, [&](QMenu* menu) {
        QAction* cantarell =
            entry(submenu(submenu(menu, "Typography"), "Font Family"), "Cantarell");
        QVERIFY(cantarell && cantarell->isChecked());
    }));
}

// Each row gives the stored text, the colour the dialog must open at, the answer and the text
// expected in the settings.
void CustomiseMenuTest::colour_choice_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QColor>("opens_at");
    QTest::addColumn<QColor>("answer");   // invalid: cancel
    QTest::addColumn<QString>("written"); // empty: nothing written

    // 18, 52 and 86 are 0x12, 0x34 and 0x56, hence "#123456".
    QTest::newRow("a new colour") << "#ffffff" << QColor(255, 255, 255) << QColor(18, 52, 86)
                                  << "#123456";
    QTest::newRow("upper-case form comes back small")
        << "#ABCDEF" << QColor(0xab, 0xcd, 0xef) << QColor(0xab, 0xcd, 0xef) << "#abcdef";
    // Each digit of the short form is doubled, so A, b and C become aa, bb and cc.
    QTest::newRow("three-digit form comes back as six")
        << "#AbC" << QColor(0xaa, 0xbb, 0xcc) << QColor(0xaa, 0xbb, 0xcc) << "#aabbcc";
    QTest::newRow("cancelled") << "#ABCDEF" << QColor(0xab, 0xcd, 0xef) << QColor() << "";
}

void CustomiseMenuTest::colour_choice() {
    QFETCH(QString, stored);
    QFETCH(QColor, opens_at);
    QFETCH(QColor, answer);
    QFETCH(QString, written);

    Fixture fixture;
    MediaWidget& window = *fixture.window;
    // With false the colour is stored but not written to the file, which the cancelled row relies
    // on when it expects no file at the end.
    window.upd_set("color", stored.toStdString(), false);
    const auto before = window.settings();

    QColorDialog* seen = nullptr;
    QColor initial;
    // Looks every 10 ms for a colour dialog as the active modal window and does nothing until
    // there is one. The answer is given from inside the event loop, so it also works while the
    // dialog holds up the code that opened it.
    QTimer answerer;
    answerer.setInterval(10);
    connect(&answerer, &QTimer::timeout, this, [&] {
        auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Stopped before answering, so that a later tick cannot answer a second time.
        answerer.stop();
        seen = dialog;
        initial = dialog->currentColor();
        QCOMPARE(dialog->parentWidget(), &window);
        if (answer.isValid()) {
            dialog->setCurrentColor(answer);
            dialog->accept();
        } else {
            dialog->reject();
        }
    });
    answerer.start();
    QVERIFY(with_menu(window, [&](QMenu* menu) {
        QAction* change = entry(submenu(menu, "Appearance"), "Change Color...");
        // The menu goes first: an open popup takes the mouse and keyboard, which the dialog needs
        // for itself.
        menu->close();
        change->trigger();
    }));
    // Without this, a dialog that never opened would look just like a cancelled one.
    QVERIFY(seen);
    QCOMPARE(initial, opens_at);
    if (written.isEmpty()) {
        QCOMPARE(window.settings(), before);
        QVERIFY(!QFile::exists(fixture.file()));
    } else {
        QCOMPARE(window.settings()["color"], written.toStdString());
        QCOMPARE(read_json(fixture.file())["color"], written.toStdString());
        // The new colour must also reach the artist text on screen, not only the settings.
        QCOMPARE(row(window, "artist")->color(), written);
    }
}

void CustomiseMenuTest::quit_ends_the_event_loop_with_zero() {
    Fixture fixture;
    MediaWidget& window = *fixture.window;
    bool opened = false;
    // Runs once exec() has started, because the Quit entry can only end a loop that is running.
    QTimer::singleShot(0, &window, [&] {
        opened = with_menu(window, [](QMenu* menu) { entry(menu, "Quit")->trigger(); });
    });
    // A stray code would show if the loop ended any other way.
    QTimer::singleShot(10000, [] { QCoreApplication::exit(3); });
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(opened);
    QVERIFY(!QFile::exists(fixture.file()));
}

// The text column is how the entry is found, so a wrong wording fails as a missing entry.
void CustomiseMenuTest::tray_icon_entry_without_a_tray_data() {
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("enabled");
    // Nothing is looked for until the icon is wanted: the entry can be tried.
    QTest::newRow("default") << QByteArray() << "Tray Icon" << false << true;
    QTest::newRow("off") << QByteArray(R"({"tray_icon": false})") << "Tray Icon" << false << true;
    // Wanted where there is none: no dead icon, and the entry says so and can still be turned off.
    QTest::newRow("on") << QByteArray(R"({"tray_icon": true})")
                        << "Tray Icon (no tray on this desktop)" << true << true;
}

// The offscreen platform has no tray, as a desktop without a panel has none.
void CustomiseMenuTest::tray_icon_entry_without_a_tray() {
    QFETCH(QByteArray, settings);
    QFETCH(QString, text);
    QFETCH(bool, checked);
    QFETCH(bool, enabled);
    Fixture fixture(settings);
    MediaWidget& window = *fixture.window;
    QAction* tray = nullptr;
    QVERIFY(with_menu(window, [&](QMenu* menu) {
        tray = entry(submenu(menu, "Appearance"), text);
        QVERIFY(tray);
        QCOMPARE(tray->isCheckable(), true);
        QCOMPARE(tray->isChecked(), checked);
        QCOMPARE(tray->isEnabled(), enabled);
        tray->trigger();
    }));
    // Triggering flips the entry and saves at once: "default" and "off" now have true in the file,
    // "on" has false.
    QCOMPARE(read_json(fixture.file())["tray_icon"], !checked);

    // Now that it was looked for, the entry says there is no tray; off, it cannot be turned on.
    QVERIFY(with_menu(window, [&](QMenu* menu) {
        tray = entry(submenu(menu, "Appearance"), "Tray Icon (no tray on this desktop)");
        QVERIFY(tray);
        QCOMPARE(tray->isChecked(), !checked);
        // The entry can be used only while it is checked. From "default" it is now on and can be
        // turned off again; from "on" it has just been turned off and stays disabled.
        QCOMPARE(tray->isEnabled(), !checked);
    }));
}

// Two ways for a save to fail, each with its own reason in the message.
void CustomiseMenuTest::failed_save_is_said_data() {
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QString>("reason");
    QTest::newRow("read-only settings.json") << false << "settings.json is read-only";
    QTest::newRow("folder named settings.json") << true << "settings.json is a folder";
}

void CustomiseMenuTest::failed_save_is_said() {
    QFETCH(bool, folder);
    QFETCH(QString, reason);
    // The folder case starts without a file, since the folder needs the name settings.json for
    // itself. The read-only case needs a file that is already there.
    Fixture fixture(folder ? QByteArray() : QByteArray(R"({"x": 300})"));
    MediaWidget& window = *fixture.window;
    std::unique_ptr<ReadOnlyFolder> read_only;
    if (folder) {
        QVERIFY(QDir(fixture.dir.path()).mkdir(QStringLiteral("settings.json")));
    } else {
        ReadOnlyFolder::enter_private_mounts();
        read_only = std::make_unique<ReadOnlyFolder>(fixture.file());
        // Where the read-only state cannot be set up, the test is skipped with the reason instead
        // of failing.
        if (!read_only->ok())
            QSKIP(qPrintable(read_only->why_not()));
    }
    // The obstacle is already there but nothing has been saved yet: the line appears only after a
    // save has failed, not because one would.
    QCOMPARE(save_failure_line(window), QString());

    // Listens from before the first failure, so that the count below covers every warning.
    CategoryLog log("nowstrip.settings");
    const auto toggle_on_top = [&window] {
        return with_menu(window, [](QMenu* menu) {
            entry(submenu(menu, "Appearance"), "Always on Top")->trigger();
        });
    };
    // Said once on stderr, however many changes fail the same way.
    QVERIFY(toggle_on_top());
    QVERIFY(toggle_on_top());
    QCOMPARE(log.warnings.size(), 1);
    QVERIFY2(log.warnings.first().contains(QLatin1String("cannot be saved")) &&
                 log.warnings.first().contains(reason),
             qPrintable(log.warnings.first()));
    // And in the menu, disabled, for as long as it lasts.
    QCOMPARE(save_failure_line(window), QStringLiteral("Settings cannot be saved: ") + reason);
    // Asked twice, because opening and closing the menu must not clear the line.
    QCOMPARE(save_failure_line(window), QStringLiteral("Settings cannot be saved: ") + reason);

    // Once a save works again the line goes, and the change is in the file.
    read_only.reset();
    if (folder)
        QVERIFY(QDir(fixture.dir.path()).rmdir(QStringLiteral("settings.json")));
    QVERIFY(toggle_on_top());
    QCOMPARE(save_failure_line(window), QString());
    // The setting went on changing in memory while saves failed: from false, two toggles led to
    // true and back to false, and the third makes it true. Losing one of them would leave false
    // here.
    QCOMPARE(read_json(fixture.file())["always_on_top"], true);
    // Recovering adds no warning of its own.
    QCOMPARE(log.warnings.size(), 1);
}

QTEST_MAIN(CustomiseMenuTest)
#include "customise_menu_test.moc"
