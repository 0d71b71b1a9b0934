// Every CTest entry runs in a home of its own: the entries CTest runs side by
// side must never share a home, a user data folder or a shared documents
// folder, those made by hand for another screen size or one test function
// included.
#include <QDir>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

class TestEntryHomes : public QObject
{
    Q_OBJECT

private slots:
    void placesLieInTheEntrysHome();
    void noTwoEntriesShareAPlace();
};

// The places this process was given lie in the home of its entry; an entry of
// its own (below) gets the home it names, not the program's.
void TestEntryHomes::placesLieInTheEntrysHome()
{
    const QString home = qEnvironmentVariable("TESSEL_TEST_HOME");
    QVERIFY(!home.isEmpty());
    QCOMPARE(qEnvironmentVariable("HOME"), home);
    QCOMPARE(qEnvironmentVariable("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    QCOMPARE(qEnvironmentVariable("TESSEL_SHARED_DOCS"), home + QStringLiteral("/shared"));
    const QString expected = qEnvironmentVariable("TESSEL_EXPECT_HOME");
    if (!expected.isEmpty())
        QCOMPARE(home, expected);
}

void TestEntryHomes::noTwoEntriesShareAPlace()
{
    const QString buildDir = qEnvironmentVariable("TESSEL_BUILD_DIR");
    QVERIFY(QDir(buildDir).exists());
    QProcess ctest;
    ctest.setWorkingDirectory(buildDir);
    ctest.start(QStringLiteral("ctest"), {QStringLiteral("--show-only=json-v1")});
    QVERIFY(ctest.waitForFinished(60000));
    QCOMPARE(ctest.exitCode(), 0);
    const QJsonArray tests = QJsonDocument::fromJson(ctest.readAllStandardOutput()).object().value(QStringLiteral("tests")).toArray();
    QVERIFY(!tests.isEmpty());
    QHash<QString, QString> owners;   // "KEY=value" of a place -> the entry that has it
    QStringList shared;
    for (const QJsonValue& test : tests) {
        const QString name = test[QStringLiteral("name")].toString();
        QHash<QString, QString> places;
        for (const QJsonValue& property : test[QStringLiteral("properties")].toArray()) {
            if (property[QStringLiteral("name")].toString() != QStringLiteral("ENVIRONMENT"))
                continue;
            // Later settings of one variable win, as CTest applies them.
            for (const QJsonValue& pair : property[QStringLiteral("value")].toArray()) {
                const QString text = pair.toString();
                const QString key = text.section(QLatin1Char('='), 0, 0);
                if (key == QStringLiteral("HOME") || key == QStringLiteral("XDG_DATA_HOME")
                    || key == QStringLiteral("TESSEL_SHARED_DOCS") || key == QStringLiteral("TESSEL_TEST_HOME"))
                    places.insert(key, text);
            }
        }
        if (!places.contains(QStringLiteral("HOME"))) {
            shared << name + QStringLiteral(" has no home of its own");
            continue;
        }
        for (const QString& place : places) {
            const QString other = owners.value(place);
            if (!other.isEmpty())
                shared << QStringLiteral("%1 and %2 share %3").arg(other, name, place);
            owners.insert(place, name);
        }
    }
    QVERIFY2(shared.isEmpty(), qPrintable(shared.join(QStringLiteral("; "))));
}

QTEST_GUILESS_MAIN(TestEntryHomes)
#include "tst_entry_homes.moc"
