#pragma once

#include <QString>

// A tmpfs of a few pages mounted over an existing folder, inside the private mounts of
// ReadOnlyFolder::enter_private_mounts, and gone with the object: a disk that fills up at once.
class SmallDisk {
public:
    SmallDisk(const QString& path, int pages);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool ok() const { return mounted; }
    QString why_not() const { return reason; }
    // Takes every block left with a file of that name; false if the disk never filled.
    bool fill(const QString& name);

private:
    QString folder;
    bool mounted = false;
    QString reason;
};
