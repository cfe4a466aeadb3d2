#pragma once

#include <QWidget>

namespace nowstrip::bench {

// A scrolling row painted the direct way, every tick drawing the text itself: the baseline to
// measure against, with or without a live drop shadow effect.
class PlainScroller : public QWidget {
public:
    PlainScroller(const QString& text, const QFont& font, bool shadowed);

    void tick();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    int text_width_ = 0;
    int offset_ = 0;
};

} // namespace nowstrip::bench
