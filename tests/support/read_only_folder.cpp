/*
 * Makes a folder unwritable for tests, through a read-only bind mount inside private mounts or
 * else through permission bits. Entering the private mounts has to come first, because its result
 * is kept in one flag for the process and both constructors choose by it. A constructor that fails
 * leaves a reason and neither member flag set, and the destructor undoes only what those flags
 * record.
 */
#include "read_only_folder.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

bool private_mounts = false;

QString error_text() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

bool ReadOnlyFolder::enter_private_mounts() {
    if (unshare(CLONE_NEWNS) != 0)
        return false;
    // Without this, mounts made here would still propagate to the rest of the system.
    private_mounts = mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return private_mounts;
}

bool ReadOnlyFolder::in_private_mounts() {
    return private_mounts;
}

ReadOnlyFolder::ReadOnlyFolder(const QString& path, bool allow_permissions)
    : folder(path) {
    if (private_mounts) {
        mount_read_only(path);
        return;
    }
    // Permission bits do not stop root, so a chmod would succeed and files could still be created.
    if (geteuid() == 0) {
        reason = QStringLiteral("root may write anywhere and may not mount here");
        return;
    }
    if (!allow_permissions) {
        reason =
            QStringLiteral("no mount namespace, and this folder's permissions stay as they are");
        return;
    }
    // Execute stays set so that files inside can still be opened by path.
    chmodded = QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
    if (!chmodded)
        reason = QStringLiteral("chmod failed");
}

ReadOnlyFolder::ReadOnlyFolder(const QString& path, const QString& source)
    : folder(path) {
    if (private_mounts)
        mount_read_only(source);
    else
        reason = QStringLiteral("mounts are not allowed here");
}

void ReadOnlyFolder::mount_read_only(const QString& source) {
    const QByteArray from = QFile::encodeName(source);
    const QByteArray target = QFile::encodeName(folder);
    if (mount(from.constData(), target.constData(), nullptr, MS_BIND, nullptr) != 0) {
        reason = QStringLiteral("bind mount: ") + error_text();
        return;
    }
    mounted = true;
    // Linux ignores the read-only flag on the call that creates a bind mount, so it takes a
    // second, remounting call.
    if (mount(nullptr, target.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) !=
        0) {
        // The text is built before umount2, which could overwrite errno.
        reason = QStringLiteral("read-only remount: ") + error_text();
        umount2(target.constData(), MNT_DETACH);
        mounted = false;
    }
}

ReadOnlyFolder::~ReadOnlyFolder() {
    if (mounted)
        umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
    if (chmodded)
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
