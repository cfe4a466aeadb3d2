/*
 * Runs a Qt Test object that declares no test functions.
 */
#include <QtTest>
class CustomiseMenuTest : public QObject { Q_OBJECT };
QTEST_MAIN(CustomiseMenuTest)
#include "customise_menu_test.moc"
