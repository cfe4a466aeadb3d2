#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QWidget;

namespace nowstrip {

// What the platform says about the foreground: a watch on one platform's events, reporting each
// time it may have changed whether the active window covers the strip's screen.
class ForegroundEvents {
public:
    virtual ~ForegroundEvents() = default;
};

// Hide Over Full Screen: follows, by the window system's events and never by a timer, whether the
// active window of another program covers the whole of the strip's screen (a full-screen video,
// game or presentation, borderless or exclusive). A window on another screen changes nothing.
class FullscreenWatch : public QObject {
    Q_OBJECT
public:
    explicit FullscreenWatch(QWidget* strip);
    ~FullscreenWatch() override;

    void set_enabled(bool on);
    bool covered() const { return is_covered; }

Q_SIGNALS:
    void changed(bool covered);

private:
    void report(bool covered);

    QWidget* strip;
    std::unique_ptr<ForegroundEvents> events;
    bool enabled = false;
    bool is_covered = false;
};

// The platform's watch, or none where there is no way; `report` is called on the GUI thread.
std::unique_ptr<ForegroundEvents> watch_foreground(QWidget* strip,
                                                   std::function<void(bool)> report);

} // namespace nowstrip
