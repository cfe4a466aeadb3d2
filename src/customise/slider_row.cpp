#include "slider_row.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMenu>
#include <QSlider>
#include <QWidgetAction>

namespace nowstrip {

namespace {

const char* const ROW_PROPERTY = "nowstrip_slider_row";

} // namespace

SliderRow::SliderRow(QMenu* menu, QWidgetAction* action, QSlider* slider,
                     std::function<void()> commit)
    : QObject(action)
    , menu_(menu)
    , action_(action)
    , slider_(slider)
    , commit_(std::move(commit)) {
    slider->setProperty(ROW_PROPERTY, QVariant::fromValue(static_cast<QObject*>(this)));
    // Keys reach the slider through the menu alone, so Up and Down never stick on a slider that
    // a click focused.
    slider->setFocusPolicy(Qt::NoFocus);

    settle_.setSingleShot(true);
    settle_.setInterval(SETTLE_MS);
    connect(&settle_, &QTimer::timeout, this, &SliderRow::commit_now);
    connect(slider, &QAbstractSlider::actionTriggered, this, &SliderRow::on_action);
    connect(slider, &QAbstractSlider::sliderReleased, this, &SliderRow::commit_now);
    connect(slider, &QAbstractSlider::valueChanged, this, [this](int value) {
        if (!QAccessible::isActive())
            return;
        // The row stands for its slider; a listener on the row hears the new value.
        QAccessibleValueChangeEvent event(action_, value);
        QAccessible::updateAccessibility(&event);
    });
    connect(menu, &QMenu::hovered, this, [this](QAction* hovered) {
        if (hovered != action_ || !QAccessible::isActive())
            return;
        // After the menu has announced the row, the listener lands on its slider.
        QTimer::singleShot(0, this, [this] {
            if (menu_->activeAction() != action_)
                return;
            QAccessibleEvent event(slider_, QAccessible::Focus);
            QAccessible::updateAccessibility(&event);
        });
    });
    connect(menu, &QMenu::aboutToHide, this, &SliderRow::flush);
    menu->installEventFilter(this);
}

SliderRow* SliderRow::of(const QObject* action_or_slider) {
    if (!action_or_slider)
        return nullptr;
    if (auto* row = action_or_slider->findChild<SliderRow*>(QString(), Qt::FindDirectChildrenOnly))
        return row;
    return qobject_cast<SliderRow*>(action_or_slider->property(ROW_PROPERTY).value<QObject*>());
}

QString SliderRow::label() const {
    return action_->text();
}

void SliderRow::adjust_to(int position) {
    // With tracking on, this reports a move like a wheel step does, so it is saved the same way.
    slider_->setSliderPosition(position);
}

bool SliderRow::eventFilter(QObject* watched, QEvent* event) {
    if (watched != menu_ || event->type() != QEvent::KeyPress || menu_->activeAction() != action_)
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
