/*
 * Makes Qt hand out the strip's own accessibility interfaces, and words a snapshot for listeners.
 * A factory recognises the strip by a dynamic property on its window, so the property has to be
 * set before early interfaces are replaced: the factory answers by it. Nothing else links the
 * factory to a particular window.
 */
#include "strip_accessibility.h"

#include "strip_accessible.h"
#include "strip_part_accessible.h"

#include <QAccessible>
#include <QWidget>

namespace nowstrip {

namespace {

const char* const STRIP_PROPERTY = "nowstrip_strip_window";

bool is_strip(const QWidget* widget) {
    return widget && widget->property(STRIP_PROPERTY).toBool();
}

QAccessibleInterface* strip_factory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    if (is_strip(widget))
        return new StripAccessible(widget);
    // A part carries no mark itself; its window's mark and the part list decide.
    if (!widget->isWindow() && is_strip(widget->window()) &&
        StripAccessible::parts(widget->window()).contains(widget))
        return new StripPartAccessible(widget);
    return nullptr;
}

// Events sent while the widgets were built (a name set, a text set) made and kept the toolkit's
// own interfaces for them, listening tool or not: drop those so the factory is asked again.
void replace_early_interface(QWidget* widget) {
    // This query creates an interface if none exists yet; with the factory installed, that one
    // passes the casts and stays.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    if (iface && !dynamic_cast<StripAccessible*>(iface) &&
        !dynamic_cast<StripPartAccessible*>(iface))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

} // namespace

void install_strip_accessibility(QWidget* window) {
    QAccessible::installFactory(strip_factory);
    window->setProperty(STRIP_PROPERTY, true);
    replace_early_interface(window);
    for (QWidget* part : StripAccessible::parts(window))
        replace_early_interface(part);
}

QString describe_now_playing(const NowPlaying& snapshot) {
    if (snapshot.status == QLatin1String("IDLE"))
        return QStringLiteral("Nothing playing");
    QString what = snapshot.title;
    // Artist "A" and title "B" give "A – B"; with one missing, the other stands without a dash.
    if (!snapshot.artist.isEmpty())
        what = what.isEmpty() ? snapshot.artist : snapshot.artist + QStringLiteral(" – ") + what;
    // Any status besides IDLE and PLAYING reads as paused.
    const QString state = snapshot.status == QLatin1String("PLAYING") ? QStringLiteral("Playing")
                                                                      : QStringLiteral("Paused");
    return what.isEmpty() ? state : state + QStringLiteral(": ") + what;
}

} // namespace nowstrip
