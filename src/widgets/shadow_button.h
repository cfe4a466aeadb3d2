#pragma once

#include <QPushButton>

namespace nowstrip {

// A flat text button with a soft drop shadow and a pointing-hand cursor.
class ShadowButton : public QPushButton {
    Q_OBJECT
public:
    explicit ShadowButton(const QString& text, QWidget* parent = nullptr);
};

} // namespace nowstrip
