/*
 * Installs the build tree once into a temporary prefix with CMake and then checks what landed
 * there. The desktop entry and the XML files are read by small helpers that keep just what the
 * tests compare. Two outside validators go over the same files at the end, where they are
 * installed. Every test depends on the install step in initTestCase.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// The build passes the id in as a string literal. The desktop entry, the icon and the metainfo
// file are all named after it, so the three paths change together.
const QString APP_ID = QStringLiteral(NOWSTRIP_APP_ID);

QString desktop_file() {
    return QStringLiteral("share/applications/") + APP_ID + QStringLiteral(".desktop");
}

QString icon_file(const QString& icon_name) {
    return QStringLiteral("share/icons/hicolor/scalable/apps/") + icon_name +
           QStringLiteral(".svg");
}

QString metainfo_file() {
    return QStringLiteral("share/metainfo/") + APP_ID + QStringLiteral(".metainfo.xml");
}

// The keys of the [Desktop Entry] group.
QMap<QString, QString> desktop_entry(const QString& path) {
    QMap<QString, QString> keys;
    QFile file(path);
    // A file that cannot be opened gives an empty map, and the caller's comparisons then fail on
    // empty values.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    bool in_entry = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // Each group header switches the flag on or off, so keys of other groups are passed over.
        // A line is split at its first "=" only: "Exec=a --x=1" gives the key "Exec" and the value
        // "a --x=1".
        if (line.startsWith(QLatin1Char('[')))
            in_entry = line == QLatin1String("[Desktop Entry]");
        else if (in_entry && line.contains(QLatin1Char('=')))
            keys.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    }
    return keys;
}

// The root, the attributes of the first element of each name, the text of the first element of
// each name asked for, and whether the document parsed whole.
struct XmlLook {
    // Starts as false, so a file that could not be opened counts as not well formed.
    bool well_formed = false;
    QString root;
    QMap<QString, QString> first_text;
    QMap<QString, QXmlStreamAttributes> first_attributes;
};

XmlLook look_at_xml(const QString& path, const QStringList& texts = {}) {
    XmlLook look;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return look;
    QXmlStreamReader xml(&file);
    // The loop ends either at the end of the document or at the first error; hasError tells the
    // two apart afterwards.
    while (xml.readNext() != QXmlStreamReader::Invalid && !xml.atEnd()) {
        if (!xml.isStartElement())
            continue;
        const QString name = xml.name().toString();
        if (look.root.isEmpty())
            look.root = name;
        // Taken before any text is read, because readElementText moves the reader on to the
        // element's end tag. Elements nested in one whose text was asked for are therefore not
        // recorded on their own.
        if (!look.first_attributes.contains(name))
            look.first_attributes.insert(name, xml.attributes());
        if (texts.contains(name) && !look.first_text.contains(name))
            look.first_text.insert(name,
                                   xml.readElementText(QXmlStreamReader::IncludeChildElements));
    }
    look.well_formed = !xml.hasError();
    return look;
}

// True only if the program started, finished in time and exited normally with code 0. Errors and
// normal output are merged, so the warning shows both in one text.
bool run(const QString& program, const QStringList& arguments, QByteArray* output = nullptr) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // The limit is 120000 ms, two minutes. A program that cannot be started ends here as well, and
    // output is then left untouched.
    if (!process.waitForFinished(120000))
        return false;
    const QByteArray text = process.readAll();
    if (output)
        *output = text;
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning().noquote() << program << arguments.join(QLatin1Char(' ')) << "said:\n" << text;
        return false;
    }
    return true;
}

} // namespace

class InstallTest : public QObject {
    Q_OBJECT

    QTemporaryDir prefix;

    QString installed(const QString& relative) const {
        return QDir(prefix.path()).filePath(relative);
    }
    // Kept out of the slots section, since Qt Test would otherwise take it for a test.
    void validator(const QString& tool, const QStringList& arguments);

private Q_SLOTS:
    void initTestCase();
    void files_in_their_places_data();
    void files_in_their_places();
    void desktop_entry_starts_the_installed_program();
    void icon_is_a_square_svg();
    void metainfo_names_the_desktop_entry();
    void desktop_entry_validates();
    void metainfo_validates();
};

void InstallTest::initTestCase() {
    QVERIFY(prefix.isValid());
    // If this fails, Qt Test runs none of the tests, so they need not check that the install took
    // place.
    QVERIFY(run(QStringLiteral(NOWSTRIP_CMAKE),
                {QStringLiteral("--install"), QStringLiteral(NOWSTRIP_BUILD_DIR),
                 QStringLiteral("--prefix"), prefix.path()}));
}

// Paths are relative to the prefix. The flag is compared both ways, so a data file installed as
// executable fails too.
void InstallTest::files_in_their_places_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("executable");

    QTest::newRow("program") << QStringLiteral("bin/nowstrip") << true;
    QTest::newRow("desktop entry") << desktop_file() << false;
    QTest::newRow("icon") << icon_file(APP_ID) << false;
    QTest::newRow("metainfo") << metainfo_file() << false;
}

void InstallTest::files_in_their_places() {
    QFETCH(QString, path);
    QFETCH(bool, executable);
    const QFileInfo info(installed(path));
    QVERIFY2(info.isFile(), qPrintable(path));
    QVERIFY(info.size() > 0);
    QCOMPARE(info.isExecutable(), executable);
    // Everyone must be able to read what a system-wide install puts down.
    QVERIFY(info.permissions().testFlag(QFile::ReadOther));
}

void InstallTest::desktop_entry_starts_the_installed_program() {
    const auto entry = desktop_entry(installed(desktop_file()));
    QCOMPARE(entry.value(QStringLiteral("Type")), QStringLiteral("Application"));
    // Exec names a program found on PATH: the one installed into bin.
    const QString exec = entry.value(QStringLiteral("Exec")).section(QLatin1Char(' '), 0, 0);
    // A slash would tie the entry to one fixed place, and it would break under another prefix.
    // Arguments were cut off at the first space: "prog %U" leaves "prog".
    QVERIFY(!exec.contains(QLatin1Char('/')));
    QVERIFY2(QFileInfo(installed(QStringLiteral("bin/") + exec)).isExecutable(), qPrintable(exec));
    // The Icon key holds a bare name; icon_file adds the theme folder and the extension.
    QVERIFY(QFileInfo::exists(installed(icon_file(entry.value(QStringLiteral("Icon"))))));
    // An X window's class is its program's name; the dock matches the two.
    QCOMPARE(entry.value(QStringLiteral("StartupWMClass")), exec);
}

void InstallTest::icon_is_a_square_svg() {
    const XmlLook svg = look_at_xml(installed(icon_file(APP_ID)));
    QVERIFY(svg.well_formed);
    QCOMPARE(svg.root, QStringLiteral("svg"));
    const QStringList box = svg.first_attributes.value(QStringLiteral("svg"))
                                .value(QStringLiteral("viewBox"))
                                .toString()
                                .split(QLatin1Char(' '));
    // Checked before the parts are indexed, as a failed QCOMPARE leaves the test. A box of "0 0 64
    // 64" gives four parts, the last two being width and height.
    QCOMPARE(box.size(), 4);
    QVERIFY(box[2].toDouble() > 0);
    // Compared as text, so "64" and "64.0" would count as different.
    QCOMPARE(box[2], box[3]);
}

void InstallTest::metainfo_names_the_desktop_entry() {
    const XmlLook meta =
        look_at_xml(installed(metainfo_file()),
                    {QStringLiteral("id"), QStringLiteral("launchable"), QStringLiteral("binary")});
    QVERIFY(meta.well_formed);
    QCOMPARE(meta.root, QStringLiteral("component"));
    QCOMPARE(meta.first_text.value(QStringLiteral("id")), APP_ID);
    // The launchable is the desktop file's name without its folder, so fileName strips the path.
    QCOMPARE(meta.first_text.value(QStringLiteral("launchable")),
             QFileInfo(desktop_file()).fileName());
    QCOMPARE(meta.first_text.value(QStringLiteral("binary")), QStringLiteral("nowstrip"));
    // Only the first release element is kept, so the entry for the version being built must stand
    // at the top of the list.
    QCOMPARE(
        meta.first_attributes.value(QStringLiteral("release")).value(QStringLiteral("version")),
        QStringLiteral(NOWSTRIP_VERSION));
}

// QSKIP and QFAIL return from this helper, not from the test that called it, so a caller should do
// nothing after the call.
void InstallTest::validator(const QString& tool, const QStringList& arguments) {
    const QString path = QStandardPaths::findExecutable(tool);
    if (path.isEmpty()) {
        // On a CI machine a missing tool is a failure, so the check cannot drop out unnoticed;
        // elsewhere the test is skipped.
        if (qgetenv("CI") == "true")
            QFAIL(
                qPrintable(tool + QStringLiteral(" is not installed (scripts/setup.sh --tests)")));
        QSKIP(qPrintable(tool + QStringLiteral(" is not installed (scripts/setup.sh --tests)")));
    }
    QVERIFY(run(path, arguments));
}

void InstallTest::desktop_entry_validates() {
    validator(QStringLiteral("desktop-file-validate"), {installed(desktop_file())});
}

void InstallTest::metainfo_validates() {
    // Without network access the result does not depend on whether the links in the file can be
    // reached.
    validator(QStringLiteral("appstreamcli"),
              {QStringLiteral("validate"), QStringLiteral("--no-net"), installed(metainfo_file())});
}

QTEST_GUILESS_MAIN(InstallTest)
#include "install_test.moc"
