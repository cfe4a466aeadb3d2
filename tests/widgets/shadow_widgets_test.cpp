/*
 * Checks the drop shadow, text, parent, cursor and click handling of the two shadow widgets, and
 * when a button shows its keyboard focus mark. The first two tests look at widgets on their own,
 * while the focus test puts two buttons in an active window and replays a list of focus changes
 * between them. It then compares the button's own answer with the pixels it paints, so a state
 * that is set but not drawn, or drawn but not set, fails.
 */
#include "shadow_button.h"
#include "shadow_label.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QImage>
#include <QTest>

using nowstrip::ShadowButton;
using nowstrip::ShadowLabel;

class ShadowWidgetsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void effects_data();
    void effects();
    void button_points_and_clicks();
    void focus_mark_only_from_the_keyboard_data();
    void focus_mark_only_from_the_keyboard();
};

namespace {

// Whether a pixel of the text colour lies in the button's bottom padding, where only the mark is.
bool marked_on_screen(ShadowButton& button) {
    const QImage image = button.grab().toImage();
    // One row is enough to scan: the one MARK_HEIGHT above the bottom edge, below the text.
    const int y = image.height() - ShadowButton::MARK_HEIGHT;
    for (int x = 0; x < image.width(); ++x) {
        const QColor pixel = image.pixelColor(x, y);
        // Matches only a strong red, so this works just for buttons whose style sheet makes the
        // text #ff0000, as the focus test does; the limits leave room for blending at edges.
        if (pixel.red() > 200 && pixel.green() < 60 && pixel.blue() < 60)
            return true;
    }
    return false;
}

} // namespace

void ShadowWidgetsTest::effects_data() {
    QTest::addColumn<bool>("button");
    QTest::addColumn<qreal>("blur");
    QTest::newRow("caption label") << false << qreal(15);
    QTest::newRow("button") << true << qreal(10);
}

void ShadowWidgetsTest::effects() {
    QFETCH(bool, button);
    QFETCH(qreal, blur);

    QWidget parent;
    // The parent on the stack owns the widget and deletes it when the test function returns.
    QWidget* widget = button
                          ? static_cast<QWidget*>(new ShadowButton(QStringLiteral("NEXT"), &parent))
                          : new ShadowLabel(QStringLiteral("NOW\nPLAYING"), &parent);
    QCOMPARE(widget->parentWidget(), &parent);
    if (button)
        QCOMPARE(static_cast<ShadowButton*>(widget)->text(), QStringLiteral("NEXT"));
    else
        QCOMPARE(static_cast<ShadowLabel*>(widget)->text(), QStringLiteral("NOW\nPLAYING"));

    auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(widget->graphicsEffect());
    // The cast gives null for a missing effect or one of another class; QVERIFY then returns
    // before the pointer is used.
    QVERIFY(shadow);
    QCOMPARE(shadow->blurRadius(), blur);
    QCOMPARE(shadow->color(), QColor(0, 0, 0, 180));
    QCOMPARE(shadow->offset(), QPointF(0, 0));
    // Being a child of the widget, the effect is deleted along with it.
    QCOMPARE(shadow->parent(), widget);
}

void ShadowWidgetsTest::button_points_and_clicks() {
    ShadowButton button(QStringLiteral("PLAY"));
    QCOMPARE(button.cursor().shape(), Qt::PointingHandCursor);
    button.resize(80, 30);
    button.show();
    int clicks = 0;
    connect(&button, &QPushButton::clicked, [&clicks] { ++clicks; });
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(clicks, 1);

    ShadowLabel empty;
    QVERIFY(empty.text().isEmpty());
    QVERIFY(empty.parentWidget() == nullptr);
}

void ShadowWidgetsTest::focus_mark_only_from_the_keyboard_data() {
    // Focus given to the second button, in turn (the first has it from the window's activation);
    // -1: the mouse puts it on the first; -2: a menu opens and closes; -3: the Tab key.
    QTest::addColumn<QList<int>>("reasons");
    QTest::addColumn<bool>("marked");
    QTest::newRow("Tab") << QList<int>{Qt::TabFocusReason} << true;
    QTest::newRow("Shift+Tab") << QList<int>{Qt::BacktabFocusReason} << true;
    QTest::newRow("shortcut") << QList<int>{Qt::ShortcutFocusReason} << true;
    QTest::newRow("mouse") << QList<int>{Qt::MouseFocusReason} << false;
    QTest::newRow("window activated") << QList<int>{Qt::ActiveWindowFocusReason} << false;
    QTest::newRow("a real Tab key") << QList<int>{-3} << true;
    // The popup's return has the same reason in this row and the next, so the expected mark
    // depends on how focus first arrived.
    QTest::newRow("Tab, then a menu comes and goes") << QList<int>{-3, -2} << true;
    QTest::newRow("mouse, then a menu comes and goes")
        << QList<int>{Qt::MouseFocusReason, -2} << false;
    // The earlier Tab must not be remembered: once the mouse has moved focus to the first button,
    // coming back by activation leaves the second unmarked.
    QTest::newRow("Tab, then the mouse elsewhere, back by activation")
        << QList<int>{-3, -1, Qt::ActiveWindowFocusReason} << false;
    QTest::newRow("mouse on the other, then Tab") << QList<int>{-1, -3} << true;
}

// The keyboard's place shows on the button; the mouse-only look is unchanged.
void ShadowWidgetsTest::focus_mark_only_from_the_keyboard() {
    QFETCH(QList<int>, reasons);
    QFETCH(bool, marked);

    QWidget window;
    // Red text on a borderless, transparent button leaves the mark as the only red in the bottom
    // padding, which is what marked_on_screen looks for.
    window.setStyleSheet(QStringLiteral("QPushButton { color: #ff0000; border: none; "
                                        "background: transparent; padding: 5px; }"));
    auto* layout = new QHBoxLayout(&window);
    auto* first = new ShadowButton(QStringLiteral("PREV"));
    auto* second = new ShadowButton(QStringLiteral("NEXT"));
    // The order of adding is also the Tab order, so one Tab from the first button reaches the
    // second.
    layout->addWidget(first);
    layout->addWidget(second);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Each row starts from here: focus on the first button, given by activation and therefore
    // without a mark.
    QTRY_VERIFY(first->hasFocus());
    QVERIFY(!first->shows_focus_mark() && !marked_on_screen(*first));

    for (int reason : reasons) {
        // The negative codes can't clash with Qt::FocusReason, whose values start at 0, so other
        // numbers are cast straight to a reason.
        if (reason == -1) {
            first->setFocus(Qt::MouseFocusReason);
        } else if (reason == -3) {
            QTest::keyClick(&window, Qt::Key_Tab);
        } else if (reason == -2) {
            // What a popup does to the focus widget it leaves and returns to.
            QFocusEvent out(QEvent::FocusOut, Qt::PopupFocusReason);
            // Sent by hand, the two events reach the button's handlers while Qt's focus widget
            // stays the same, so hasFocus() still holds afterwards.
            QApplication::sendEvent(second, &out);
            QFocusEvent in(QEvent::FocusIn, Qt::PopupFocusReason);
            QApplication::sendEvent(second, &in);
        } else {
            second->setFocus(static_cast<Qt::FocusReason>(reason));
        }
        QCoreApplication::processEvents();
    }
    QTRY_VERIFY(second->hasFocus());
    QCOMPARE(second->shows_focus_mark(), marked);
    QCOMPARE(marked_on_screen(*second), marked);
    // The first button must end unmarked in every row, including those where focus went back to it
    // in between.
    QVERIFY(!first->shows_focus_mark() && !marked_on_screen(*first));
}

QTEST_MAIN(ShadowWidgetsTest)
#include "shadow_widgets_test.moc"
