#include "font_discovery.h"

#include "customise_log.h"

#include <QDir>
#include <QDirIterator>
#include <QFontDatabase>

namespace nowstrip {

QStringList discover_fonts(const QString& base_dir) {
    QStringList families;
    const QString folder = QDir(base_dir).filePath(QString::fromLatin1(FONTS_FOLDER));
    // QDirIterator never sorts: entries come in the order the file system lists them. A "fonts"
    // that is a file or cannot be read yields no entries, as if it were not there.
    QDirIterator entries(folder,
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        const QString name = entries.fileName();
        if (!name.endsWith(QLatin1String(".ttf")) && !name.endsWith(QLatin1String(".otf")))
            continue;
        // Reading a FIFO or a device could block start-up for good; a link to a file is fine.
        if (!entries.fileInfo().isFile())
            continue;
        // A file that is no font gets id -1, which reports no families.
        const int id = QFontDatabase::addApplicationFont(entries.filePath());
        if (id < 0)
            qCWarning(customise_log).noquote()
                << QStringLiteral("%1 is not a font that can be used; it is left out")
                       .arg(QDir::toNativeSeparators(entries.filePath()));
        families += QFontDatabase::applicationFontFamilies(id);
    }
    families << QStringLiteral("Segoe UI") << QStringLiteral("Arial");
    return families;
}

} // namespace nowstrip
