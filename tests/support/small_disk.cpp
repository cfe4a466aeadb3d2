/*
 * Mounts a tiny tmpfs over a folder so that tests can run out of disk space. It needs the private
 * mounts to have been entered first; without them it records a reason and mounts nothing.
 */
#include "small_disk.h"

#include "read_only_folder.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

SmallDisk::SmallDisk(const QString& path, int pages)
    : folder(path) {
    if (!ReadOnlyFolder::in_private_mounts()) {
        reason = QStringLiteral("mounts are not allowed here");
        return;
    }
    // A page counts as 4 KiB here, so 8 pages give "size=32k".
    const QByteArray options = "size=" + QByteArray::number(pages * 4) + "k";
    mounted =
        mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", 0, options.constData()) == 0;
    if (!mounted)
        reason = QStringLiteral("tmpfs: ") + QString::fromLocal8Bit(std::strerror(errno));
}

SmallDisk::~SmallDisk() {
    if (mounted)
        umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
}

bool SmallDisk::fill(const QString& name) {
    const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + name);
    const int fd = open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const QByteArray block(4096, 'f');
    bool full = false;
    // Only ENOSPC counts as full. The cap ends the loop after about 400 MB if that error never
    // comes.
    for (int i = 0; i < 100000 && !full; ++i)
        full = write(fd, block.constData(), block.size()) < 0 && errno == ENOSPC;
    close(fd);
    return full;
}
