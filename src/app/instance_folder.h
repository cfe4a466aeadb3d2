#pragma once

#include <QString>

namespace nowstrip {

// Where one user's single-instance lock and socket live: a folder no other user can enter or
// plant anything in.
struct InstanceFolder {
    // Empty when there is none; then `problem` says why.
    QString path;
    QString problem;
};

// On Linux $XDG_RUNTIME_DIR when it is this user's alone, or else a folder of the program's own
// in the temporary folder, named after the user id, made for this user alone (a folder there
// that is a link, belongs to someone else or lets others in is refused, never used). Either is
// short enough that a socket in it stays within the system's limit for socket paths. On Windows
// the user's own temporary folder, which the system keeps private.
InstanceFolder instance_folder();

// What tells this user apart from the others on the machine: the user id (Unix) or security id
// (Windows), never a name from the environment.
QString user_key();

// The longest socket path the platform takes; 0 where the name is not a file path.
int longest_socket_path();

} // namespace nowstrip
