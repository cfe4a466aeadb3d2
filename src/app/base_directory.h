#pragma once

#include <QString>

#include <functional>

namespace nowstrip {

using DirectoryCheck = std::function<bool(const QString& dir)>;

// Whether a new file can be created in dir, found by creating (and removing) one: the question
// a commit of the settings file asks, answered by the file system itself, so read-only mounts,
// immutable folders, ACLs and Windows' protected folders all count, for root as for anyone.
bool accepts_new_files(const QString& dir);

// The program's directory while it can take the settings file; otherwise the per-user
// configuration folder, when there is one.
QString choose_base_directory(const QString& program_dir, const QString& config_dir,
                              const DirectoryCheck& writable = accepts_new_files);

// The executable's directory, or this user's configuration folder for the program.
QString base_directory();

} // namespace nowstrip
