#pragma once

#include <QLabel>

namespace nowstrip {

// A label with a soft drop shadow centred on its text.
class ShadowLabel : public QLabel {
    Q_OBJECT
public:
    explicit ShadowLabel(const QString& text = {}, QWidget* parent = nullptr);

    void apply_effect();
};

} // namespace nowstrip
