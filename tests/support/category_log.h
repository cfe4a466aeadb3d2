#pragma once

// Catches what a test's code says through one logging category.

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace nowstrip::testing {

// The messages of one logging category while it lives; the others go where they went.
class CategoryLog {
public:
    explicit CategoryLog(const char* name)
        : category(name)
        , previous(qInstallMessageHandler(&CategoryLog::take)) {
        current = this;
    }
    ~CategoryLog() {
        qInstallMessageHandler(previous);
        current = nullptr;
    }
    CategoryLog(const CategoryLog&) = delete;
    CategoryLog& operator=(const CategoryLog&) = delete;

    QStringList warnings;

private:
    static void take(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (current && context.category && qstrcmp(context.category, current->category) == 0) {
            if (type == QtWarningMsg)
                current->warnings += text;
            return;
        }
        if (current && current->previous)
            current->previous(type, context, text);
    }

    static inline CategoryLog* current = nullptr;
    const char* category;
    QtMessageHandler previous;
};

} // namespace nowstrip::testing
