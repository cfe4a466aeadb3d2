#include "shadow_button.h"
#include "shadow_label.h"

#include <QGraphicsDropShadowEffect>
#include <QTest>

using nowstrip::ShadowButton;
using nowstrip::ShadowLabel;

class ShadowWidgetsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void effects_data();
    void effects();
    void button_points_and_clicks();
};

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
    QWidget* widget = button
                          ? static_cast<QWidget*>(new ShadowButton(QStringLiteral("NEXT"), &parent))
                          : new ShadowLabel(QStringLiteral("NOW\nPLAYING"), &parent);
    QCOMPARE(widget->parentWidget(), &parent);
    if (button)
        QCOMPARE(static_cast<ShadowButton*>(widget)->text(), QStringLiteral("NEXT"));
    else
        QCOMPARE(static_cast<ShadowLabel*>(widget)->text(), QStringLiteral("NOW\nPLAYING"));

    auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(widget->graphicsEffect());
    QVERIFY(shadow);
    QCOMPARE(shadow->blurRadius(), blur);
    QCOMPARE(shadow->color(), QColor(0, 0, 0, 180));
    QCOMPARE(shadow->offset(), QPointF(0, 0));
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

QTEST_MAIN(ShadowWidgetsTest)
#include "shadow_widgets_test.moc"
