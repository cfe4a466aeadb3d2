#include "instance_folder.h"

#include "app_identity.h"

#include <QDir>
#include <QFile>

#ifdef Q_OS_WIN
#include <windows.h>

#include <sddl.h>
#else
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace nowstrip {

namespace {

// A socket's name within the folder: "nowstrip-" and 16 hex digits.
constexpr int LONGEST_NAME = 32;

#ifndef Q_OS_WIN

// Why `path` is not a folder this user alone can enter; empty when it is.
QString refusal(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("%1 cannot be read").arg(path);
    if (!S_ISDIR(info.st_mode))
        return QStringLiteral("%1 is not a folder").arg(path);
    if (info.st_uid != ::getuid())
        return QStringLiteral("%1 belongs to another user").arg(path);
    if ((info.st_mode & 077) != 0)
        return QStringLiteral("others can enter %1").arg(path);
    return {};
}

bool short_enough(const QString& folder) {
    return QFile::encodeName(folder).size() + 1 + LONGEST_NAME <= longest_socket_path();
}

// The program's own folder in `temp`, made for this user alone if it is not there yet.
InstanceFolder own_folder(const QString& temp) {
    const QString path =
        QDir(temp).filePath(QString::fromLatin1(app_name()) + QLatin1Char('-') + user_key());
    // An existing one is judged below, whoever made it.
    ::mkdir(QFile::encodeName(path).constData(), 0700);
    if (QString why = refusal(path); !why.isEmpty())
        return {{}, why};
    return {path, {}};
}

#endif

} // namespace

int longest_socket_path() {
#ifdef Q_OS_WIN
    return 0;
#else
    // Less the closing zero.
    return static_cast<int>(sizeof(sockaddr_un::sun_path)) - 1;
#endif
}

QString user_key() {
#ifdef Q_OS_WIN
    QString key;
    HANDLE token = nullptr;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        DWORD size = 0;
        GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        QByteArray buffer(static_cast<qsizetype>(size), '\0');
        auto* user = reinterpret_cast<TOKEN_USER*>(buffer.data());
        wchar_t* sid = nullptr;
        if (size > 0 && GetTokenInformation(token, TokenUser, user, size, &size) &&
            ConvertSidToStringSidW(user->User.Sid, &sid)) {
            key = QString::fromWCharArray(sid);
            LocalFree(sid);
        }
        CloseHandle(token);
    }
    return key;
#else
    return QString::number(::getuid());
#endif
}

InstanceFolder instance_folder() {
#ifdef Q_OS_WIN
    return {QDir::tempPath(), {}};
#else
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.startsWith(QLatin1Char('/')) && short_enough(runtime) && refusal(runtime).isEmpty())
        return {runtime, {}};
    // A long $TMPDIR would take the socket past the limit: then the system's own.
    QString temp = QDir::tempPath();
    if (!short_enough(QDir(temp).filePath(QString::fromLatin1(app_name()) + QStringLiteral("-") +
                                          user_key())))
        temp = QStringLiteral("/tmp");
    return own_folder(temp);
#endif
}

} // namespace nowstrip
