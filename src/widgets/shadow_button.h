#pragma once

#include <QPushButton>

namespace nowstrip {

// A flat text button with a soft drop shadow and a pointing-hand cursor. Reached with the
// keyboard, it underlines its text in the text colour; focus from the mouse shows nothing.
class ShadowButton : public QPushButton {
    Q_OBJECT
public:
    explicit ShadowButton(const QString& text, QWidget* parent = nullptr);

    static constexpr int MARK_HEIGHT = 2;

    // Whether the keyboard focus mark is drawn now.
    bool shows_focus_mark() const;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool keyboard_focus = false;
};

} // namespace nowstrip
