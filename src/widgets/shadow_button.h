#pragma once

#include <QPushButton>
#include <QStringList>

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
    // The button is as wide as the widest of these texts whichever it shows, so a change of
    // label moves nothing beside it.
    void fit_texts(const QStringList& texts);

    QSize sizeHint() const override;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QSize hint_for(const QString& label) const;

    bool keyboard_focus = false;
    QStringList fitted_texts;
};

} // namespace nowstrip
