#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

namespace nowstrip::test {

// The row drawn the plain way, to compare against: the text as drawText paints it, repeated
// every `period` pixels from x = `first` (or once at the left edge when period is 0), with the
// standard drop shadow effect on the widget when `shadowed`. Repeated copies take the text's own
// paragraph direction.
class PlainRow : public QWidget {
public:
    PlainRow(const QString& text, const QFont& font, const QColor& color, bool shadowed);

    int first = 0;
    int period = 0;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QColor color_;
};

} // namespace nowstrip::test
