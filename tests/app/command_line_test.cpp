// What a start asks for, read from its command line.
#include "command_line.h"

#include <QtTest>

#include <string>
#include <vector>

using namespace nowstrip;

// Lets QTest keep a StartRequest in a table column and QFETCH take it out again, both of which go
// through the meta-type system.
Q_DECLARE_METATYPE(StartRequest)

class CommandLineTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void reads_what_a_start_asks_data();
    void reads_what_a_start_asks();
};

void CommandLineTest::reads_what_a_start_asks_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<StartRequest>("request");
    QTest::addColumn<QString>("problem");
    using R = StartRequest;
    QTest::newRow("nothing") << QStringList{} << R::show << "";
    QTest::newRow("--quit") << QStringList{"--quit"} << R::quit << "";
    QTest::newRow("--help") << QStringList{"--help"} << R::help << "";
    QTest::newRow("-h") << QStringList{"-h"} << R::help << "";
    QTest::newRow("--version") << QStringList{"--version"} << R::version << "";
    QTest::newRow("twice the same") << QStringList{"--quit", "--quit"} << R::quit << "";
    // Covers both ways a value is given: "xcb", ":1" and "a" are separate words that must be taken
    // with the option before them, or they would be reported as unexpected arguments, while
    // "-style=Fusion" carries its value itself.
    QTest::newRow("the toolkit's own, with values")
        << QStringList{"-platform", "xcb", "-style=Fusion", "--display", ":1", "-session", "a"}
        << R::show << "";
    QTest::newRow("the toolkit's own flag, then --quit")
        << QStringList{"-reverse", "--quit"} << R::quit << "";
    QTest::newRow("an unknown option")
        << QStringList{"--bogus"} << R::wrong << "unknown option: --bogus";
    QTest::newRow("-v") << QStringList{"-v"} << R::wrong << "unknown option: -v";
    // A good option first does not settle the answer: the later bad one still turns the whole
    // request into wrong.
    QTest::newRow("an unknown option after a known one")
        << QStringList{"--version", "--verbose"} << R::wrong << "unknown option: --verbose";
    QTest::newRow("a word") << QStringList{"play"} << R::wrong << "unexpected argument: play";
    // The message names the two options in the order they were given, so the next row swaps them.
    QTest::newRow("--quit --version") << QStringList{"--quit", "--version"} << R::wrong
                                      << "--quit and --version cannot go together";
    QTest::newRow("--version --quit") << QStringList{"--version", "--quit"} << R::wrong
                                      << "--version and --quit cannot go together";
    QTest::newRow("--help --quit")
        << QStringList{"--help", "--quit"} << R::wrong << "--help and --quit cannot go together";
    QTest::newRow("a toolkit option without its value")
        << QStringList{"-platform"} << R::wrong << "-platform needs a value";
}

void CommandLineTest::reads_what_a_start_asks() {
    QFETCH(QStringList, args);
    QFETCH(StartRequest, request);
    QFETCH(QString, problem);
    // The first entry stands for the program's name, as in a real argv, and must not be read as an
    // argument.
    std::vector<std::string> storage{"nowstrip"};
    for (const QString& arg : args)
        storage.push_back(arg.toStdString());
    // Pointers are taken only once storage is full: a push_back that reallocates would leave
    // earlier ones dangling.
    std::vector<char*> argv;
    for (std::string& arg : storage)
        argv.push_back(arg.data());
    std::string said;
    QCOMPARE(start_request(static_cast<int>(argv.size()), argv.data(), &said), request);
    QCOMPARE(QString::fromStdString(said), problem);
}

QTEST_GUILESS_MAIN(CommandLineTest)
#include "command_line_test.moc"
