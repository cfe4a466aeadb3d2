#pragma once

// The strip in a temporary base directory of its own, started on a settings file or on none.

#include "media_widget.h"
#include "scripted_media_service.h"
#include "strip_parts.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace nowstrip::testing {

struct WindowFixture {
    // No settings file when `settings_text` is empty. The window polls `media`; by default a
    // service that is unavailable, so the rows keep what the test gives them.
    explicit WindowFixture(const QByteArray& settings_text = {},
                           std::shared_ptr<ScriptedMediaService> media = nullptr)
        : service(media ? std::move(media) : std::make_shared<ScriptedMediaService>(false)) {
        if (!settings_text.isEmpty()) {
            QFile out(file());
            if (out.open(QIODevice::WriteOnly))
                out.write(settings_text);
        }
        window = std::make_unique<MediaWidget>(dir.path(), service);
        window->show();
    }

    QString file() const { return dir.filePath(QStringLiteral("settings.json")); }
    QByteArray file_text() const {
        QFile in(file());
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    std::shared_ptr<ScriptedMediaService> service;
    std::unique_ptr<MediaWidget> window;
};

} // namespace nowstrip::testing

namespace nowstrip {

// Test reports print a playback state by its status word.
inline char* toString(PlaybackState state) {
    return qstrdup(status_word(state));
}

} // namespace nowstrip
