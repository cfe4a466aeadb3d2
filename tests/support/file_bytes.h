#pragma once

// A file's bytes, read or written whole, for tests that look at what the program wrote.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace nowstrip::testing {

// Empty where the file cannot be read.
inline QByteArray read_all(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool write_all(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace nowstrip::testing
