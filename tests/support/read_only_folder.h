#pragma once

#include <QString>

// Makes an existing folder one that no process here can create files in, not even root: a
// read-only bind mount of the folder onto itself, inside a mount namespace private to this thread
// (enter_private_mounts), so nothing is left behind if the test dies. Without the right to mount,
// an ordinary user gets plain permissions instead; root then gets nothing (ok() is false).
class ReadOnlyFolder {
public:
    // Once per process, before any ReadOnlyFolder; false when mounts are not allowed here.
    static bool enter_private_mounts();
    static bool in_private_mounts();

    explicit ReadOnlyFolder(const QString& path, bool allow_permissions = true);
    // Only by mount: path shows source's contents, read-only.
    ReadOnlyFolder(const QString& path, const QString& source);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool ok() const { return mounted || chmodded; }
    QString why_not() const { return reason; }

private:
    void mount_read_only(const QString& source);

    QString folder;
    bool mounted = false;
    bool chmodded = false;
    QString reason;
};
