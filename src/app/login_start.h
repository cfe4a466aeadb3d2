#pragma once

#include <QString>

namespace nowstrip {

// Whether a copy of the program starts with the user's session, as the system itself keeps it:
// an XDG autostart entry on Linux (the file the README's recipe writes), on Windows the user's
// Run value that the installer's "Start with Windows" writes. Read afresh on every question, so
// a change made elsewhere shows.
class LoginStart {
public:
    // `executable`: the program to start, by its absolute path.
    explicit LoginStart(QString executable);

    // The entry is there and runs this program.
    bool on() const;
    // Writes the entry for this program, or takes away the one that runs it (never another's).
    // False when the system would not take the change.
    bool set(bool on) const;

    // Linux: the autostart entry's path, in $XDG_CONFIG_HOME or ~/.config.
    static QString entry_path();

private:
    QString program;
};

} // namespace nowstrip
