// Statement building, the largest value of a column, the statement batch,
// the version merges, the record copy, diagnosis rows, per-thread
// connections and the kept journal of the order folders' records.

#include "RecordDatabase.h"
#include "RecordsClock.h"
#include "RecordsConnection.h"
#include "RecordsFixture.h"
#include "SqliteRows.h"
#include "TestSupport.h"
#include "TesselPlaces.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <cstring>
#include <limits>

using namespace tessel::records;

// Checks the record and settings database code by running it on throwaway SQLite files and looking
// at what lands in them. A typical test makes a file from a schema, lets CRecordDatabase or
// BuildStatement put together a statement list, runs the list with ExecSqlStatements and reads the
// result back through the fixture helpers, so that the reading does not lean on the code being
// tested. SqliteRows is tested the other way round: it is stepped side by side with Qt's own query
// and compared column by column. Slots ending in _data supply the rows for the slot of the same
// name, which fetches the columns by their names.
Q_DECLARE_METATYPE(QList<tessel::records::SqlArg>)

class TestRecordsStatements : public QObject
{
    Q_OBJECT

private:
    // One folder serves the whole run, because the test object outlives its slots; it is deleted
    // with its contents when the object goes.
    QTemporaryDir m_dir;
    // Puts the name together and creates nothing, so tests about missing files can use it
    // directly.
    QString Path(const QString& name) const { return m_dir.path() + QLatin1Char('/') + name; }
    // Makes a settings database from the schema and gives its path, or an empty string if the
    // schema could not be run. Data-driven tests call it with the same name for several rows, so
    // they count on the fixture to start the file afresh.
    QString FreshSetting(const QString& name)
    {
        const QString f = Path(name);
        if (!fixture::MakeFromSchema(f, QStringLiteral("Setting_Default.sql")))
            return QString();
        return f;
    }
    // The same for the order record tables, which live in a schema of their own: OrderTable is
    // found here, Collage and eFrame in the settings one.
    QString FreshRecord(const QString& name)
    {
        const QString f = Path(name);
        if (!fixture::MakeFromSchema(f, QStringLiteral("Record_Default.sql")))
            return QString();
        return f;
    }

    // The column of the current row against the driver's value: the value
    // itself, and what the typed reads tell of it.
    static void CompareWithDriver(const SqliteRows& rows, int c, const QVariant& expected, const QByteArray& where)
    {
        // A check that fails returns from this function alone. The calling loop goes on with the
        // next column, while Qt Test already holds the test as failed.
        const QVariant got = rows.Value(c);
        // The type is compared by itself because QVariant's equality converts between number
        // types: an integer 1 and a real 1.0 would pass the equality check below.
        QVERIFY2(got.metaType() == expected.metaType(), where.constData());
        // Qt holds a null QString equal to an empty one, so without this check NULL and '' would
        // count as the same value.
        QVERIFY2(got.isNull() == expected.isNull(), where.constData());
        QVERIFY2(got == expected, where.constData());
        QVERIFY2(got.toString().isNull() == expected.toString().isNull(), where.constData());
        // Both ways to a 32-bit number must agree: the one that reads the column and the one that
        // converts the driver's variant.
        QVERIFY2(rows.Int32(c) == ToInt32(expected), where.constData());
        // Also true for NULL, which the driver delivers as a null variant of type QString. The
        // Null and Text cases below therefore differ by isNull().
        const bool bText = expected.typeId() == QMetaType::QString;
        switch (rows.KindOf(c)) {
        case SqliteRows::Kind::Integer:
            QVERIFY2(expected.typeId() == QMetaType::LongLong, where.constData());
            QVERIFY2(rows.Integer(c) == expected.toLongLong(), where.constData());
            break;
        case SqliteRows::Kind::Real: {
            QVERIFY2(expected.typeId() == QMetaType::Double, where.constData());
            const double d = rows.Real(c), e = expected.toDouble();
            // Compares the bits, since == holds 0.0 and -0.0 to be equal.
            QVERIFY2(std::memcmp(&d, &e, sizeof d) == 0, where.constData());
            break;
        }
        case SqliteRows::Kind::Null: QVERIFY2(bText && expected.isNull(), where.constData()); break;
        case SqliteRows::Kind::Text:
            QVERIFY2(bText && !expected.isNull(), where.constData());
            QVERIFY2(rows.Text(c) == expected.toString(), where.constData());
            // Equality cannot tell an empty text from a null one, so the null state is compared
            // too: the text '' must come back empty but not null.
            QVERIFY2(rows.Text(c).isNull() == expected.toString().isNull(), where.constData());
            break;
        // Blobs come here, and so does a real under LowPrecisionInt32: the driver then gives a
        // 32-bit int, which is neither the LongLong nor the Double that the cases above demand.
        case SqliteRows::Kind::Other: QVERIFY2(!bText, where.constData()); break;
        }
        // Text() does not convert. For the real 1.5, Value(c).toString() gives "1.5" while Text(c)
        // must be null.
        if (rows.KindOf(c) != SqliteRows::Kind::Text)
            QVERIFY2(rows.Text(c).isNull(), where.constData());
    }

private slots:
    void build_data()
    {
        QTest::addColumn<QString>("tmpl");
        QTest::addColumn<QList<SqlArg>>("args");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariantList>("values");

        // The quotes have to go together with the placeholder: SQLite would read '?' as a text of
        // one question mark and not as a marker. The apostrophe in the value is not doubled, since
        // a bound value is not parsed as SQL.
        QTest::newRow("quoted text loses its quotes")
            << "Values(%1, '%2')" << QList<SqlArg>{SqlArg::I(5), SqlArg::T("Kid's frame")} << "Values(?, ?)"
            << QVariantList{qint32(5), QString("Kid's frame")};
        QTest::newRow("double quotes")
            << "Values(\"%1\")" << QList<SqlArg>{SqlArg::T("a\"b")} << "Values(?)" << QVariantList{QString("a\"b")};
        // Filling the placeholders one after another would go wrong here: "%2" put in for %1 gives
        // Values('%2', %2), and the 7 would then replace both.
        QTest::newRow("placeholder text in a value is not filled again")
            << "Values('%1', %2)" << QList<SqlArg>{SqlArg::T("%2"), SqlArg::I(7)} << "Values(?, ?)"
            << QVariantList{QString("%2"), qint32(7)};
        // Values are bound in the order of the markers in the text, not in the order of the
        // arguments: %10 comes first, so 10 is bound before 1. Arguments that no placeholder names
        // are left out.
        QTest::newRow("two digits")
            << "%10,%1" << QList<SqlArg>{SqlArg::I(1), SqlArg::I(2), SqlArg::I(3), SqlArg::I(4), SqlArg::I(5),
                                         SqlArg::I(6), SqlArg::I(7), SqlArg::I(8), SqlArg::I(9), SqlArg::I(10)}
            << "?,?" << QVariantList{qint32(10), qint32(1)};
        // There is one argument, so 12 names no value. The placeholder is then read as %1 and the
        // 2 stays behind as plain text, which gives "?2".
        QTest::newRow("one digit when the second names no value")
            << "%12" << QList<SqlArg>{SqlArg::I(4)} << "?2" << QVariantList{qint32(4)};
        // A plain ? takes the next value in the list, so a placeholder used twice needs its value
        // twice.
        QTest::newRow("repeated placeholder binds twice")
            << "'%1', '%1'" << QList<SqlArg>{SqlArg::T("x")} << "?, ?" << QVariantList{QString("x"), QString("x")};
        QTest::newRow("whole numbers: real rounded, text not a number is 0, NULL is 0")
            << "%1 %2 %3 %4" << QList<SqlArg>{SqlArg::I(2.6), SqlArg::I("abc"), SqlArg::I(QVariant()), SqlArg::I("-12")}
            << "? ? ? ?" << QVariantList{qint32(3), qint32(0), qint32(0), qint32(-12)};
        // The double 9.2233720368547758e18 is 2^63, one more than the largest qint64, and
        // 2147483648.0 is 2^31, one more than the largest qint32, so both give 0. The lower end,
        // -2^63, is exactly the smallest qint64 and is kept.
        QTest::newRow("whole numbers out of range are 0")
            << "%1 %2 %3 %4" << QList<SqlArg>{SqlArg::I64(9.2233720368547758e18), SqlArg::I64(1e300),
                                             SqlArg::I(2147483648.0), SqlArg::I64(-9.2233720368547758e18)}
            << "? ? ? ?" << QVariantList{qint64(0), qint64(0), qint32(0), qint64(std::numeric_limits<qint64>::min())};
        // A real travels as a double and not as digits in the text. Written with six significant
        // digits, 2500000.25 would become 2.5e+06.
        QTest::newRow("reals at full precision")
            << "%1 %2 %3" << QList<SqlArg>{SqlArg::R(0.1), SqlArg::R(1.0 / 3.0), SqlArg::R(2500000.25)}
            << "? ? ?" << QVariantList{0.1, 1.0 / 3.0, 2500000.25};
        // A null QString would be bound as NULL. This row alone cannot tell the two apart, so
        // build() checks the null state once more after its loop.
        QTest::newRow("NULL text is the empty text")
            << "'%1'" << QList<SqlArg>{SqlArg::T(QVariant())} << "?" << QVariantList{QString("")};
        // SQL takes no markers for table and column names, so these have to stand in the text and
        // the value list stays empty.
        QTest::newRow("known names go into the text")
            << "SELECT %1 FROM %2" << QList<SqlArg>{SqlArg::N("CollageIdNo"), SqlArg::N("Collage")}
            << "SELECT CollageIdNo FROM Collage" << QVariantList{};
    }

    void build()
    {
        QFETCH(QString, tmpl);
        QFETCH(QList<SqlArg>, args);
        QFETCH(QString, text);
        QFETCH(QVariantList, values);
        const SqlStatement s = BuildStatement(tmpl, args);
        QCOMPARE(s.strText, text);
        // Comes before the loop so that at(i) stays within the list.
        QCOMPARE(s.values.size(), values.size());
        for (int i = 0; i < values.size(); ++i) {
            QCOMPARE(s.values.at(i).typeId(), values.at(i).typeId());
            QCOMPARE(s.values.at(i), values.at(i));
        }
        // Checked apart from the loop, where QCOMPARE would take a null text for the empty one. A
        // missing value fails here as well, since value(0) then gives an invalid variant and a
        // null string.
        const QString txt = BuildStatement(QStringLiteral("'%1'"), {SqlArg::T(QVariant())}).values.value(0).toString();
        QVERIFY(!txt.isNull());
    }

    void buildRefusesUnknownNamesAndMissingValues()
    {
        // A name cannot be bound, so one that is not known makes the whole statement invalid. Put
        // into the text as it is, the second name would end the SELECT and start a DROP TABLE.
        QVERIFY(!BuildStatement(QStringLiteral("SELECT %1 FROM %2"),
                                {SqlArg::N("OrderId"), SqlArg::N("OrderTable; DROP TABLE OrderTable")})
                     .isValid());
        // %2 has no argument and no shorter reading, unlike %12 above, which can fall back to %1.
        QVERIFY(!BuildStatement(QStringLiteral("Values(%1, %2)"), {SqlArg::I(1)}).isValid());
    }

    void storedValuesArriveUnchanged()
    {
        const QString db = FreshSetting("stored.sqlite");
        QVERIFY(!db.isEmpty());
        CRecordDatabase rdb;
        // Takes the cases of build() through to a stored row: an apostrophe, a text that looks
        // like a placeholder, reals at full precision and NULL given as text.
        const SqlStatementList list{
            BuildStatement(QStringLiteral("Insert Into Collage (CollageIdNo, Name, FileName) Values(%1, '%2', '%3')"),
                           {SqlArg::I(1), SqlArg::T("Kid's frame"), SqlArg::T("%2")}),
            BuildStatement(QStringLiteral("Insert Into ItemTable (ItemID, Price1, Price2, ItemSN) Values('%1', %2, %3, '%4')"),
                           {SqlArg::T("A1"), SqlArg::R(0.1), SqlArg::R(1.0 / 3.0), SqlArg::T(QVariant())}),
        };
        QVERIFY(rdb.ExecSqlStatements(db, list));
        const QVariantList c = fixture::Rows(db, "SELECT Name, FileName FROM Collage").value(0);
        QCOMPARE(c.value(0).toString(), QString("Kid's frame"));
        QCOMPARE(c.value(1).toString(), QString("%2"));
        // The null state is asked of SQLite itself, because toString() of a NULL column compares
        // equal to the empty text.
        const QVariantList i = fixture::Rows(db, "SELECT Price1, Price2, ItemSN IS NULL, ItemSN FROM ItemTable").value(0);
        // QCOMPARE allows doubles to differ by about one part in 10^12. A price shortened to six
        // digits, such as 0.333333 for a third, would still fail.
        QCOMPARE(i.value(0).toDouble(), 0.1);
        QCOMPARE(i.value(1).toDouble(), 1.0 / 3.0);
        QCOMPARE(i.value(2).toInt(), 0);
        QCOMPARE(i.value(3).toString(), QString(""));
    }

    // The rows read through SQLite itself are the driver's values, value for
    // value: type, null-ness and value, and the whole number of each.
    void sqliteRowsReadAsTheDriver_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("bound");
        // Holds both ends of the 64-bit range, the first whole numbers beyond the 32-bit range on
        // either side, and halves of both signs, where ways of rounding differ.
        QTest::newRow("numbers") << "SELECT 1, -9223372036854775808, 9223372036854775807, 2147483648, -2147483649, "
                                    "1.5, 2.5, -2.5, 1e300, -0.0, 0.1 + 0.2"
                                 << QVariantList();
        // X'C328' is not valid UTF-8, so the cast yields a text that must be decoded just as the
        // driver decodes it. X'3132' holds the bytes of "12" but has to stay a blob.
        QTest::newRow("texts and blobs") << "SELECT 'GST', '', ' 12 ', '1,5', 'abc', 'T\u00e9\u20ac', X'3132', X'', "
                                            "CAST(X'C328' AS TEXT), NULL"
                                         << QVariantList();
        // Tax1Name repeats 'GST' with '' and NULL in between, so a text carried over from an
        // earlier row would show up as a difference.
        QTest::newRow("a table's column, repeated texts")
            << "SELECT Tax1Name, Price FROM OrderTable ORDER BY OrderId" << QVariantList();
        // The last marker stands in a sum, so its 41 has to arrive as a number that SQLite can add
        // to.
        QTest::newRow("bound values") << "SELECT ?, ?, ?, ?, ?, ? + 1" << QVariantList{7, qint64(1) << 40, 0.25,
                                                                                       QString("it's"), QVariant(), 41};
    }

    void sqliteRowsReadAsTheDriver()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantList, bound);
        const QString db = FreshRecord("rows.sqlite");
        QVERIFY(fixture::Exec(db, "Insert Into OrderTable (OrderId, Tax1Name, Price) Values (1, 'GST', 1.4), "
                                  "(2, 'GST', NULL), (3, '', '7'), (4, NULL, 3), (5, 'GST', X'00ff'), (6, 'PST', 2.5)"));
        ScopedConnection conn(QStringLiteral("rows"), db, ConnectionSettings::None);
        QVERIFY(conn.isOpen());
        // Under each precision policy of the connection (the driver turns
        // reals into whole numbers under the low ones).
        for (const QSql::NumericalPrecisionPolicy policy :
             {QSql::LowPrecisionDouble, QSql::LowPrecisionInt32, QSql::LowPrecisionInt64, QSql::HighPrecision}) {
            // Set before the query is made, because a change of policy does not reach queries that
            // are already active.
            conn.db().setNumericalPrecisionPolicy(policy);
            QSqlQuery q(conn.db());
            q.setForwardOnly(true);
            QVERIFY(q.prepare(sql));
            for (int i = 0; i < bound.size(); ++i)
                q.bindValue(i, bound.at(i));
            QVERIFY(q.exec());
            // Reads the same SQL on the same connection while q is still open, so both see the
            // same rows and the same policy.
            SqliteRows rows(conn.db(), sql, bound);
            // Asked before the first Next(): the statement was accepted and its values were bound.
            QVERIFY(rows.Succeeded());
            int n = 0;
            while (q.next()) {
                QVERIFY(rows.Next());
                for (int c = 0; c < q.record().count(); ++c) {
                    const QVariant expected = q.value(c);
                    // Names the place of a failure as policy, row and column, the last two counted
                    // from 0: "0:2:1" is policy 0, third row, second column.
                    const QByteArray where =
                        QByteArray::number(int(policy)) + ":" + QByteArray::number(n) + ":" + QByteArray::number(c);
                    CompareWithDriver(rows, c, expected, where);
                }
                ++n;
            }
            // Without a row nothing would have been compared and the test would pass for no
            // reason.
            QVERIFY(n > 0);
            QVERIFY(!rows.Next());
            // Next() also gives false on a refused statement, so this tells the plain end of the
            // rows from a failure.
            QVERIFY(rows.Succeeded());
        }
    }

    // A database that keeps its texts as UTF-16 gives them as the driver
    // does too, a lone surrogate included.
    void sqliteRowsOfAUtf16Database()
    {
        const QString db = Path("utf16.sqlite");
        ScopedConnection conn(QStringLiteral("rows16"), db, ConnectionSettings::None);
        QVERIFY(conn.isOpen());
        QSqlQuery make(conn.db());
        // SQLite fixes the encoding when the database is first written, so this has to come before
        // the first table. That is why the file is not made from a schema.
        QVERIFY(make.exec("PRAGMA encoding = 'UTF-16le'"));
        QVERIFY(make.exec("CREATE TABLE T (A)"));
        // In UTF-16le the bytes 00 D8 are the unit D800, a high surrogate that no low one follows.
        // SQLite stores it as it is, and both readers must turn it into the same QString.
        QVERIFY(make.exec(QString::fromUtf8("INSERT INTO T VALUES ('GST'), ('GST'), (''), (NULL), "
                                            "('T\u00e9\u20ac'), (CAST(X'00D8' AS TEXT)), (1.5)")));
        make.clear();
        // Ordered by rowid, so that the row number in a failure message is the place of the value
        // in the insert above.
        const QString sql = QStringLiteral("SELECT A FROM T ORDER BY rowid");
        QSqlQuery q(conn.db());
        q.setForwardOnly(true);
        QVERIFY(q.exec(sql));
        SqliteRows rows(conn.db(), sql);
        int n = 0;
        while (q.next()) {
            QVERIFY(rows.Next());
            CompareWithDriver(rows, 0, q.value(0), QByteArray::number(n));
            ++n;
        }
        QCOMPARE(n, 7);
        QVERIFY(!rows.Next());
    }

    // Only one statement, every marker bound, on an open connection.
    void sqliteRowsRefused()
    {
        const QString db = FreshRecord("refused.sqlite");
        ScopedConnection conn(QStringLiteral("rows"), db, ConnectionSettings::None);
        QVERIFY(conn.isOpen());
        // In order: a second statement after the first, a marker without a value, more values than
        // markers, a value of a type that is not bound, and a column that does not exist.
        for (const auto& [sql, bound] : QList<QPair<QString, QVariantList>>{
                 {"SELECT 1; DELETE FROM OrderTable", {}},
                 {"SELECT ?", {}},
                 {"SELECT ?", {1, 2}},
                 {"SELECT ?", {QVariant(QDate(2024, 1, 1))}},
                 {"SELECT Nothing FROM OrderTable", {}}}) {
            SqliteRows rows(conn.db(), sql, bound);
            QVERIFY2(!rows.Succeeded() && !rows.Next(), qPrintable(sql));
            // Reading after a refusal must be harmless and give an invalid value or 0, so a caller
            // that skips the check still gets no stray data.
            QVERIFY(!rows.Value(0).isValid());
            QCOMPARE(rows.Int32(0), 0);
        }
        {
            // A closing semicolon with blanks after it is not a second statement. The block ends
            // this reader before the connection is closed below.
            SqliteRows trailing(conn.db(), "SELECT 1;  \n", {});
            QVERIFY(trailing.Next());
            QCOMPARE(trailing.Int32(0), 1);
        }
        // A copy of a QSqlDatabase refers to the same connection, so closing the copy closes the
        // one held by conn.
        QSqlDatabase closed = conn.db();
        closed.close();
        SqliteRows none(closed, "SELECT 1", {});
        QVERIFY(!none.Next() && !none.Succeeded());
    }

    void maxColumnValue_data()
    {
        QTest::addColumn<QStringList>("values"); // CollageIdNo, PaperId pairs "id:paper"
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("expected");
        // -1 for a table without rows lets a caller number from the result plus one and start at
        // 0, as the merge tests further down do.
        QTest::newRow("empty table") << QStringList{} << "Collage" << "CollageIdNo" << -1;
        QTest::newRow("3, 7 and an empty value") << QStringList{"1:3", "2:7", "3:NULL"} << "Collage" << "PaperId" << 7;
        // The largest value is -2, but the result is -1: a column of negative values reads like an
        // empty table.
        QTest::newRow("-5 and -2") << QStringList{"1:-5", "2:-2"} << "Collage" << "PaperId" << -1;
        // Rows that hold nothing but NULL give 0, unlike a table without rows, which gives -1.
        QTest::newRow("only empty values") << QStringList{"1:NULL", "2:NULL"} << "Collage" << "PaperId" << 0;
        QTest::newRow("table missing in the file") << QStringList{} << "IndexPhoto" << "IndexIdNo" << -1;
        QTest::newRow("name the station does not use") << QStringList{"1:3"} << "Collage; DROP TABLE Collage" << "PaperId" << -1;
        // An expression is refused just like an unknown name. Put into the text, it would be
        // evaluated instead of read as a column.
        QTest::newRow("column the station does not use") << QStringList{"1:3"} << "Collage" << "sqlite_version()" << -1;
    }

    void maxColumnValue()
    {
        QFETCH(QStringList, values);
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(int, expected);
        // The tag of the data row goes into the file name without its blanks, so each case works
        // on a file of its own.
        const QString db = FreshSetting(QStringLiteral("max_%1.sqlite").arg(QTest::currentDataTag()).remove(' '));
        QVERIFY(!db.isEmpty());
        for (const QString& v : values) {
            // "3:NULL" becomes 3 and NULL. Both go into the SQL unquoted, which makes the second a
            // real NULL and not a text.
            const QStringList p = v.split(':');
            QVERIFY(fixture::Exec(db, QStringLiteral("INSERT INTO Collage (CollageIdNo, PaperId) VALUES (%1, %2)")
                                          .arg(p[0], p[1])));
        }
        CRecordDatabase rdb;
        QCOMPARE(rdb.GetMaxColumnValue(db, table, column), expected);
        // The table has to be there still, above all after the case whose table name carries a
        // DROP TABLE.
        QVERIFY(fixture::Value(db, "SELECT count(*) FROM sqlite_master WHERE name = 'Collage'").toInt() == 1);
    }

    void maxColumnValueMissingFile()
    {
        CRecordDatabase rdb;
        const QString f = Path("nothing-here.sqlite");
        // A missing file gives 0, while a missing table in an existing file gives -1.
        QCOMPARE(rdb.GetMaxColumnValue(f, "Collage", "CollageIdNo"), 0);
        // SQLite creates a missing file when it opens and first writes it, so asking for a value
        // must not leave an empty database behind.
        QVERIFY(!QFileInfo::exists(f));
    }

    void execStatements()
    {
        CRecordDatabase rdb;
        const QString missing = Path("missing.sqlite");
        // A missing file is a failure even with nothing to run, whereas an empty list on an
        // existing file, below, is a success.
        QVERIFY(!rdb.ExecSqlStatements(missing, {}));
        QVERIFY(!QFileInfo::exists(missing));
        const QString db = FreshSetting("exec.sqlite");
        QVERIFY(rdb.ExecSqlStatements(db, {}));

        // The statement that fails stands in the middle, so the outcome shows both whether work
        // before it is kept and whether work after it is still done.
        const SqlStatementList three{
            PlainStatement("Insert Into FunctionTable (FunctionID, FunctionName) Values(1, 'a')"),
            PlainStatement("Insert Into NoSuchTable (x) Values(1)"),
            PlainStatement("Insert Into FunctionTable (FunctionID, FunctionName) Values(2, 'b')"),
        };
        // Each alone: the first and third take effect; the failure is reported.
        QVERIFY(!rdb.ExecSqlStatements(db, three, BatchMode::EachAlone));
        QCOMPARE(fixture::Value(db, "SELECT group_concat(FunctionID) FROM FunctionTable").toString(), QString("1,2"));
        // All or nothing: none takes effect.
        QVERIFY(fixture::Exec(db, "DELETE FROM FunctionTable"));
        // The first insert succeeds before the second fails, so a count of 0 shows that it was
        // rolled back.
        QVERIFY(!rdb.ExecSqlStatements(db, three, BatchMode::AllOrNothing));
        QCOMPARE(fixture::Value(db, "SELECT count(*) FROM FunctionTable").toInt(), 0);
        // A good batch.
        QVERIFY(rdb.ExecSqlStatements(db, {three[0], three[2]}, BatchMode::AllOrNothing));
        QCOMPARE(fixture::Value(db, "SELECT count(*) FROM FunctionTable").toInt(), 2);
    }

    void execStatementsRefusedRowsAlone()
    {
        CRecordDatabase rdb;
        const QString db = FreshSetting("refused.sqlite");
        QVERIFY(fixture::Exec(db, "INSERT INTO FunctionTable (FunctionID, FunctionName) Values(4, 'mine')"));
        const SqlStatement version = PlainStatement("Update DBVersion Set Version = 7 where TableID = 1");
        // FunctionID 4 is already taken by the row inserted above, so this insert breaks the key.
        // The different names show afterwards which row stayed.
        const SqlStatement kept = PlainStatement("Insert Into FunctionTable (FunctionID, FunctionName) Values(4, 'theirs')");
        const SqlStatement fresh = PlainStatement("Insert Into FunctionTable (FunctionID, FunctionName) Values(5, 'new')");
        // A row the target refuses for an identifier it holds fails alone.
        QVERIFY(rdb.ExecSqlStatements(db, {version, kept, fresh}, BatchMode::RefusedRowsAlone));
        // The rows are sorted in an inner query because group_concat by itself promises no order.
        QCOMPARE(fixture::Value(db, "SELECT group_concat(FunctionID || FunctionName) FROM (SELECT * FROM FunctionTable ORDER BY FunctionID)").toString(),
                 QString("4mine,5new"));
        QCOMPARE(fixture::Value(db, "SELECT Version FROM DBVersion WHERE TableID = 1").toInt(), 7);
        // Any other failure rolls the batch back.
        const SqlStatement again = PlainStatement("Update DBVersion Set Version = 8 where TableID = 1");
        const SqlStatement six = PlainStatement("Insert Into FunctionTable (FunctionID, FunctionName) Values(6, 'x')");
        // A missing table is not a taken key, so the two good statements before it must be undone:
        // the version stays 7 and row 6 is not there.
        QVERIFY(!rdb.ExecSqlStatements(db, {again, six, PlainStatement("Insert Into NoSuchTable (x) Values(1)")},
                                       BatchMode::RefusedRowsAlone));
        QCOMPARE(fixture::Value(db, "SELECT Version FROM DBVersion WHERE TableID = 1").toInt(), 7);
        QCOMPARE(fixture::Value(db, "SELECT count(*) FROM FunctionTable WHERE FunctionID = 6").toInt(), 0);
    }

    void mergeMissingSource()
    {
        CRecordDatabase rdb;
        SqlStatementList list;
        // The three calls share one list, so a statement left behind by a failed merge would show
        // in the check at the end.
        QVERIFY(!rdb.IdPhotoInsert(Path("none.sqlite"), list, 0, 0, 1));
        QVERIFY(!rdb.FunctionInsert(Path("none.sqlite"), list, 0, 1));
        QVERIFY(!rdb.PrinterInsert(Path("none.sqlite"), list));
        QVERIFY(list.isEmpty());
    }

    void mergeRenumbersAndRecordsVersion_data()
    {
        QTest::addColumn<int>("lastId");
        QTest::addColumn<QString>("ids");
        // New identifiers count up from the last one in the target: after -1 come 0 and 1, after
        // 41 come 42 and 43. The source's own 7 and 8 are not kept.
        QTest::newRow("empty target") << -1 << "0,1";
        QTest::newRow("last identifier 41") << 41 << "42,43";
    }

    void mergeRenumbersAndRecordsVersion()
    {
        QFETCH(int, lastId);
        QFETCH(QString, ids);
        const QString src = FreshSetting("merge_src.sqlite");
        // Without the templates the station ships, so only the rows below count.
        QVERIFY(fixture::Exec(src, "DELETE FROM eFrame"));
        QVERIFY(fixture::Exec(src, "INSERT INTO eFrame (eFrameIdNo, PaperId, GroupName, Name, FileName, Enable, "
                                   "Version) VALUES (7, 1, 'G', 'Kid''s frame', NULL, NULL, 2)"));
        QVERIFY(fixture::Exec(src, "INSERT INTO eFrame (eFrameIdNo, PaperId, Name, Version) VALUES (8, 2, '%2', 3)"));
        // Version 1 is not above the version 1 that the merge starts from, so this row has to stay
        // out.
        QVERIFY(fixture::Exec(src, "INSERT INTO eFrame (eFrameIdNo, PaperId, Name, Version) VALUES (9, 2, 'old', 1)"));
        const QString dst = FreshSetting("merge_dst.sqlite");
        QVERIFY(fixture::Exec(dst, "DELETE FROM eFrame"));
        if (lastId >= 0)
            QVERIFY(fixture::Exec(dst, QStringLiteral("INSERT INTO eFrame (eFrameIdNo, Name) VALUES (%1, 'mine')").arg(lastId)));

        CRecordDatabase rdb;
        SqlStatementList list;
        // The target's largest identifier is read first, because the merge sees the source file
        // alone. The 1 is the version the target already has, the 3 the one it is brought to.
        QVERIFY(rdb.eFrameInsert(src, list, rdb.GetMaxColumnValue(dst, "eFrame", "eFrameIdNo"), 1, 3,
                                 VersionRow::CurrentLayout));
        // One statement for the version row and one for each of the two eFrame rows above version
        // 1.
        QCOMPARE(list.size(), 3);
        QCOMPARE(list[0].strText, QString("Update DBVersion Set Version = ? where TableID = 5"));
        QVERIFY(rdb.ExecSqlStatements(dst, list, BatchMode::AllOrNothing));
        // Leaves out the row the target had before, so just the merged identifiers are compared.
        QCOMPARE(fixture::Value(dst, "SELECT group_concat(eFrameIdNo) FROM (SELECT eFrameIdNo FROM eFrame WHERE "
                                     "Name != 'mine' ORDER BY eFrameIdNo)").toString(), ids);
        const QVariantList first = fixture::Rows(dst, "SELECT Name, FileName, Enable FROM eFrame WHERE Version = 2").value(0);
        QCOMPARE(first.value(0).toString(), QString("Kid's frame"));
        QCOMPARE(first.value(1).toString(), QString(""));
        QCOMPARE(first.value(2).toInt(), 0);
        QCOMPARE(fixture::Value(dst, "SELECT Name FROM eFrame WHERE Version = 3").toString(), QString("%2"));
        QCOMPARE(fixture::Value(dst, "SELECT Version FROM DBVersion WHERE TableID = 5").toInt(), 3);
    }

    void mergeNothingAboveVersion()
    {
        const QString src = FreshSetting("merge_none_src.sqlite");
        QVERIFY(fixture::Exec(src, "INSERT INTO Collage (CollageIdNo, Version) VALUES (1, 2)"));
        CRecordDatabase rdb;
        SqlStatementList list;
        // The source row has version 2 and the merge starts from 2. The lower bound is exclusive,
        // so no row is taken.
        QVERIFY(rdb.CollageInsert(src, list, 5, 2, 4));
        // The version row is written even when there is nothing to copy, so the target still moves
        // on to version 4.
        QCOMPARE(list.size(), 1);
        // Built twice before running: the same statements twice.
        QVERIFY(rdb.CollageInsert(src, list, 5, 2, 4));
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[0], list[1]);
    }

    void itemPricesAndCollageColumn()
    {
        const QString src = FreshSetting("items_src.sqlite");
        QVERIFY(fixture::Exec(src, "INSERT INTO ItemTable (ItemID, ItemName, Price1, Price2, Price3, Version) "
                                   "VALUES ('0012', 'Mug', 12.5, 0.1, 2500000.75, 2)"));
        // Used is 77 so that a copied value could not be mistaken for the target's default, which
        // is checked below.
        QVERIFY(fixture::Exec(src, "INSERT INTO Collage (CollageIdNo, PaperId, Name, Used, CollageSN, Version, UserDefine) "
                                   "VALUES (3, 1, 'C', 77, 'SN', 2, 1)"));
        QVERIFY(fixture::Exec(src, "INSERT INTO FunctionTable (FunctionID, FunctionName, Version) VALUES (4, 'F', 2)"));
        const QString dst = FreshSetting("items_dst.sqlite");
        CRecordDatabase rdb;
        SqlStatementList list;
        QVERIFY(rdb.ItemInsert(src, list, 1, 2));
        QVERIFY(rdb.CollageInsert(src, list, -1, 1, 2));
        // Takes no last identifier: functions keep their FunctionID, so 4 is still 4 in the
        // target. The collage above is renumbered from 3 to 0.
        QVERIFY(rdb.FunctionInsert(src, list, 1, 2));
        QVERIFY(rdb.ExecSqlStatements(dst, list, BatchMode::AllOrNothing));
        const QVariantList item = fixture::Rows(dst, "SELECT ItemID, Price1, Price2, Price3 FROM ItemTable").value(0);
        // The id has to stay a text: read as a number, '0012' would lose its leading zeros.
        QCOMPARE(item.value(0).toString(), QString("0012"));
        QCOMPARE(item.value(1).toDouble(), 12.5);
        QCOMPARE(item.value(2).toDouble(), 0.1);
        QCOMPARE(item.value(3).toDouble(), 2500000.75);
        const QVariantList col = fixture::Rows(dst, "SELECT CollageIdNo, Used, CollageSN, UserDefine FROM Collage").value(0);
        QCOMPARE(col.value(0).toInt(), 0);
        QCOMPARE(col.value(1).toInt(), 0); // position 5 keeps the target's default
        QCOMPARE(col.value(2).toString(), QString("SN"));
        QCOMPARE(col.value(3).toInt(), 1);
        QCOMPARE(fixture::Value(dst, "SELECT FunctionID FROM FunctionTable").toInt(), 4);
        // The three merges into one list each write the version of their own table, rows 1 to 3 of
        // DBVersion.
        QCOMPARE(fixture::Value(dst, "SELECT group_concat(Version) FROM (SELECT Version FROM DBVersion WHERE TableID IN (1,2,3) ORDER BY TableID)").toString(),
                 QString("2,2,2"));
    }

    void userIdPhotosAndPrinters()
    {
        const QString old = Path("old_settings.sqlite");
        QVERIFY(fixture::MakeFromFixture(old, "SettingDb_v2.sql"));
        QVERIFY(fixture::Exec(old, "INSERT INTO IdPhoto (IdNo, PaperId, Region, Name, UserDefine, Enable, Used) VALUES (1, 1, 'A', 'B', 1, 1, 0)"));
        // Has UserDefine 0, so the copy of the user's own photos must pass over it.
        QVERIFY(fixture::Exec(old, "INSERT INTO IdPhoto (IdNo, PaperId, Region, Name, UserDefine) VALUES (2, 1, 'X', 'Y', 0)"));
        QVERIFY(fixture::Exec(old, "INSERT INTO Printer (PrinterIdNo, PrinterName, SerialNum, VidPid, SerialNum_40, Gamma) VALUES (3, 'Lab''s printer', 'S1', ' 457637897', 'S1', '1.8')"));
        QVERIFY(fixture::Exec(old, "INSERT INTO Printer (PrinterIdNo, PrinterName, SerialNum, VidPid) VALUES (4, 'P2', 'S2', NULL)"));
        const QString tmp = Path("tmp_settings.sqlite");
        QVERIFY(fixture::MakeFromFixture(tmp, "SettingDb_Default.sql"));
        CRecordDatabase rdb;
        SqlStatementList list;
        // The old and the new table name their columns differently: Region arrives as RegionName
        // and Name as ApplicationName, with Area set to "User".
        QVERIFY(rdb.UserIdPhotoInsert(old, list, rdb.GetMaxColumnValue(tmp, "IdPhoto", "IdNo")));
        QCOMPARE(list.size(), 1);
        QVERIFY(rdb.PrinterInsert(old, list));
        QCOMPARE(list.size(), 3);
        QVERIFY(rdb.ExecSqlStatements(tmp, list));
        const QVariantList id = fixture::Rows(tmp, "SELECT IdNo, Area, RegionName, ApplicationName FROM IdPhoto WHERE UserDefine != 0").value(0);
        // The old IdNo 1 becomes 3, one more than the largest IdNo in the new file.
        QCOMPARE(id, (QVariantList{3, "User", "A", "B"}));
        const QList<QVariantList> p = fixture::Rows(tmp, "SELECT PrinterIdNo, PrinterName, VidPid, PrinterMode, Gamma FROM Printer ORDER BY PrinterIdNo");
        QCOMPARE(p.size(), 2);
        // Printers keep their identifiers, and the leading blank of VidPid must survive the copy.
        // PrinterMode is 2 here and 1 for the second printer, whose row gives no SerialNum_40,
        // VidPid or Gamma.
        QCOMPARE(p[0], (QVariantList{3, "Lab's printer", " 457637897", 2, "1.8"}));
        QCOMPARE(p[1].value(3).toInt(), 1);
    }

    void recordCopy()
    {
        const QString src = FreshRecord("rc_src.sqlite");
        QVERIFY(fixture::Exec(src, "INSERT INTO OrderTable (OrderId, Price, Tax1Name, Export) VALUES (5, 12.50, NULL, 1)"));
        // Leaves both columns NULL, so that the copy has to turn them into 0.0 and the empty text.
        QVERIFY(fixture::Exec(src, "UPDATE OrderTable SET Tax1Name = NULL, Price = NULL WHERE OrderId = 5"));
        QVERIFY(fixture::Exec(src, "INSERT INTO OrderTable (OrderId, Price, Tax1Name) VALUES (6, 12.50, 'Kid''s tax')"));
        // 12345678901 does not fit in 32 bits, so the item id has to be carried as a 64-bit
        // number.
        QVERIFY(fixture::Exec(src, "INSERT INTO ServiceTable (ServiceId, OrderId, Price, ItemID) VALUES (9, 6, 19.99, 12345678901)"));
        QVERIFY(fixture::Exec(src, "INSERT INTO ServiceTable (ServiceId, OrderId, ItemID) VALUES (10, 6, NULL)"));
        QVERIFY(fixture::Exec(src, "INSERT INTO ServiceTable (ServiceId, OrderId, ItemID) VALUES (11, 6, '')"));
        QVERIFY(fixture::Exec(src, "INSERT INTO Diagnosis_Table (DiagnosisId, DiagnosisTypeId) VALUES (57, 2)"));
        QVERIFY(fixture::Exec(src, "INSERT INTO System_Diagnosis_Table (SystemDiagnosisId, DiagnosisId, SystemCodeId, Note) VALUES (1, 57, 1010, 'a %2 b')"));
        QVERIFY(fixture::Exec(src, "INSERT INTO Print_Diagnosis_Table (PrintErrorId, DiagnosisId, ServiceId) VALUES (2, 57, 9)"));
        QVERIFY(fixture::Exec(src, "INSERT INTO OperationTable (OperationLocalID, Operation) VALUES (3, '100%1')"));

        CRecordDatabase rdb;
        // Starts with a statement already in the list to show that RecordInsert adds behind it.
        SqlStatementList list{PlainStatement("SELECT 1")};
        QVERIFY(rdb.RecordInsert(src, list));
        // The nine are two orders, three services, one row in each of the three diagnosis tables
        // and one operation.
        QCOMPARE(list.size(), 1 + 9);
        QCOMPARE(list[0].strText, QString("SELECT 1"));
        // The order matters for rows that refer to others: orders come before the services that
        // name them, and a diagnosis before its print and system rows.
        QVERIFY(list[1].strText.startsWith("Insert Into OrderTable"));
        QVERIFY(list[2].strText.startsWith("Insert Into OrderTable"));
        QVERIFY(list[3].strText.startsWith("Insert Into ServiceTable"));
        QVERIFY(list[5].strText.startsWith("Insert Into ServiceTable"));
        QVERIFY(list[6].strText.startsWith("Insert Into Diagnosis_Table"));
        QVERIFY(list[7].strText.startsWith("Insert Into Print_Diagnosis_Table"));
        QVERIFY(list[8].strText.startsWith("Insert Into System_Diagnosis_Table"));
        QVERIFY(list[9].strText.startsWith("Insert Into OperationTable"));
        // Takes the SELECT out again, so that the copied rows alone are run on the target.
        list.removeFirst();

        const QString dst = FreshRecord("rc_dst.sqlite");
        QVERIFY(rdb.ExecSqlStatements(dst, list));
        QCOMPARE(fixture::Rows(dst, "SELECT Price, Tax1Name, Tax1Name IS NULL, Export FROM OrderTable WHERE OrderId = 5").value(0),
                 (QVariantList{0.0, "", 0, 1}));
        QCOMPARE(fixture::Value(dst, "SELECT Tax1Name FROM OrderTable WHERE OrderId = 6").toString(), QString("Kid's tax"));
        QCOMPARE(fixture::Value(dst, "SELECT Price FROM OrderTable WHERE OrderId = 6").toDouble(), 12.5);
        QCOMPARE(fixture::Rows(dst, "SELECT Price, ItemID FROM ServiceTable WHERE ServiceId = 9").value(0), (QVariantList{19.99, qint64(12345678901)}));
        // An item id that is NULL or empty arrives as 0.
        QCOMPARE(fixture::Value(dst, "SELECT group_concat(quote(ItemID)) FROM (SELECT ItemID FROM ServiceTable WHERE ServiceId IN (10, 11) ORDER BY ServiceId)").toString(),
                 QString("0,0"));
        // Record identifiers are not renumbered, so the join still finds diagnosis 57 through its
        // system row.
        QCOMPARE(fixture::Value(dst, "SELECT d.DiagnosisId FROM Diagnosis_Table d JOIN System_Diagnosis_Table s ON s.DiagnosisId = d.DiagnosisId").toInt(), 57);
        QCOMPARE(fixture::Value(dst, "SELECT Note FROM System_Diagnosis_Table").toString(), QString("a %2 b"));
        QCOMPARE(fixture::Value(dst, "SELECT Operation FROM OperationTable").toString(), QString("100%1"));
        // Running it again: every row is refused as already there.
        QVERIFY(!rdb.ExecSqlStatements(dst, list));
        QCOMPARE(fixture::Value(dst, "SELECT count(*) FROM OrderTable").toInt(), 2);
    }

    // Item ids that a damaged or older database holds as reals: a whole one
    // within 64 bits arrives as the integer, any other stays a real.
    void recordCopyRealItemIds()
    {
        const QString src = FreshRecord("rc_real_src.sqlite");
        QVERIFY(fixture::Exec(src, "INSERT INTO OrderTable (OrderId) VALUES (6)"));
        // 9223372036854775808.0 is 2^63 and just misses the 64-bit range, while -2^63 is its
        // lowest number and still fits. 1e300 is far outside and 2.5 is not whole, so three of the
        // five stay reals.
        QVERIFY(fixture::Exec(src, "INSERT INTO ServiceTable (ServiceId, OrderId, ItemID) VALUES (1, 6, 12345678901.0), "
                                   "(2, 6, 1e300), (3, 6, 9223372036854775808.0), (4, 6, 2.5), (5, 6, -9223372036854775808.0)"));
        CRecordDatabase rdb;
        SqlStatementList list;
        QVERIFY(rdb.RecordInsert(src, list));
        const QString dst = FreshRecord("rc_real_dst.sqlite");
        QVERIFY(rdb.ExecSqlStatements(dst, list));
        // Asks for the stored type, because a real and an integer of the same value would compare
        // equal.
        QCOMPARE(fixture::Value(dst, "SELECT group_concat(typeof(ItemID)) FROM (SELECT ItemID FROM ServiceTable ORDER BY ServiceId)").toString(),
                 QString("integer,real,real,real,integer"));
        QCOMPARE(fixture::Value(dst, "SELECT ItemID FROM ServiceTable WHERE ServiceId = 1").toLongLong(), 12345678901LL);
        QCOMPARE(fixture::Value(dst, "SELECT ItemID FROM ServiceTable WHERE ServiceId = 2").toDouble(), 1e300);
        QCOMPARE(fixture::Value(dst, "SELECT ItemID FROM ServiceTable WHERE ServiceId = 5").toLongLong(), std::numeric_limits<qint64>::min());
    }

    void recordCopyEdges()
    {
        CRecordDatabase rdb;
        SqlStatementList list;
        const QString empty = FreshRecord("rc_empty.sqlite");
        // A database without records is a success with nothing to copy, not a failure.
        QVERIFY(rdb.RecordInsert(empty, list));
        QVERIFY(list.isEmpty());
        // Without OperationTable: the others still come.
        const QString noOps = FreshRecord("rc_noops.sqlite");
        QVERIFY(fixture::Exec(noOps, "DROP TABLE OperationTable"));
        QVERIFY(fixture::Exec(noOps, "INSERT INTO Diagnosis_Table (DiagnosisId) VALUES (1)"));
        QVERIFY(rdb.RecordInsert(noOps, list));
        QCOMPARE(list.size(), 1);
        // A file that holds no database.
        list.clear();
        QVERIFY(fixture::WriteFile(Path("rc_text.sqlite"), QByteArray("this is not a database at all, just text\n").repeated(40)));
        // SQLite looks at a file's content when the first statement runs and not when it opens the
        // file. The copy counts such a file as one without records and gives true.
        QVERIFY(rdb.RecordInsert(Path("rc_text.sqlite"), list));
        QVERIFY(list.isEmpty());
        // A folder that does not exist.
        QVERIFY(!rdb.RecordInsert(Path("no/such/folder/RecordDb.sqlite"), list));
        QVERIFY(list.isEmpty());
    }

    void systemDiagnosis()
    {
        tessel::test::TemporaryPlaces places;
        CRecordDatabase rdb;
        const QString kiosk = tessel::KioskFolder() + "/RecordDb.sqlite";
        // Without the database the entry is refused, and the file must not come into being through
        // the attempt.
        QVERIFY(!rdb.WriteSystemDiagnosis(1010, QString()));
        QVERIFY(!QFileInfo::exists(kiosk));

        QVERIFY(QDir().mkpath(tessel::KioskFolder()));
        QVERIFY(fixture::MakeFromSchema(kiosk, "Record_Default.sql"));
        // The existing 500 shows how numbers are given out: the two entries below become 501 and
        // 502.
        QVERIFY(fixture::Exec(kiosk, "INSERT INTO Diagnosis_Table (DiagnosisId, DiagnosisTypeId) VALUES (500, 1)"));
        // Holds the time still until the slot ends, so that the date and time columns can be
        // compared exactly.
        ScopedClock clock([] { return QDateTime(QDate(2024, 3, 3), QTime(9, 5, 7)); });
        QVERIFY(rdb.WriteSystemDiagnosis(1010, QString()));
        QVERIFY(rdb.WriteSystemDiagnosis(1011, "Lab's note"));
        const QList<QVariantList> rows = fixture::Rows(
            kiosk, "SELECT d.DiagnosisId, d.DiagnosisTypeId, d.Year, d.Month, d.Day, d.Hour, d.Minute, d.Second, "
                   "s.SystemCodeId, s.Note, s.Note IS NULL FROM Diagnosis_Table d JOIN System_Diagnosis_Table s "
                   "ON s.DiagnosisId = d.DiagnosisId ORDER BY d.DiagnosisId");
        QCOMPARE(rows.size(), 2);
        // The null note is stored as an empty text: the last 0 is the answer to Note IS NULL. The
        // 2 after the identifier is the DiagnosisTypeId that a system entry gets.
        QCOMPARE(rows[0], (QVariantList{501, 2, 2024, 3, 3, 9, 5, 7, 1010, "", 0}));
        QCOMPARE(rows[1].value(0).toInt(), 502);
        QCOMPARE(rows[1].value(9).toString(), QString("Lab's note"));
    }

    void systemLogIsOneTransaction()
    {
        CRecordDatabase rdb;
        QVERIFY(!rdb.WriteSystemLog(Path("nolog.sqlite"), 1, QString()));
        QVERIFY(!QFileInfo::exists(Path("nolog.sqlite")));
        const QString db = FreshRecord("log.sqlite");
        QVERIFY(rdb.WriteSystemLog(db, 1005, "x"));
        // With this table gone, the diagnosis row can still be written but its system row cannot.
        // The count of 1 below shows that the first half was undone.
        QVERIFY(fixture::Exec(db, "DROP TABLE System_Diagnosis_Table"));
        QVERIFY(!rdb.WriteSystemLog(db, 1006, "y"));
        QCOMPARE(fixture::Value(db, "SELECT count(*) FROM Diagnosis_Table").toInt(), 1);
        // Without Second the diagnosis row itself is refused.
        const QString old = Path("log_old.sqlite");
        QVERIFY(fixture::MakeFromFixture(old, "RecordDb_v1.sql"));
        QVERIFY(!rdb.WriteSystemLog(old, 1005, QString()));
        QCOMPARE(fixture::Value(old, "SELECT count(*) FROM Diagnosis_Table").toInt(), 0);
    }

    void connectionsArePerThread()
    {
        const QString a = FreshRecord("thread_a.sqlite");
        const QString b = FreshRecord("thread_b.sqlite");
        { ScopedConnection conn(QString(), a, ConnectionSettings::All); QVERIFY(conn.isOpen()); }
        QString workerName;
        int workerMax = 0;
        // Qt allows a connection to be used in the thread that made it, so the worker needs one of
        // its own even though both threads ask for the same empty name.
        QThread* t = QThread::create([&] {
            CRecordDatabase rdb;
            workerMax = rdb.GetMaxColumnValue(b, "DBVersion", "Version");
            workerName = ThreadConnectionName(QString());
        });
        t->start();
        // The worker writes to variables of this function, so they may be read after it has ended
        // and not before.
        QVERIFY(t->wait(10000));
        delete t;
        QCOMPARE(workerMax, 2);
        QVERIFY(workerName != ThreadConnectionName(QString()));
        // The worker opened file b under the same empty name, yet this thread's connection still
        // points to a.
        QCOMPARE(RegisteredConnection(QString()).databaseName(), a);
        QCOMPARE(RegisteredConnection(QString()).password(), QString("580379"));
        QCOMPARE(RegisteredConnection(QString()).hostName(), QString("Kelv"));
    }

    void keptJournalIsEmptiedAndRemovedOnlyWhenEmpty()
    {
        const QString db = FreshRecord("kept_journal.sqlite");
        const QString journal = db + "-journal";
        // From the second round on, the connection finds the journal that the round before left
        // behind, so reuse is tested as well as creation.
        for (int i = 0; i < 3; ++i) {
            ScopedConnection conn(QString(), db, ConnectionSettings::None);
            QVERIFY(conn.isOpen());
            // The journal mode belongs to the connection and not to the file, so it has to be set
            // again in each round.
            QVERIFY(KeepRollbackJournal(conn.db()));
            QSqlQuery q(conn.db());
            QVERIFY(q.exec("BEGIN IMMEDIATE"));
            QVERIFY(q.exec("INSERT INTO DBVersion (Version) VALUES (7)"));
            QVERIFY(q.exec("COMMIT"));
            // The journal is kept empty between transactions: a reader sees
            // no transaction to roll back.
            QCOMPARE(QFileInfo(journal).size(), qint64(0));
            QVERIFY(QFileInfo(journal).isFile());
        }
        // One row from each round, so emptying the journal lost no committed transaction.
        QCOMPARE(fixture::Value(db, "SELECT count(*) FROM DBVersion WHERE Version = 7").toInt(), 3);
        RemoveEmptyJournal(db);
        QVERIFY(!QFileInfo::exists(journal));
        // A journal with content is a transaction still to roll back.
        QVERIFY(fixture::WriteFile(journal, "not empty"));
        RemoveEmptyJournal(db);
        QVERIFY(QFileInfo::exists(journal));
    }

    // A database handed over: what its writers left beside it (an emptied
    // journal, a write-ahead log of a writer that ended without closing)
    // goes, and what the log held is in the file.
    void closedDatabaseLeavesNoSideFiles()
    {
        const QString db = FreshRecord("closed.sqlite");
        {
            ScopedConnection conn(QString(), db, ConnectionSettings::None);
            QVERIFY(KeepRollbackJournal(conn.db()));
            QSqlQuery q(conn.db());
            QVERIFY(q.exec("INSERT INTO DBVersion (Version) VALUES (5)"));
        }
        // Makes sure there is a journal to remove, or the check after CloseDatabaseFiles would
        // prove nothing.
        QVERIFY(QFileInfo::exists(db + "-journal"));
        QVERIFY(CloseDatabaseFiles(db));
        QVERIFY(!QFileInfo::exists(db + "-journal"));
        // The files of a writer in WAL mode, copied while it is open (as a
        // writer that was killed leaves them).
        const QString copy = QFileInfo(db).path() + "/closed_wal.sqlite";
        {
            ScopedConnection conn(QString(), db, ConnectionSettings::None);
            QSqlQuery q(conn.db());
            QVERIFY(q.exec("PRAGMA journal_mode=WAL") && q.next());
            QCOMPARE(q.value(0).toString(), QString("wal"));
            // Keeps SQLite from moving the log into the database file by itself, so the row
            // inserted next stays in the log.
            QVERIFY(q.exec("PRAGMA wal_autocheckpoint=0"));
            QVERIFY(q.exec("INSERT INTO DBVersion (Version) VALUES (6)"));
            // The empty suffix stands for the database itself. The copies are made while the
            // connection is open, because closing the last one would fold the log into the file
            // and delete it.
            for (const char* pszSide : {"", "-wal", "-shm"})
                QVERIFY(QFile::copy(db + pszSide, copy + pszSide));
            // Leaves WAL mode, which moves the log into the original file, so that just the copy
            // is left in the state of a killed writer.
            QVERIFY(q.exec("PRAGMA journal_mode=DELETE"));
        }
        // Shows that the copied log has content, so the row with version 6 has to be recovered
        // from it.
        QVERIFY(QFileInfo(copy + "-wal").size() > 0);
        QVERIFY(CloseDatabaseFiles(copy));
        for (const char* pszSide : {"-journal", "-wal", "-shm"})
            QVERIFY2(!QFileInfo::exists(copy + pszSide), pszSide);
        // The 5 was written in journal mode and the 6 stood in the log, so 2 means that nothing
        // was lost when the side files went.
        QCOMPARE(fixture::Value(copy, "SELECT count(*) FROM DBVersion WHERE Version IN (5, 6)").toInt(), 2);
    }

    void passwordIsASetting()
    {
        tessel::test::TemporaryPlaces places;
        // With no settings file in place, the built-in password is used.
        QCOMPARE(ConnectionPassword(), QString("580379"));
        QVERIFY(QDir().mkpath(tessel::UserDataFolder()));
        // The element's text is the name of the setting and its data attribute the value. The next
        // call already gives the new value, so the file is read again after the first one.
        QVERIFY(fixture::WriteFile(tessel::UserDataFolder() + "/837MiniLab.xml",
                                   "<?xml version=\"1.0\"?><Kelv><Section Name=\"Database\"><Key data=\"s3cret\">Password</Key></Section></Kelv>"));
        QCOMPARE(ConnectionPassword(), QString("s3cret"));
    }
};

// Runs the tests under a QCoreApplication, which is enough for the SQL driver and needs no
// display. The moc file is included below because a class with Q_OBJECT is defined in this source
// file and not in a header.
QTEST_GUILESS_MAIN(TestRecordsStatements)
#include "tst_records_statements.moc"
