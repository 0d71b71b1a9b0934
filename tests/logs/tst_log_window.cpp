// The log window: its tabs and viewers, its fixed size, Escape inside a
// viewer, and its title with and without a translation entry.

#include "CLogDialog.h"
#include "CSystemLogDlg.h"
#include "CTransactionLogDlg.h"
#include "LogViewerFixture.h"
#include "PromptLayer.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTabBar>
#include <QTreeWidget>
#include <QtTest>

using namespace tessel::test::logviewers;

class TestLogWindow : public QObject
{
    Q_OBJECT

private slots:
    void opensOnTransaction()
    {
        Places places;
        QVERIFY(places.Exec({"Insert Into OrderTable (OrderId, Year, Month, Day, Price) Values(1, 2026, 3, 5, 9.5)"}));
        LOG_DIALOG_INFO info = places.Info();
        CLogDialog dialog(&info, nullptr, Qt::WindowCloseButtonHint);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.size(), QSize(660, 610));
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        QCOMPARE(dialog.TabBar()->objectName(), QStringLiteral("LogTabBar"));
        QCOMPARE(dialog.TabBar()->count(), 2);
        QCOMPARE(dialog.TabBar()->tabText(0), QStringLiteral("System"));
        QCOMPARE(dialog.TabBar()->tabText(1), QStringLiteral("Transaction"));
        QCOMPARE(dialog.TabBar()->currentIndex(), 1);
        QCOMPARE(dialog.TransactionViewer()->objectName(), QStringLiteral("TransactionLogDialog"));
        QCOMPARE(dialog.SystemViewer()->objectName(), QStringLiteral("SystemLogDialog"));
        QCOMPARE(dialog.TransactionViewer()->geometry(), QRect(10, 40, 640, 560));
        QVERIFY(dialog.TransactionViewer()->isVisible());
        QVERIFY(!dialog.SystemViewer()->isVisible());

        auto* pQuery = dialog.TransactionViewer()->findChild<QPushButton*>("QueryPushButton");
        QTest::mouseClick(pQuery, Qt::LeftButton);
        auto* pTree = dialog.TransactionViewer()->findChild<QTreeWidget*>("DBTreeWidget");
        QCOMPARE(pTree->topLevelItemCount(), 1);
        dialog.TabBar()->setCurrentIndex(0);
        QVERIFY(dialog.SystemViewer()->isVisible());
        QVERIFY(!dialog.TransactionViewer()->isVisible());
        dialog.TabBar()->setCurrentIndex(1);
        QVERIFY(dialog.TransactionViewer()->isVisible());
        QVERIFY(!dialog.SystemViewer()->isVisible());
        QCOMPARE(pTree->topLevelItemCount(), 1);
    }

    void escape_data()
    {
        QTest::addColumn<bool>("system");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("closes");
        QTest::newRow("transaction, Escape") << false << int(Qt::NoModifier) << true;
        QTest::newRow("system, Escape") << true << int(Qt::NoModifier) << true;
        QTest::newRow("transaction, Shift+Escape") << false << int(Qt::ShiftModifier) << false;
        QTest::newRow("system, Ctrl+Escape") << true << int(Qt::ControlModifier) << false;
    }

    void escape()
    {
        QFETCH(bool, system);
        QFETCH(int, modifiers);
        QFETCH(bool, closes);
        Places places;
        LOG_DIALOG_INFO info = places.Info();
        CLogDialog dialog(&info, nullptr, Qt::WindowCloseButtonHint);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.TabBar()->setCurrentIndex(system ? 0 : 1);
        QDialog* pViewer = system ? static_cast<QDialog*>(dialog.SystemViewer()) : dialog.TransactionViewer();
        QWidget* pTarget = pViewer->findChild<QTreeWidget*>();
        QVERIFY(pTarget);
        pTarget->setFocus();
        QSignalSpy finished(&dialog, &QDialog::finished);
        QTest::keyClick(pTarget, Qt::Key_Escape, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(finished.size(), closes ? 1 : 0);
        if (closes)
            QCOMPARE(finished.at(0).at(0).toInt(), 0);
        QCOMPARE(dialog.isVisible(), !closes);
        // A viewer is never hidden on its own inside an open window.
        QVERIFY(!pViewer->isHidden());
    }

    void title_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("title");
        QTest::newRow("no document") << QByteArray() << "Log";
        QTest::newRow("no entry") << QByteArray("<Kelv><Section Name=\"CLogDialog\"></Section></Kelv>") << "Log";
        QTest::newRow("translated")
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Kelv><Section Name=\"CLogDialog\">"
                          "<Key data=\"Journal\" font=\"Arial\" fontsize=\"12\">DialogTitle</Key></Section></Kelv>")
            << "Journal";
    }

    void title()
    {
        QFETCH(QByteArray, document);
        QFETCH(QString, title);
        Places places;
        if (!document.isEmpty()) {
            QDir().mkpath(places.ProgramFolder() + "/Translate");
            QFile f(places.ProgramFolder() + "/Translate/Zelvio_Minilab_eng.xml");
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(document);
        }
        LOG_DIALOG_INFO info = places.Info();
        CLogDialog dialog(&info, nullptr, Qt::WindowCloseButtonHint);
        QCOMPARE(dialog.windowTitle(), title);
    }

    // Run as the console runs it: through the prompt layer, destroyed after.
    void runsThroughThePromptLayer()
    {
        Places places;
        LOG_DIALOG_INFO info = places.Info();
        bool bSeen = false;
        tessel::ScopedPromptScript script([&](QDialog* pDialog) {
            auto* pLog = qobject_cast<CLogDialog*>(pDialog);
            bSeen = pLog && pLog->TabBar()->count() == 2 && pLog->TransactionViewer()->isVisible();
        });
        auto* pDialog = new CLogDialog(&info, nullptr, Qt::WindowCloseButtonHint);
        QCOMPARE(tessel::RunModalDialog(pDialog), 0);
        delete pDialog;
        QVERIFY(bSeen);
    }
};

QTEST_MAIN(TestLogWindow)
#include "tst_log_window.moc"
