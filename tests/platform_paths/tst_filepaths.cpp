// Stored file names resolved against a relative folder: the stored forms of
// scene files, native absolute paths, and names that climb out of the folder.

#include "FilePaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestFilePaths : public QObject
{
    Q_OBJECT
private slots:
    void storedForms_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        const QString d = "D:/orders/17";
        QTest::newRow("bare") << d << "a.jpg" << "D:/orders/17/a.jpg";
        QTest::newRow("dot slash") << d << "./a.jpg" << "D:/orders/17/a.jpg";
        QTest::newRow("dot backslash") << d << ".\\a.jpg" << "D:/orders/17/a.jpg";
        QTest::newRow("leading slash") << d << "/a.jpg" << "D:/orders/17/a.jpg";
        QTest::newRow("leading backslash") << d << "\\sub\\a.jpg" << "D:/orders/17/sub/a.jpg";
        QTest::newRow("inner backslashes") << d << "sub\\deeper\\A.JPG" << "D:/orders/17/sub/deeper/A.JPG";
        QTest::newRow("leading slash, folder") << d << "/sub/a.jpg" << "D:/orders/17/sub/a.jpg";
        QTest::newRow("drive letter") << d << "C:/x/a.jpg" << "C:/x/a.jpg";
        QTest::newRow("drive backslash") << d << "C:\\x\\a.jpg" << "C:\\x\\a.jpg";
        QTest::newRow("unc") << d << "//server/a.jpg" << "//server/a.jpg";
        QTest::newRow("inner dotdot stays inside") << d << "sub/../a.jpg" << "D:/orders/17/sub/../a.jpg";
        QTest::newRow("folder with separator") << "/srv/orders/17/" << "a.jpg" << "/srv/orders/17/a.jpg";
        QTest::newRow("empty folder") << "" << "a.jpg" << "a.jpg";
        QTest::newRow("empty folder, dots") << "" << "../a.jpg" << "../a.jpg";
        QTest::newRow("empty folder, slash") << "" << "/a.jpg" << "/a.jpg";
    }
    void storedForms()
    {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        bool boRefused = true;
        QCOMPARE(tessel::ResolveStoredFileName(folder, name, &boRefused), expected);
        QVERIFY(!boRefused);
    }

    void escapesRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("parent") << "../a.jpg";
        QTest::newRow("dot slash parent") << "./../a.jpg";
        QTest::newRow("backslashes") << "..\\..\\windows\\a.jpg";
        QTest::newRow("deeper then out") << "sub/../../a.jpg";
        QTest::newRow("leading slash") << "/../a.jpg";
        QTest::newRow("leading backslash") << "\\..\\a.jpg";
        QTest::newRow("dot backslash") << ".\\sub\\..\\..\\etc\\passwd";
    }
    void escapesRefused()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        bool boRefused = false;
        QCOMPARE(tessel::ResolveStoredFileName(dir.path(), name, &boRefused), QString());
        QVERIFY(boRefused);
        QCOMPARE(tessel::ResolveStoredFileName("D:/orders/17", name), QString());
    }

    // Native absolute paths of this platform stay as they are; stored names
    // with a leading "/" that exist below the folder are joined to it.
    void nativeAbsolute()
    {
        QTemporaryDir orders;
        QTemporaryDir photos;
        QVERIFY(QDir(orders.path()).mkpath("sub"));
        QVERIFY(QDir(photos.path()).mkpath("day"));
        const QString strPhoto = photos.path() + "/day/a.jpg";
        QFile(strPhoto).open(QIODevice::WriteOnly);

        // an existing photo elsewhere
        QCOMPARE(tessel::ResolveStoredFileName(orders.path(), strPhoto), strPhoto);
        // a new file in an existing folder elsewhere (a save target)
        const QString strTarget = photos.path() + "/day/new.kvs";
        QCOMPARE(tessel::ResolveStoredFileName(orders.path(), strTarget), strTarget);
        // a full name inside the folder
        const QString strInside = orders.path() + "/sub/b.jpg";
        QCOMPARE(tessel::ResolveStoredFileName(orders.path(), strInside), strInside);
        // a stored "/sub/b.jpg" means the folder's sub-folder
        QCOMPARE(tessel::ResolveStoredFileName(orders.path(), "/sub/b.jpg"), orders.path() + "/sub/b.jpg");
        // nothing exists anywhere: the stored meaning
        QCOMPARE(tessel::ResolveStoredFileName(orders.path(), "/nowhere-xyz/b.jpg"),
                 orders.path() + "/nowhere-xyz/b.jpg");
        // a name at the root is always joined
        QCOMPARE(tessel::ResolveStoredFileName(orders.path(), "/tmp"), orders.path() + "/tmp");
        // a native-looking name with ".." components is not taken as native
        bool boRefused = false;
        QCOMPARE(tessel::ResolveStoredFileName(orders.path(), "/../../../etc/passwd", &boRefused), QString());
        QVERIFY(boRefused);
    }
};

QTEST_GUILESS_MAIN(TestFilePaths)
#include "tst_filepaths.moc"
