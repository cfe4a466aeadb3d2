/*
 * Turns a program path into the Exec value of a desktop entry, and reads the program back out of
 * an entry's text. Writing doubles percents, then quotes, and applies the string escape last.
 * Reading undoes this in the opposite order: unescape_string first, then first_argument. The two
 * directions share no state, so a change to one layer needs its counterpart changed too.
 */
#include "desktop_entry.h"

#include <QList>
#include <QStringList>

#include <algorithm>

namespace nowstrip {

namespace {

// Characters that make an Exec argument need quotes.
const QString RESERVED = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
// Characters that need a backslash inside quotes.
const QString ESCAPED_IN_QUOTES = QStringLiteral("\"`$\\");

// The string escapes every value of a desktop entry has.
QString unescape_string(const QString& value) {
    QString plain;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A backslash that ends the value has nothing to escape and is kept.
        if (value[i] != QLatin1Char('\\') || i + 1 == value.size()) {
            plain += value[i];
            continue;
        }
        // Any character without a meaning of its own stands for itself, which is also how a
        // doubled backslash becomes one.
        const QChar next = value[++i];
        if (next == QLatin1Char('s'))
            plain += QLatin1Char(' ');
        else if (next == QLatin1Char('n'))
            plain += QLatin1Char('\n');
        else if (next == QLatin1Char('t'))
            plain += QLatin1Char('\t');
        else if (next == QLatin1Char('r'))
            plain += QLatin1Char('\r');
        else
            plain += next;
    }
    return plain;
}

// Exec's own quoting: the first argument, quotes and their backslashes taken away.
QString first_argument(const QString& exec) {
    QString argument;
    bool quoted = false;
    qsizetype i = 0;
    while (i < exec.size() && exec[i] == QLatin1Char(' '))
        ++i;
    for (; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted && c == QLatin1Char('\\') && i + 1 < exec.size()) {
            argument += exec[++i];
        } else if (c == QLatin1Char('"')) {
            // A quote only switches the mode and does not end the argument: a"b c"d gives ab cd.
            quoted = !quoted;
        } else if (!quoted && c == QLatin1Char(' ')) {
            break;
        } else {
            argument += c;
        }
    }
    return argument.replace(QStringLiteral("%%"), QStringLiteral("%"));
}

} // namespace

std::optional<QString> exec_value(const QString& program) {
    for (const QChar c : program)
        if (c.category() == QChar::Other_Control)
            return std::nullopt;
    // A percent alone does not call for quotes, so /opt/50% becomes /opt/50%% and stays bare.
    QString argument = QString(program).replace(QStringLiteral("%"), QStringLiteral("%%"));
    if (std::any_of(argument.begin(), argument.end(),
                    [](QChar c) { return RESERVED.contains(c); })) {
        QString quoted = QStringLiteral("\"");
        for (const QChar c : argument) {
            if (ESCAPED_IN_QUOTES.contains(c))
                quoted += QLatin1Char('\\');
            quoted += c;
        }
        // The path /opt/a $b is now "/opt/a \$b", and the string escape makes it "/opt/a \\$b".
        argument = quoted + QLatin1Char('"');
    }
    // Then the string escape: each backslash of the quoting is itself written twice.
    return argument.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
}

std::optional<QString> entry_program(const QByteArray& entry) {
    bool in_group = false;
    std::optional<QString> exec;
    for (const QByteArray& raw : entry.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Any other group header switches this off again, so an Exec in a later group is not
            // read.
            in_group = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        // Only the first equals sign splits the line, so the value may contain more of them.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!in_group || line.startsWith(QLatin1Char('#')) || equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        // Returns at once, so Hidden wins whether it stands before or after Exec.
        if (key == QLatin1String("Hidden") && value == QLatin1String("true"))
            return std::nullopt;
        if (key == QLatin1String("Exec"))
            exec = first_argument(unescape_string(value));
    }
    if (exec && exec->isEmpty())
        return std::nullopt;
    return exec;
}

} // namespace nowstrip
