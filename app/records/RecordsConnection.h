#ifndef TESSEL_RECORDS_CONNECTION_H
#define TESSEL_RECORDS_CONNECTION_H

// The one way the station opens a database file. Every operation registers
// a connection under a fixed name (or the default connection), opens it,
// runs its statements, and closes it before it returns; a closed
// connection stays registered under its name.
//
// Connections are per thread: a name registered in the application's main
// thread is used as it stands, while in any other thread the name carries
// the thread's identity, so that a print thread or the business-day thread
// never uses or replaces a connection of another thread. No other code of
// the station calls QSqlDatabase::addDatabase.

#include <QSqlDatabase>
#include <QString>

namespace tessel::records {

// Which of the three connection settings a connection carries. The SQLite
// driver ignores all of them; they are kept for the connection table.
enum class ConnectionSettings
{
    None,
    HostName,
    All,
};

// The settings' values: host "Kelv", user "KelvUser", and the password,
// read from the key "Password" of the section "Database" of the user's
// 837MiniLab.xml, default "580379".
QString ConnectionHostName();
QString ConnectionUserName();
QString ConnectionPassword();

// The name under which a connection of this name is registered in the
// calling thread; an empty name stands for the default connection.
QString ThreadConnectionName(const QString& strName);

// Registers (replacing any earlier registration of the name in this
// thread) a SQLite connection to strFile with the given settings. It is not
// opened.
QSqlDatabase RegisterConnection(const QString& strName, const QString& strFile,
                                ConnectionSettings settings);

// The connection registered under the name in this thread (invalid when
// none), without opening it.
QSqlDatabase RegisteredConnection(const QString& strName);

// How many times a ScopedConnection has opened (or tried to open) its
// database since the program started, in all threads: checks that a path
// opens no database compare it before and after.
quint64 ScopedOpenCount();

// The order folders' client records take a row for every saved and every
// printed page, each in a transaction of its own. On such a connection the
// rollback journal is emptied after a transaction instead of deleted: a
// few hundred transactions in a row then neither make and delete a file
// each nor sync the folder each time. The database file and its safety are
// the same; an empty journal is no transaction to roll back. Call on an
// open connection, before its first write.
bool KeepRollbackJournal(QSqlDatabase& db);

// Removes the empty journal that such connections leave beside the
// database file, once none writes it any more (an order that is
// complete). A journal that holds anything belongs to a transaction that
// must still be rolled back and stays.
void RemoveEmptyJournal(const QString& strDatabase);

// Leaves a database that nothing writes any more as one closed file for
// another program to take over: a journal that holds a transaction is
// rolled back and a write-ahead log taken into the file (by one opening of
// its own), then the empty journal goes. True when no side file ("-journal",
// "-wal", "-shm") is left beside it.
bool CloseDatabaseFiles(const QString& strDatabase);

// Registers and opens a connection for the lifetime of the object and
// closes it (leaving it registered) when the object goes. Queries made on
// db() must be gone before the object is destroyed.
class ScopedConnection
{
public:
    ScopedConnection(const QString& strName, const QString& strFile, ConnectionSettings settings);
    ~ScopedConnection();
    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;

    bool isOpen() const { return m_bOpen; }
    QSqlDatabase& db() { return m_db; }
    void close();

private:
    QSqlDatabase m_db;
    bool m_bOpen = false;
};

} // namespace tessel::records

#endif
