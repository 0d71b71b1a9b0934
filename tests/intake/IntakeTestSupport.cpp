/*
 * Sets up files for the intake tests and reads back what the station left on disk. The functions
 * share no state: each opens what it needs from the path it is given and closes it before
 * returning. Failures come back as false or an empty result, so the calling test has to check
 * them.
 */
#include "IntakeTestSupport.h"

#include "CKvMonScene5.h"
#include "KVTool5.h"
#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

namespace tessel::test {

bool MakeRecordsDatabase(const QString& strFolder)
{
    QDir().mkpath(strFolder);
    const QString strTarget = strFolder + QStringLiteral("/Record.sqlite");
    // QFile::copy never overwrites, so a database left by an earlier call has to go first.
    QFile::remove(strTarget);
    // The copy takes over the source's permissions; setting them here keeps the database writable
    // even when the default one is read-only.
    return QFile::copy(BuiltProgramFolder() + QStringLiteral("/Record_Default.sqlite"), strTarget) &&
           QFile::setPermissions(strTarget, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QStringList DiagnosisNotes(const QString& strFolder)
{
    QStringList lst;
    // Qt's connection names are global to the process, so a fresh one cannot replace a connection
    // already in use.
    const QString strConnection = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), strConnection);
        db.setDatabaseName(strFolder + QStringLiteral("/Record.sqlite"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT Note FROM System_Diagnosis_Table")))
                while (q.next())
                    lst << q.value(0).toString();
        }
        db.close();
    }
    // The block above has ended, so no QSqlDatabase or QSqlQuery still uses the connection when it
    // is removed.
    QSqlDatabase::removeDatabase(strConnection);
    return lst;
}

QStringList FilesBelow(const QString& strFolder)
{
    QStringList lst;
    QDirIterator it(strFolder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        lst << QDir(strFolder).relativeFilePath(it.next());
    // QDirIterator promises no order; sorting lets tests compare with a fixed list.
    lst.sort();
    return lst;
}

QString ProfileValue(const QString& strFile, const QString& strSection, const QString& strKey)
{
    CKVTool5 tool;
    QString v;
    tool.ReadProfile(strSection, strKey, v, QStringLiteral("<none>"), strFile);
    return v;
}

bool MakeSceneFile(const QString& strPath, int w, int h)
{
    CKVTool5 tool;
    auto* pScene = static_cast<CKvMonScene5*>(tool.CreateRZ7Class(BuiltProgramFolder() + "/CKvMonScene5"));
    if (!pScene)
        return false;
    pScene->InitialMont(300, 0, w, h, 0, 0);
    QImage photo(w, h, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    pScene->CreateImageFromQImage(nullptr, &photo, 4, 0, 0, 0, 0x3F, QString(), 0);
    const int r = pScene->SaveFile(strPath, true, 0, true, false, 40);
    // The scene is released whether or not the save succeeded, so its result is kept in r first.
    tool.ReleaseRZ7Class(&pScene);
    return r == 1;
}

bool Write(const QString& strPath, const QByteArray& bytes)
{
    QDir().mkpath(strPath.left(strPath.lastIndexOf(QLatin1Char('/'))));
    QFile f(strPath);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray Read(const QString& strPath)
{
    QFile f(strPath);
    // A missing file and an empty one look the same to the caller.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace tessel::test
