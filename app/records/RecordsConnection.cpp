/*
 * Registers SQLite connections under names of the calling thread, opens them for a scope and
 * tidies the side files that SQLite leaves beside a database. Registration and lookup both go
 * through ThreadConnectionName, so a name used off the main thread finds only that thread's
 * connection. A ScopedConnection registers and opens in its constructor and closes in its
 * destructor, while the registration outlives it. CloseDatabaseFiles uses such a connection to
 * make SQLite settle pending work before it checks the disk.
 */
#include "RecordsConnection.h"

#include "KVTool5.h"
#include "TesselPlaces.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QThread>

#include <atomic>

namespace tessel::records {

namespace {
// Relaxed order is enough because the number guards no other data.
std::atomic<quint64> g_scopedOpens{0};

bool InMainThread()
{
    // Without an application object there is no main thread to compare with, so the caller counts
    // as being in it.
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}
} // namespace

QString ConnectionHostName() { return QStringLiteral("Kelv"); }

QString ConnectionUserName() { return QStringLiteral("KelvUser"); }

QString ConnectionPassword()
{
    CKVTool5 tool;
    QString strPassword;
    tool.ReadProfile(QStringLiteral("Database"), QStringLiteral("Password"), strPassword,
                     QStringLiteral("580379"), tessel::UserDataFolder() + QStringLiteral("/837MiniLab.xml"));
    return strPassword;
}

QString ThreadConnectionName(const QString& strName)
{
    const QString base = strName.isEmpty() ? QString::fromLatin1(QSqlDatabase::defaultConnection) : strName;
    if (InMainThread())
        return base;
    // For example, the name "Orders" in a thread with the id 0x1a2c becomes "Orders@thread-1a2c".
    return base + QStringLiteral("@thread-") +
           QString::number(reinterpret_cast<quintptr>(QThread::currentThreadId()), 16);
}

QSqlDatabase RegisterConnection(const QString& strName, const QString& strFile,
                                ConnectionSettings settings)
{
    const QString name = ThreadConnectionName(strName);
    // Registering a name again replaces the earlier connection of that name.
    if (QSqlDatabase::contains(name))
        QSqlDatabase::removeDatabase(name);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    if (settings != ConnectionSettings::None)
        db.setHostName(ConnectionHostName());
    if (settings == ConnectionSettings::All) {
        db.setUserName(ConnectionUserName());
        db.setPassword(ConnectionPassword());
    }
    db.setDatabaseName(strFile);
    return db;
}

bool KeepRollbackJournal(QSqlDatabase& db)
{
    QSqlQuery query(db);
    // SQLite answers with the mode now in force, which can differ from the one asked for, so the
    // returned row decides and not the success of exec alone.
    return query.exec(QStringLiteral("PRAGMA journal_mode=TRUNCATE")) && query.next() &&
           query.value(0).toString().compare(QLatin1String("truncate"), Qt::CaseInsensitive) == 0;
}

void RemoveEmptyJournal(const QString& strDatabase)
{
    const QString strJournal = strDatabase + QStringLiteral("-journal");
    const QFileInfo journal(strJournal);
    if (journal.isFile() && !journal.isSymLink() && journal.size() == 0)
        QFile::remove(strJournal);
}

bool CloseDatabaseFiles(const QString& strDatabase)
{
    const QString strJournal = strDatabase + QStringLiteral("-journal");
    const QString strWal = strDatabase + QStringLiteral("-wal");
    const QString strShm = strDatabase + QStringLiteral("-shm");
    // exists() follows links and is false for a dangling one, so the link itself is asked for too.
    auto sideFile = [](const QString& strPath) {
        const QFileInfo info(strPath);
        return info.exists() || info.isSymLink();
    };
    const QFileInfo journal(strJournal);
    const bool bHotJournal = journal.isFile() && !journal.isSymLink() && journal.size() > 0;
    // The database must already be a file, because opening a missing one would let SQLite create
    // it.
    if ((bHotJournal || sideFile(strWal)) && QFileInfo(strDatabase).isFile()) {
        // The rollback or the log's checkpoint happens as SQLite opens the
        // file; leaving the log's mode removes the log and its index.
        ScopedConnection conn(QStringLiteral("CloseDatabaseFiles"), strDatabase, ConnectionSettings::None);
        if (conn.isOpen()) {
            // The query is declared in this inner block so that it is gone before conn closes.
            QSqlQuery query(conn.db());
            query.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
        }
    }
    // This stands after the block because Qt needs each QSqlDatabase copy of a connection gone
    // before it is removed. Removing a name that was not registered does nothing.
    QSqlDatabase::removeDatabase(ThreadConnectionName(QStringLiteral("CloseDatabaseFiles")));
    RemoveEmptyJournal(strDatabase);
    return !sideFile(strJournal) && !sideFile(strWal) && !sideFile(strShm);
}

QSqlDatabase RegisteredConnection(const QString& strName)
{
    // The false keeps Qt from opening the connection as part of the lookup.
    return QSqlDatabase::database(ThreadConnectionName(strName), false);
}

ScopedConnection::ScopedConnection(const QString& strName, const QString& strFile,
                                   ConnectionSettings settings)
    : m_db(RegisterConnection(strName, strFile, settings))
{
    // Counted before the result is known, so a failed open counts as well.
    g_scopedOpens.fetch_add(1, std::memory_order_relaxed);
    m_bOpen = m_db.open();
}

quint64 ScopedOpenCount() { return g_scopedOpens.load(std::memory_order_relaxed); }

ScopedConnection::~ScopedConnection() { close(); }

void ScopedConnection::close()
{
    // May run twice: the destructor calls it again after an explicit close.
    if (m_db.isOpen())
        m_db.close();
    m_bOpen = false;
}

} // namespace tessel::records
