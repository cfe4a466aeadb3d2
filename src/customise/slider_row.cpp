#include "slider_row.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QSlider>
#include <QStyleOptionMenuItem>
#include <QWidgetAction>

namespace nowstrip {

SliderRow::SliderRow(QMenu* menu, const QString& label, std::function<void()> commit)
    : menu_(menu)
    , action_(new QWidgetAction(menu))
    , slider_(new QSlider(Qt::Horizontal, this))
    , commit_(std::move(commit)) {
    // The action's text is never drawn (this row is); it names the row.
    action_->setText(label);
    action_->setDefaultWidget(this);
    // Keys reach the slider through the menu alone, so Up and Down never stick on a slider that
    // a click focused.
    slider_->setFocusPolicy(Qt::NoFocus);

    settle_.setSingleShot(true);
    settle_.setInterval(SETTLE_MS);
    connect(&settle_, &QTimer::timeout, this, &SliderRow::commit_now);
    connect(slider_, &QAbstractSlider::actionTriggered, this, &SliderRow::on_action);
    connect(slider_, &QAbstractSlider::sliderReleased, this, &SliderRow::commit_now);
    connect(menu, &QMenu::hovered, this, &SliderRow::on_hovered);
    connect(menu, &QMenu::aboutToHide, this, &SliderRow::flush);
    menu->installEventFilter(this);
}

SliderRow* SliderRow::of(const QObject* action_or_slider) {
    if (const auto* action = qobject_cast<const QWidgetAction*>(action_or_slider))
        return qobject_cast<SliderRow*>(action->defaultWidget());
    if (const auto* slider = qobject_cast<const QSlider*>(action_or_slider))
        return qobject_cast<SliderRow*>(slider->parentWidget());
    return nullptr;
}

bool SliderRow::highlighted() const {
    return menu_->activeAction() == action_;
}

void SliderRow::adjust_to(int position) {
    // With tracking on, this reports a move like a wheel step does, so it is saved the same way.
    slider_->setSliderPosition(position);
}

bool SliderRow::eventFilter(QObject* watched, QEvent* event) {
    if (watched != menu_ || event->type() != QEvent::KeyPress || !highlighted())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        QCoreApplication::sendEvent(slider_, key);
        return true;
    default:
        return false;
    }
}

void SliderRow::paintEvent(QPaintEvent*) {
    // The menu draws no entry behind a widget of its own, so the row draws the menu's highlight.
    // The menu repaints an entry's place whenever the highlight comes or goes, this row included.
    if (!highlighted())
        return;
    QStyleOptionMenuItem option;
    option.initFrom(menu_);
    option.rect = rect();
    option.state |= QStyle::State_Selected;
    option.menuItemType = QStyleOptionMenuItem::Normal;
    QPainter painter(this);
    menu_->style()->drawControl(QStyle::CE_MenuItem, &option, &painter, menu_);
}

void SliderRow::on_hovered(QAction* hovered) {
    if (hovered != action_ || !QAccessible::isActive())
        return;
    // The menu announces the row; after that, the listener is told the keyboard acts on the
    // slider, as it does.
    QTimer::singleShot(0, this, [this] {
        if (!highlighted())
            return;
        QAccessibleEvent event(slider_, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    });
}

void SliderRow::on_action(int) {
    // Called before the slider takes the new position as its value. A drag is saved on release;
    // nothing else has a release to wait for.
    if (!slider_->isSliderDown() && slider_->sliderPosition() != slider_->value())
        settle_.start();
}

void SliderRow::commit_now() {
    settle_.stop();
    commit_();
}

void SliderRow::flush() {
    if (settle_.isActive())
        commit_now();
}

} // namespace nowstrip
