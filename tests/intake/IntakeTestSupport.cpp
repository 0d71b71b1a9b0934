#include "IntakeTestSupport.h"

#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

namespace tessel::test {

bool MakeRecordsDatabase(const QString& strFolder)
{
    QDir().mkpath(strFolder);
    const QString strTarget = strFolder + QStringLiteral("/Record.sqlite");
    QFile::remove(strTarget);
    return QFile::copy(BuiltProgramFolder() + QStringLiteral("/Record_Default.sqlite"), strTarget) &&
           QFile::setPermissions(strTarget, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QStringList DiagnosisNotes(const QString& strFolder)
{
    QStringList lst;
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
    QSqlDatabase::removeDatabase(strConnection);
    return lst;
}

QStringList FilesBelow(const QString& strFolder)
{
    QStringList lst;
    QDirIterator it(strFolder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        lst << QDir(strFolder).relativeFilePath(it.next());
    lst.sort();
    return lst;
}

} // namespace tessel::test
