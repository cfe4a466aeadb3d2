#pragma once

#include <QTimer>
#include <QWidget>

#include <functional>

class QMenu;
class QSlider;
class QWidgetAction;

namespace nowstrip {

// A menu row holding a labelled slider that behaves as a row of its menu: Up and Down pass over
// it, and while it is highlighted it is drawn as the menu draws a highlighted entry and takes
// Left, Right, Page Up and Page Down from the menu. A handle drag is live and saved on release; a
// track click, a wheel turn, a key or an assistive tool is live and saved once adjusting ends (a
// quiet spell, or the menu closing).
class SliderRow : public QWidget {
    Q_OBJECT
public:
    // Quiet time after the last wheel step, track click or key press before saving.
    static constexpr int SETTLE_MS = 500;

    // Makes the row's action, named `label`, with this row as its widget, and the slider. The
    // caller lays the row out and appends action() to `menu`. `commit` writes the settings.
    SliderRow(QMenu* menu, const QString& label, std::function<void()> commit);

    // The row that `action` or `slider` belongs to, if any.
    static SliderRow* of(const QObject* action_or_slider);

    QMenu* menu() const { return menu_; }
    QWidgetAction* action() const { return action_; }
    QSlider* slider() const { return slider_; }
    bool highlighted() const;
    // Moves the slider as a user would, saved when adjusting ends.
    void adjust_to(int position);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void on_hovered(QAction* hovered);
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
