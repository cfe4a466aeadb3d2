/*
 * Checks which families discover_fonts reports for folders laid out on disk. Each row names files
 * and their sources; the test creates them under a temporary fonts folder, renaming until the
 * directory lists them in the order the row needs. The expected list is built from that same raw
 * listing, with Segoe UI and Arial at the end. A watcher thread runs beside the call to catch
 * reads of a FIFO, and the logged warnings are matched to the files that hold no font. The rows
 * copy or link system fonts, so their presence is checked first.
 */
#include "category_log.h"
#include "font_discovery.h"
#include "renamed_font.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

// The paths below are built from this constant when the program starts, so it has to stay above
// them.
const QString DEJAVU = QStringLiteral("/usr/share/fonts/truetype/dejavu/");
const QString SANS = DEJAVU + QStringLiteral("DejaVuSans.ttf");
const QString SANS_BOLD = DEJAVU + QStringLiteral("DejaVuSans-Bold.ttf");
const QString SERIF = DEJAVU + QStringLiteral("DejaVuSerif.ttf");
const QString MONO = DEJAVU + QStringLiteral("DejaVuSansMono.ttf");
const QString CANTARELL =
    QStringLiteral("/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf");

// Sources that are not font files of the system.
const QString TEXT = QStringLiteral("@text");
// The bytes of DejaVu Sans with the family name rewritten, so no real Arial is needed.
const QString ARIAL = QStringLiteral("@arial");
const QString SUBDIR = QStringLiteral("@subdir"); // a folder holding a valid font
const QString FIFO = QStringLiteral("@fifo");     // reading it waits for a writer for ever
const QString LINK = QStringLiteral("@link");     // a symbolic link to a valid font

// The source is either the path of a font to copy or one of the @ markers above. An empty family
// list means that discovery must pass over the entry.
struct Entry {
    QString name;
    QString source;
    QStringList families; // what discovery must report for this entry
};
using Entries = QList<Entry>;

// The shape the raw listing must have before a row is run: any order at all, the row's first entry
// listed first, or an order that is not sorted by name.
enum class Order { any, first_listed_first, not_name_order };
enum class FontsEntry { folder, missing, file };

// The folder's entries exactly as readdir yields them.
QStringList listing(const QString& folder) {
    // QDir sorts by name unless told otherwise, which would hide the order that matters here, so
    // the directory is read directly.
    QStringList names;
    DIR* dir = opendir(QFile::encodeName(folder).constData());
    // A missing folder or a plain file in its place gives an empty list, which leaves just the two
    // fixed families to expect.
    if (!dir)
        return names;
    while (const dirent* entry = readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name != QLatin1String(".") && name != QLatin1String(".."))
            names << name;
    }
    closedir(dir);
    return names;
}

// The number goes before the last dot, because discovery chooses files by their ending: on attempt
// 3, sans.ttf becomes sans_3.ttf and sub becomes sub_3. Attempt 0 keeps the name.
QString with_suffix(const QString& name, int attempt) {
    if (attempt == 0)
        return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString tag = QStringLiteral("_%1").arg(attempt);
    return dot < 0 ? name + tag : name.left(dot) + tag + name.mid(dot);
}

bool make_entry(const QString& path, const QString& source) {
    // The markers that are not regular files are dealt with before the QFile below is opened,
    // since opening it for writing would create a regular file at the path.
    if (source == SUBDIR)
        return QDir().mkpath(path) && QFile::copy(SANS, path + QStringLiteral("/inner.ttf"));
    if (source == FIFO)
        return mkfifo(QFile::encodeName(path).constData(), 0644) == 0;
    if (source == LINK)
        return QFile::link(SANS, path);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    if (source == TEXT)
        return out.write("not a font, just some words\n") > 0;
    QFile in(source == ARIAL ? SANS : source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = in.readAll();
    return out.write(source == ARIAL ? with_family_name(bytes, QStringLiteral("Arial")) : bytes) >
           0;
}

// While discovery runs, opens each FIFO for writing the moment a reader waits on it, so a
// discovery that reads one fails the test instead of hanging it.
class FifoWatch {
public:
    explicit FifoWatch(QStringList fifos)
        : fifos_(std::move(fifos))
        , thread_([this] { watch(); }) {}
    // A std::thread destroyed while still joinable ends the program, so the destructor stops it as
    // well. A second stop() finds nothing to join and does no harm.
    ~FifoWatch() { stop(); }

    // True when discovery was found reading a FIFO.
    bool stop() {
        // The flag is set before the join, which would otherwise wait for ever. The result is read
        // after it, so the thread's last round counts too.
        done_ = true;
        if (thread_.joinable())
            thread_.join();
        return read_;
    }

private:
    void watch() {
        while (!done_) {
            for (const QString& fifo : fifos_) {
                // succeeds only while someone has the FIFO open for reading
                const int fd = open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    read_ = true;
                    // Closing the only writer gives the waiting reader an end of file, so
                    // discovery can go on.
                    close(fd);
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    QStringList fifos_;
    std::atomic<bool> done_{false};
    std::atomic<bool> read_{false};
    // Members are initialised in the order they are declared. The thread comes last because it
    // uses the list and both flags as soon as it starts.
    std::thread thread_;
};

} // namespace

// Qt needs these to carry the types through the data table, and the macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(Entries)
Q_DECLARE_METATYPE(Order)
Q_DECLARE_METATYPE(FontsEntry)

class FontDiscoveryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void discovery_data();
    void discovery();
};

// A skip here skips the whole test class. Under CI a missing font is a failure instead, so that
// the tests cannot drop out unnoticed.
void FontDiscoveryTest::initTestCase() {
    for (const QString& file : {SANS, SANS_BOLD, SERIF, MONO, CANTARELL}) {
        if (QFile::exists(file))
            continue;
        const QString why = file + QStringLiteral(" is missing (scripts/setup.sh --tests)");
        if (qgetenv("CI") == "true")
            QFAIL(qPrintable(why));
        QSKIP(qPrintable(why));
    }
}

void FontDiscoveryTest::discovery_data() {
    QTest::addColumn<FontsEntry>("fonts");
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<Order>("order");

    const QString sans = QStringLiteral("DejaVu Sans");
    QTest::newRow("no fonts folder") << FontsEntry::missing << Entries{} << Order::any;
    QTest::newRow("a file named fonts") << FontsEntry::file << Entries{} << Order::any;
    QTest::newRow("empty fonts folder") << FontsEntry::folder << Entries{} << Order::any;
    // The two passed-over fonts are valid files, so it is their endings alone that keep them out.
    QTest::newRow("suffixes are case-sensitive") << FontsEntry::folder
                                                 << Entries{{"sans.ttf", SANS, {sans}},
                                                            {"cantarell.OTF", CANTARELL, {}},
                                                            {"serif.Ttf", SERIF, {}},
                                                            {"notes.txt", TEXT, {}}}
                                                 << Order::any;
    QTest::newRow("otf in small letters")
        << FontsEntry::folder << Entries{{"cantarell.otf", CANTARELL, {"Cantarell"}}} << Order::any;
    // The broken file has to be listed first: only then does the row show that discovery carries
    // on after it.
    QTest::newRow("a .ttf holding no font, listed before a valid one")
        << FontsEntry::folder << Entries{{"broken.ttf", TEXT, {}}, {"sans.ttf", SANS, {sans}}}
        << Order::first_listed_first;
    // Both folders hold a valid font, so entering either would add a DejaVu Sans to the result.
    // One has a font file's ending, which must not be enough.
    QTest::newRow("sub-folders are not entered")
        << FontsEntry::folder
        << Entries{{"sub", SUBDIR, {}},
                   {"folder.ttf", SUBDIR, {}},
                   {"mono.ttf", MONO, {"DejaVu Sans Mono"}}}
        << Order::any;
    QTest::newRow("a FIFO named .ttf, listed before a valid font")
        << FontsEntry::folder << Entries{{"pipe.ttf", FIFO, {}}, {"sans.ttf", SANS, {sans}}}
        << Order::first_listed_first;
    QTest::newRow("a link to a font file")
        << FontsEntry::folder << Entries{{"link.ttf", LINK, {sans}}} << Order::any;
    // Repeats are kept at this stage: DejaVu Sans is expected twice, once for each file.
    QTest::newRow("two files of one family")
        << FontsEntry::folder
        << Entries{{"regular.ttf", SANS, {sans}}, {"bold.ttf", SANS_BOLD, {sans}}} << Order::any;
    // The result holds Arial twice, from the file and from the fixed names: Arial, Segoe UI,
    // Arial.
    QTest::newRow("a family named Arial")
        << FontsEntry::folder << Entries{{"arial.ttf", ARIAL, {"Arial"}}} << Order::any;
    // If the folder happened to be listed by name, a discovery that sorts would pass as well, so
    // such a listing is turned down.
    QTest::newRow("listing order, not name order") << FontsEntry::folder
                                                   << Entries{{"a.ttf", SANS, {sans}},
                                                              {"b.ttf", SERIF, {"DejaVu Serif"}},
                                                              {"c.ttf", MONO, {"DejaVu Sans Mono"}},
                                                              {"d.otf", CANTARELL, {"Cantarell"}}}
                                                   << Order::not_name_order;
}

void FontDiscoveryTest::discovery() {
    QFETCH(FontsEntry, fonts);
    QFETCH(Entries, entries);
    QFETCH(Order, order);

    QTemporaryDir base;
    const QString folder = base.filePath(QStringLiteral("fonts"));
    // Keyed by the name on disk, with its number, so that it can be looked up from the raw
    // listing.
    QHash<QString, QStringList> families_of;
    QStringList fifos;
    // The listing order is the file system's; rename until it has the shape the row needs.
    for (int attempt = 0;; ++attempt) {
        // The limit turns a file system that never gives the wanted order into a failure instead
        // of an endless loop.
        QVERIFY2(attempt < 200, "no naming gave the listing order this row needs");
        // Each attempt starts from nothing; leftovers under the old names would spoil the listing.
        QDir(folder).removeRecursively();
        QFile::remove(folder);
        families_of.clear();
        fifos.clear();
        if (fonts == FontsEntry::file) {
            QFile plain(folder);
            QVERIFY(plain.open(QIODevice::WriteOnly));
            break;
        }
        if (fonts == FontsEntry::missing)
            break;
        QVERIFY(QDir().mkpath(folder));
        QStringList names;
        for (const Entry& entry : entries) {
            const QString name = with_suffix(entry.name, attempt);
            QVERIFY(make_entry(folder + QLatin1Char('/') + name, entry.source));
            families_of[name] = entry.families;
            if (entry.source == FIFO)
                fifos << folder + QLatin1Char('/') + name;
            names << name;
        }
        const QStringList listed = listing(folder);
        QCOMPARE(listed.size(), names.size());
        if (order == Order::any)
            break;
        if (order == Order::first_listed_first && listed.first() == names.first())
            break;
        if (order == Order::not_name_order && !std::is_sorted(listed.begin(), listed.end()))
            break;
    }

    QStringList expected;
    // A listing of c.ttf, a.ttf, b.ttf, d.otf gives DejaVu Sans Mono, DejaVu Sans, DejaVu Serif,
    // Cantarell, before the two fixed names.
    for (const QString& name : listing(folder))
        expected += families_of.value(name);
    expected << QStringLiteral("Segoe UI") << QStringLiteral("Arial");
    // The user hears of a font file that holds no font, and of nothing else.
    QStringList unusable;
    // The prefix is compared because the number comes after it, as in broken_3.ttf.
    for (const QString& name : listing(folder))
        if (name.startsWith(QLatin1String("broken")))
            unusable << QDir::toNativeSeparators(folder + QLatin1Char('/') + name);
    // The log must exist before discovery runs in order to catch its warnings.
    nowstrip::testing::CategoryLog log("nowstrip.customise");
    FifoWatch watch(fifos);
    const QStringList found = nowstrip::discover_fonts(base.path());
    // The thread is joined before the comparisons, each of which may return from the function.
    QVERIFY2(!watch.stop(), "discovery read a FIFO");
    QCOMPARE(found, expected);
    // The sizes are compared first, so the index in the loop stays within the warnings.
    QCOMPARE(log.warnings.size(), unusable.size());
    for (int i = 0; i < unusable.size(); ++i)
        QVERIFY2(log.warnings[i].startsWith(unusable[i]), qPrintable(log.warnings[i]));
}

QTEST_MAIN(FontDiscoveryTest)
#include "font_discovery_test.moc"
