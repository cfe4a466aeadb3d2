#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

class QMenu;
class QSlider;
class QWidgetAction;

namespace nowstrip {

// Makes one slider row of a menu adjustable and saved the same way by every means: a handle drag
// is live and saved on release; a track click, a wheel turn, a key or an assistive tool is live
// and saved once adjusting ends (a quiet spell, or the row's menu closing). While the row is
// highlighted, the menu hands it Left, Right, Page Up and Page Down; Up and Down still move
// between rows.
class SliderRow : public QObject {
    Q_OBJECT
public:
    // Quiet time after the last wheel step, track click or key press before saving.
    static constexpr int SETTLE_MS = 500;

    // Owned by the action. `commit` writes the settings.
    SliderRow(QMenu* menu, QWidgetAction* action, QSlider* slider, std::function<void()> commit);

    // The row that `action` or `slider` belongs to, if any.
    static SliderRow* of(const QObject* action_or_slider);

    QMenu* menu() const { return menu_; }
    QWidgetAction* action() const { return action_; }
    QSlider* slider() const { return slider_; }
    QString label() const;
    // Moves the slider as a user would, saved when adjusting ends.
    void adjust_to(int position);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void on_action(int action);
    void commit_now();
    void flush();

    QMenu* menu_;
    QWidgetAction* action_;
    QSlider* slider_;
    std::function<void()> commit_;
    QTimer settle_;
};

} // namespace nowstrip
