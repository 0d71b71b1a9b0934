// The "Load Kiosk" dialog over kiosk orders written on the spot: reading
// the order files (hostile input), the table, the paper check and the
// hand-over, the deletion of an order, and the console's side (the ready
// check, the pruning of the waiting lists, the kiosk-order button).

#include "CJobStatus.h"
#include "CLoadOXMDialog.h"
#include "KVTool5.h"
#include "KioskOrders.h"
#include "KioskPaths.h"
#include "PaperSizeButtons.h"
#include "PrinterTable.h"
#include "PrinterTables.h"
#include "PromptLayer.h"
#include "SqlRows.h"
#include "TesselPlaces.h"
#include "TestSupport.h"
#include "UploadRemoval.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMutex>
#include <QScopeGuard>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QValidator>
#include <QtTest>

#include <functional>

using tessel::test::KioskJob;
using tessel::test::MakePrinterTable;
using tessel::test::ProfileKeys;
using tessel::test::ProfileSections;
using tessel::test::WriteProfileFile;

namespace {

QString ReadKey(const QString& strFile, const QString& strSection, const QString& strKey)
{
    CKVTool5 tool;
    QString strValue;
    tool.ReadProfile(strSection, strKey, strValue, QString(), strFile);
    return strValue;
}

// The names the station gives its own folders and files in the incoming,
// print-job and processing folders and in the backups, which no order may
// take (in another case too).
const char* const kStationNames[] = {"xml",         "XML",    "Restore",       "clientdata",
                                     "BackupJobPrinted", "BackupJobClose", "PrintedInfo", "png",
                                     "DiskSpace.xml", "ClientRecord.sqlite", "Queue1", "queue4"};

QStringList DiagnosisNotes()
{
    return tessel::test::QueryRows(tessel::UserDataFolder() + QStringLiteral("/Record.sqlite"),
                                   QStringLiteral("SELECT Note FROM System_Diagnosis_Table"));
}

// What a script saw of one box, and how it answers: the button of that text.
struct Boxes
{
    QStringList lstTexts;
    QStringList lstTitles;
    QList<QStringList> lstButtons;
    QString strAnswer = QStringLiteral("Ok");
    // Run while the box is up, before it is answered.
    std::function<void()> whileAsked;
    tessel::ScopedPromptScript script{[this](QDialog* pDialog) {
        auto* pBox = qobject_cast<QMessageBox*>(pDialog);
        if (!pBox)
            return;
        if (whileAsked)
            whileAsked();
        QString strText = pBox->text();
        if (strText.endsWith(QLatin1Char('\n')))
            strText.chop(1);
        lstTexts << strText;
        lstTitles << pBox->windowTitle();
        QStringList lst;
        QAbstractButton* pAnswer = nullptr;
        for (QAbstractButton* pButton : pBox->buttons()) {
            lst << pButton->text();
            if (pButton->text() == strAnswer)
                pAnswer = pButton;
        }
        lstButtons << lst;
        if (pAnswer)
            pAnswer->click();
    }};
};

template <typename T>
T* Named(QObject* pRoot, const char* pszName)
{
    return pRoot->findChild<T*>(QLatin1String(pszName));
}

CJobStatus* Cell(CLoadOXMDialog* pDialog, int iRow)
{
    return qobject_cast<CJobStatus*>(Named<QTableWidget>(pDialog, "OXMJobListWidget")->cellWidget(iRow, 0));
}

KioskJob Line(int iPaperId, int iQuantity, const QString& strPrice = QStringLiteral("1"))
{
    KioskJob job;
    job.iPaperId = iPaperId;
    job.iQuantity = iQuantity;
    job.extra = {{QStringLiteral("Price"), strPrice}};
    return job;
}

} // namespace

class TestLoadKiosk : public QObject
{
    Q_OBJECT

private:
    QScopedPointer<QTemporaryDir> m_dir;
    QString m_income;   // the incoming folder
    QString m_printJob; // the print-job folder; order files under its "xml"
    QHash<QString, MINILAB_PRINTER_INFO> m_printers;
    QStringList m_lstOrders;
    QStringList m_lstIncome;
    bool m_bSavePNG = false;

    MINILAB_OXM_LOAD_INFO Request()
    {
        MINILAB_OXM_LOAD_INFO info;
        info.bLanguage = 1;
        info.pbSavePNG = &m_bSavePNG;
        info.strAppFolder = tessel::ProgramFolder();
        info.strIncomeImgFolder = m_income;
        info.strPrintJobTempFolder = m_printJob;
        info.plstOrderFiles = &m_lstOrders;
        info.plstIncomeFiles = &m_lstIncome;
        info.phashPrinters = &m_printers;
        return info;
    }
    // An order as the copy thread leaves it: the upload in the incoming
    // folder, its order file copied under the print-job folder's "xml",
    // both queued.
    QString AddOrder(const QString& strName, const QList<KioskJob>& jobs, const ProfileKeys& extra = {})
    {
        const QString strIncomeXml = tessel::test::MakeKioskUpload(m_income, strName, jobs, extra);
        QDir().mkpath(m_printJob + QStringLiteral("/xml"));
        QDir().mkpath(m_printJob + QLatin1Char('/') + strName);
        for (const QString& strFile : QDir(m_income + QLatin1Char('/') + strName).entryList(QDir::Files))
            QFile::copy(m_income + QLatin1Char('/') + strName + QLatin1Char('/') + strFile,
                        m_printJob + QLatin1Char('/') + strName + QLatin1Char('/') + strFile);
        const QString strXml = m_printJob + QStringLiteral("/xml/") + strName + QStringLiteral(".xml");
        QFile::copy(strIncomeXml, strXml);
        m_lstOrders << strXml;
        m_lstIncome << strIncomeXml;
        return strXml;
    }

private slots:
    void init()
    {
        m_dir.reset(new QTemporaryDir);
        QVERIFY(m_dir->isValid());
        QVERIFY(QDir::setCurrent(tessel::ProgramFolder()));
        m_income = m_dir->filePath(QStringLiteral("Income"));
        m_printJob = m_dir->filePath(QStringLiteral("PrintJob"));
        QDir().mkpath(m_income + QStringLiteral("/xml"));
        QDir().mkpath(m_printJob);
        m_printers = MakePrinterTable({{"K69", 0, 8}, {"K68", 1, 4}, {"K46", 2, 1}, {"KUNBOUND", -1, 1}});
        m_lstOrders.clear();
        m_lstIncome.clear();
        m_bSavePNG = false;
        // A fresh records database for the diagnosis rows.
        const QString strRecords = tessel::UserDataFolder() + QStringLiteral("/Record.sqlite");
        QDir().mkpath(tessel::UserDataFolder());
        QFile::remove(strRecords);
        QVERIFY(QFile::copy(tessel::test::BuiltProgramFolder() + QStringLiteral("/Record_Default.sqlite"), strRecords));
        QVERIFY(QFile::setPermissions(strRecords, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }

    void construction();
    void filterDeleted_data();
    void filterDeleted();
    void reading_data();
    void reading();
    void fill();
    void paperCheck_data();
    void paperCheck();
    void okHandsOverCheckedOrders();
    void barcode();
    void printerClicks();
    void printerClickMovesSize();
    void deletion_data();
    void deletion();
    void deletionRemovesTheUploadWhateverItsName_data();
    void deletionRemovesTheUploadWhateverItsName();
    void deletionRemovesTheUploadOnlyAsCopied_data();
    void deletionRemovesTheUploadOnlyAsCopied();
    void deletionWaitsForTheCopysLock();
    void refillKeepsEachOrdersTick();
    void ordersChangedOutside();
    void dialogsAgainOverTheSameOrders();
    void standInPrintersAsTheyAre();
};

void TestLoadKiosk::construction()
{
    AddOrder(QStringLiteral("20100203_0001"), {Line(4, 1)}, {{QStringLiteral("Barcode"), QStringLiteral("123")}});
    MINILAB_OXM_LOAD_INFO info = Request();
    m_bSavePNG = true;
    Boxes boxes;
    CLoadOXMDialog dialog(&info, nullptr, Qt::WindowCloseButtonHint);
    QCOMPARE(dialog.size(), QSize(720, 600));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Load Kiosk"));
    struct Place
    {
        const char* pszName;
        QRect rect;
        const char* pszText;
    };
    const Place places[] = {{"OkButton", {620, 372, 90, 36}, "Ok"},
                            {"CancelButton", {620, 414, 90, 36}, "Cancel"},
                            {"SelectAllJobsButton", {10, 320, 140, 25}, "SelectAllJobs"},
                            {"UnSelectAll", {160, 320, 70, 25}, "UnSelectAll"},
                            {"_JobAttributeLabel", {470, 320, 80, 25}, "Job Attribute"},
                            {"_JobAttributeComboBox", {560, 320, 140, 20}, nullptr},
                            {"BarcodeLineEdit", {240, 320, 120, 25}, nullptr},
                            {"PaperStatusLabel", {10, 350, 200, 20}, "PaperStatus"},
                            {"PaperSizeLabel", {620, 458, 90, 20}, "PaperSize"},
                            {"PrinterListWidget", {10, 370, 600, 106}, nullptr},
                            {"OXMJobListWidget", {10, 10, 700, 300}, nullptr}};
    QList<QWidget*> lstPlaced;
    for (const Place& p : places) {
        auto* pWidget = Named<QWidget>(&dialog, p.pszName);
        QVERIFY2(pWidget, p.pszName);
        QCOMPARE(pWidget->geometry(), p.rect);
        if (p.pszText) {
            const QVariant text = pWidget->property("text");
            QCOMPARE(text.toString(), QString::fromLatin1(p.pszText));
        }
        lstPlaced << pWidget;
    }
    auto* pSave = dialog.findChild<QCheckBox*>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(pSave && pSave->text() == QStringLiteral("SavePNG"));
    QCOMPARE(pSave->geometry(), QRect(390, 320, 70, 25));
    QVERIFY(pSave->isChecked());
    lstPlaced << pSave;
    for (int i = 0; i < lstPlaced.size(); ++i)
        for (int j = i + 1; j < lstPlaced.size(); ++j)
            QVERIFY2(!lstPlaced[i]->geometry().intersects(lstPlaced[j]->geometry()),
                     qPrintable(lstPlaced[i]->objectName() + QLatin1Char('/') + lstPlaced[j]->objectName()));
    // The barcode field takes digits only and has the focus.
    auto* pBarcode = Named<QLineEdit>(&dialog, "BarcodeLineEdit");
    QString strText = QStringLiteral("123");
    int iPos = 0;
    QCOMPARE(pBarcode->validator()->validate(strText, iPos), QValidator::Acceptable);
    strText = QStringLiteral("12a");
    QVERIFY(pBarcode->validator()->validate(strText, iPos) != QValidator::Acceptable);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(pBarcode));
    // Return searches and never ends the dialog.
    pBarcode->setText(QStringLiteral("999"));
    QTest::keyClick(pBarcode, Qt::Key_Return);
    QCOMPARE(boxes.lstTexts, QStringList{QStringLiteral("No this Job!!")});
    QCOMPARE(boxes.lstTitles, QStringList{QStringLiteral("W")});
    QCOMPARE(boxes.lstButtons.first(), QStringList{QStringLiteral("Ok")});
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), 0);
    auto* pCombo = Named<QComboBox>(&dialog, "_JobAttributeComboBox");
    QCOMPARE(pCombo->count(), 1);
    QCOMPARE(pCombo->itemText(0), QStringLiteral("New Income"));
    auto* pTable = Named<QTableWidget>(&dialog, "OXMJobListWidget");
    QStringList lstHeaders;
    for (int c = 0; c < pTable->columnCount(); ++c)
        lstHeaders << pTable->horizontalHeaderItem(c)->text();
    QCOMPARE(lstHeaders, (QStringList{"", "Barcode", "StoreCode", "StationCode", "KioskName", "OXMNumber",
                                      "(PaperSize,Quantity,Price)", "Price"}));
    QCOMPARE(pTable->columnWidth(0), 60);
    QCOMPARE(pTable->columnWidth(6), 210);
    // Bound printers in slot order, the unbound one absent.
    auto* pList = Named<QListWidget>(&dialog, "PrinterListWidget");
    QStringList lstKeys;
    for (int r = 0; r < pList->count(); ++r)
        lstKeys << pList->item(r)->data(Qt::UserRole + 1).toString();
    QCOMPARE(lstKeys, (QStringList{"K69", "K68", "K46"}));
    // The size boxes in the printers' columns.
    QList<int> lstColumns;
    for (QCheckBox* pBox : dialog.findChildren<QCheckBox*>())
        if (pBox->isVisibleTo(&dialog) && pBox->objectName() != QLatin1String("OXMJobCheck") && pBox != pSave &&
            !lstColumns.contains(pBox->x()))
            lstColumns << pBox->x();
    std::sort(lstColumns.begin(), lstColumns.end());
    QCOMPARE(lstColumns, (QList<int>{40, 180, 330}));
}

void TestLoadKiosk::filterDeleted_data()
{
    QTest::addColumn<QString>("value"); // "-": no key; "!": not an order file
    QTest::addColumn<bool>("listed");
    QTest::newRow("DelJob 1") << "1" << false;
    QTest::newRow("DelJob 0") << "0" << true;
    QTest::newRow("empty") << "" << true;
    QTest::newRow("no key") << "-" << true;
    QTest::newRow("unreadable") << "!" << true;
}

void TestLoadKiosk::filterDeleted()
{
    QFETCH(QString, value);
    QFETCH(bool, listed);
    const QString strA = AddOrder(QStringLiteral("a"), {Line(4, 1)});
    const QString strB = AddOrder(QStringLiteral("b"), {Line(4, 1)});
    const QString strC = AddOrder(QStringLiteral("c"), {Line(4, 1)});
    if (value == QLatin1String("!")) {
        QFile file(strB);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("not xml");
    } else if (value != QLatin1String("-")) {
        CKVTool5().WriteProfile(QStringLiteral("BackupKiosk"), QStringLiteral("DelJob"), value, strB);
    }
    MINILAB_OXM_LOAD_INFO info = Request();
    CLoadOXMDialog dialog(&info, nullptr, Qt::WindowCloseButtonHint);
    const QStringList lstExpected = listed ? QStringList{strA, strB, strC} : QStringList{strA, strC};
    QCOMPARE(dialog.FilterDeletedJobs(QStringList{strA, strB, strC}), lstExpected);
}

void TestLoadKiosk::reading_data()
{
    QTest::addColumn<ProfileSections>("sections");
    QTest::addColumn<bool>("listed");
    QTest::addColumn<QStringList>("columns"); // Barcode .. Price, columns 1 to 7
    QTest::addColumn<uint>("missing");
    auto order = [](const ProfileKeys& info, const QList<ProfileKeys>& lines) {
        ProfileSections s{{QStringLiteral("JobInfo"), info}};
        for (int i = 0; i < lines.size(); ++i)
            s.append({QStringLiteral("Job%1").arg(i), lines.at(i)});
        return s;
    };
    const ProfileKeys base{{"Job_No", "2"}, {"Total_Pages", "5"}, {"KioskName", "K1"},
                           {"Data_Folder", "20100203_0001"}, {"Price", "12.5"}};
    const QList<ProfileKeys> twoPrints{{{"PaperId", "1"}, {"Quantity", "2"}, {"Price", "1.5"}},
                                       {{"PaperId", "1"}, {"Quantity", "3"}, {"Price", "2.5"}}};
    auto with = [&](const ProfileKeys& changes) {
        ProfileKeys keys;
        for (const auto& kv : base) {
            bool bChanged = false;
            for (const auto& c : changes)
                if (c.first == kv.first) {
                    bChanged = true;
                    if (c.second != QLatin1String("<none>"))
                        keys.append(c);
                }
            if (!bChanged)
                keys.append(kv);
        }
        for (const auto& c : changes) {
            bool bKnown = false;
            for (const auto& kv : base)
                bKnown = bKnown || kv.first == c.first;
            if (!bKnown)
                keys.append(c);
        }
        return keys;
    };
    QTest::newRow("valid") << order(base, twoPrints) << true
                           << QStringList{"", "Store", "Station", "K1", "0001", "(4x6,5,4)", "12.5"} << 0u;
    QTest::newRow("empty Total_Pages") << order(with({{"Total_Pages", ""}}), twoPrints) << false << QStringList()
                                       << 0u;
    for (const char* pszNo : {"0", "-1", "x", "1001"})
        QTest::newRow(qPrintable(QStringLiteral("Job_No %1").arg(QLatin1String(pszNo))))
            << order(with({{"Job_No", QLatin1String(pszNo)}}), twoPrints) << false << QStringList() << 0u;
    QTest::newRow("folder a_b_c") << order(with({{"Data_Folder", "a_b_c"}}), twoPrints) << true
                                  << QStringList{"", "Store", "Station", "K1", "c", "(4x6,5,4)", "12.5"} << 0u;
    QTest::newRow("folder order7") << order(with({{"Data_Folder", "order7"}}), twoPrints) << true
                                   << QStringList{"", "Store", "Station", "K1", "order7", "(4x6,5,4)", "12.5"} << 0u;
    QTest::newRow("no folder") << order(with({{"Data_Folder", "<none>"}}), twoPrints) << true
                               << QStringList{"", "Store", "Station", "K1", "xxxx", "(4x6,5,4)", "12.5"} << 0u;
    QTest::newRow("folder ../victim") << order(with({{"Data_Folder", "../victim"}}), twoPrints) << false
                                      << QStringList() << 0u;
    for (const char* pszName : kStationNames)
        QTest::newRow(qPrintable(QStringLiteral("folder %1").arg(QLatin1String(pszName))))
            << order(with({{"Data_Folder", QLatin1String(pszName)}}), twoPrints) << false << QStringList() << 0u;
    QTest::newRow("folder xml2") << order(with({{"Data_Folder", "xml2"}}), twoPrints) << true
                                 << QStringList{"", "Store", "Station", "K1", "xml2", "(4x6,5,4)", "12.5"} << 0u;
    QTest::newRow("folder Queue") << order(with({{"Data_Folder", "Queue"}}), twoPrints) << true
                                  << QStringList{"", "Store", "Station", "K1", "Queue", "(4x6,5,4)", "12.5"} << 0u;
    QTest::newRow("codes and barcode")
        << order(with({{"StationCode", "S7"}, {"StoreCode", "T9"}, {"Barcode", "4711"}}), twoPrints) << true
        << QStringList{"4711", "T9", "S7", "K1", "0001", "(4x6,5,4)", "12.5"} << 0u;
    QTest::newRow("8x10 without printer")
        << order(with({{"Job_No", "1"}}), {{{"PaperId", "5"}, {"Quantity", "1"}}}) << true
        << QStringList{"", "Store", "Station", "K1", "0001", "", "12.5"} << 16u;
    QTest::newRow("PaperId 0 and missing")
        << order(base, {{{"PaperId", "0"}, {"Quantity", "1"}}, {{"Quantity", "1"}}}) << true
        << QStringList{"", "Store", "Station", "K1", "0001", "", "12.5"} << 0x80000000u;
    QTest::newRow("Job_No 3, two sections") << order(with({{"Job_No", "3"}}), twoPrints) << true
                                            << QStringList{"", "Store", "Station", "K1", "0001", "(4x6,5,4)", "12.5"}
                                            << 0x80000000u;
    QTest::newRow("two sizes, prices") << order(with({{"Price", "1e6"}}),
                                                {{{"PaperId", "1"}, {"Quantity", "2"}, {"Price", "3.5"}},
                                                 {{"PaperId", "4"}, {"Quantity", "1"}, {"Price", "4"}}})
                                       << true
                                       << QStringList{"", "Store", "Station", "K1", "0001", "(4x6,2,3.5), (6x9,1,4)",
                                                      "1e+06"}
                                       << 0u;
    QTest::newRow("price nan") << order(with({{"Price", "nan"}}), twoPrints) << true
                               << QStringList{"", "Store", "Station", "K1", "0001", "(4x6,5,4)", "0"} << 0u;
    ProfileSections twice = order(base, twoPrints);
    twice.append({QStringLiteral("JobInfo"), ProfileKeys{{"Job_No", "0"}}});
    QTest::newRow("JobInfo twice") << twice << true
                                   << QStringList{"", "Store", "Station", "K1", "0001", "(4x6,5,4)", "12.5"} << 0u;
}

void TestLoadKiosk::reading()
{
    QFETCH(ProfileSections, sections);
    QFETCH(bool, listed);
    QFETCH(QStringList, columns);
    QFETCH(uint, missing);
    const QString strFile = m_dir->filePath(QStringLiteral("order.xml"));
    QVERIFY(WriteProfileFile(strFile, sections));
    m_lstOrders << strFile;
    MINILAB_OXM_LOAD_INFO info = Request();
    CLoadOXMDialog dialog(&info, nullptr, Qt::WindowCloseButtonHint);
    auto* pTable = Named<QTableWidget>(&dialog, "OXMJobListWidget");
    QCOMPARE(pTable->rowCount(), listed ? 1 : 0);
    if (!listed)
        return;
    QStringList lstSeen;
    for (int c = 1; c < 8; ++c)
        lstSeen << pTable->item(0, c)->text();
    QCOMPARE(lstSeen, columns);
    QCOMPARE(Cell(&dialog, 0)->m_uMissingGroupsRead, missing);
}

void TestLoadKiosk::fill()
{
    const QString strA = AddOrder(QStringLiteral("a"), {Line(1, 2), Line(4, 1)});
    const QString strBad = m_dir->filePath(QStringLiteral("bad.xml"));
    QVERIFY(WriteProfileFile(strBad, {{QStringLiteral("JobInfo"), {{"Job_No", "0"}}}}));
    m_lstOrders.insert(1, strBad);
    m_lstIncome.insert(1, strBad);
    const QString strC = AddOrder(QStringLiteral("c"), {Line(2, 1)});
    {
        MINILAB_OXM_LOAD_INFO info = Request();
        CLoadOXMDialog dialog(&info, nullptr, Qt::WindowCloseButtonHint);
        auto* pTable = Named<QTableWidget>(&dialog, "OXMJobListWidget");
        QCOMPARE(pTable->rowCount(), 2);
        QCOMPARE(Cell(&dialog, 0)->m_strXmlFile, strA);
        QCOMPARE(Cell(&dialog, 1)->m_strXmlFile, strC);
        QCOMPARE(Cell(&dialog, 1)->m_iJobIndex, 1);
        QCOMPARE(Cell(&dialog, 0)->m_boSingleSize, false);
        QCOMPARE(Cell(&dialog, 1)->m_boSingleSize, true);
        QCOMPARE(pTable->item(0, 3)->data(Qt::UserRole).toString(), strA);
        QVERIFY(!(pTable->item(0, 3)->flags() & Qt::ItemIsEditable));
        // The first fill records every row unticked.
        QCOMPARE(ReadKey(strA, "BackupKiosk", "SelectJob"), QStringLiteral("0"));
        QCOMPARE(ReadKey(strC, "BackupKiosk", "SelectJob"), QStringLiteral("0"));
        QCOMPARE(ReadKey(strBad, "BackupKiosk", "SelectJob"), QString());
        // Row 0 current with its printer selected: the first listed printer
        // that offers a size takes its lines.
        QCOMPARE(pTable->currentRow(), 0);
        QStringList lstSelected;
        auto* pList = Named<QListWidget>(&dialog, "PrinterListWidget");
        for (QListWidgetItem* pItem : pList->selectedItems())
            lstSelected << pItem->data(Qt::UserRole + 1).toString();
        lstSelected.sort();
        QCOMPARE(lstSelected, QStringList{"K69"});
        QVERIFY(!Named<QPushButton>(&dialog, "OkButton")->isEnabled());
        // The tick box and "X" report the row and the path.
        QSignalSpy ticks(Cell(&dialog, 1), &CJobStatus::checkItem);
        QSignalSpy dels(Cell(&dialog, 1), &CJobStatus::delItem);
        Boxes boxes;
        boxes.strAnswer = QStringLiteral("Cancel");
        Cell(&dialog, 1)->m_chkSelect.click();
        Cell(&dialog, 1)->m_btnDelete.click();
        QCOMPARE(ticks.count(), 1);
        QCOMPARE(ticks.first().first().toInt(), 1);
        QCOMPARE(dels.count(), 1);
        QCOMPARE(dels.first().at(1).toString(), strC);
    }
    // No rows: no printer list, no Ok.
    m_lstOrders.clear();
    MINILAB_OXM_LOAD_INFO info = Request();
    CLoadOXMDialog dialog(&info, nullptr, Qt::WindowCloseButtonHint);
    QVERIFY(!Named<QListWidget>(&dialog, "PrinterListWidget")->isEnabled());
    QVERIFY(!Named<QPushButton>(&dialog, "OkButton")->isEnabled());
}

void TestLoadKiosk::paperCheck_data()
{
    QTest::addColumn<QList<int>>("paperIds");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QString>("lack");
    QTest::addColumn<QString>("sure"); // the translation of "Are you sure not print"; empty: none
    QTest::newRow("fully served") << QList<int>{1, 4} << "Ok" << QStringList() << true << "" << "";
    const QString strAsk = QStringLiteral("No  5x7 Ribbon Type!\nAre you sure not print 5x7?");
    QTest::newRow("5x7 missing, Ok") << QList<int>{1, 2} << "Ok" << QStringList{strAsk} << true << "2" << "";
    QTest::newRow("5x7 missing, Cancel") << QList<int>{1, 2} << "Cancel" << QStringList{strAsk} << false << "" << "";
    QTest::newRow("5x7 only") << QList<int>{2} << "Ok" << QStringList{QStringLiteral("No  5x7 Ribbon Type!")} << false
                              << "" << "";
    QTest::newRow("5x7 and 8x12 missing")
        << QList<int>{1, 2, 6} << "Ok"
        << QStringList{QStringLiteral("No  5x7,8x12 Ribbon Type!\nAre you sure not print 5x7,8x12?")} << true << "34"
        << "";
    QTest::newRow("translation ending in ?")
        << QList<int>{1, 2} << "Ok" << QStringList{QStringLiteral("No  5x7 Ribbon Type!\nReally leave out 5x7?")}
        << true << "2" << "Really leave out?";
}

void TestLoadKiosk::paperCheck()
{
    QFETCH(QList<int>, paperIds);
    QFETCH(QString, answer);
    QFETCH(QStringList, texts);
    QFETCH(bool, ticked);
    QFETCH(QString, lack);
    QFETCH(QString, sure);
    QList<KioskJob> jobs;
    for (int id : paperIds)
        jobs << Line(id, 1);
    const QString strFile = AddOrder(QStringLiteral("o"), jobs);
    MINILAB_OXM_LOAD_INFO info = Request();
    // A program folder whose translation of the question ends in "?": the
    // question still has one question mark, at its end.
    QTemporaryDir program;
    if (!sure.isEmpty()) {
        QVERIFY(QDir(program.path()).mkpath(QStringLiteral("Translate")));
        QFile translation(program.filePath(QStringLiteral("Translate/Zelvio_Minilab_eng.xml")));
        QVERIFY(translation.open(QIODevice::WriteOnly));
        translation.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Kelv><Section Name=\"CLoadOXMDialog\">"
                          "<Key data=\"" + sure.toUtf8() + "\" font=\"Arial\" fontsize=\"12\">Are you sure not print</Key>"
                          "</Section></Kelv>\n");
        translation.close();
        info.strAppFolder = program.path();
    }
    CLoadOXMDialog dialog(&info, nullptr, Qt::WindowCloseButtonHint);
    Boxes boxes;
    boxes.strAnswer = answer;
    Cell(&dialog, 0)->m_chkSelect.click();
    QCOMPARE(boxes.lstTexts, texts);
    if (!texts.isEmpty())
        QCOMPARE(boxes.lstTitles.first(), QStringLiteral("Warning"));
    QCOMPARE(Cell(&dialog, 0)->m_chkSelect.isChecked(), ticked);
    QCOMPARE(ReadKey(strFile, "BackupKiosk", "SelectJob"), ticked ? QStringLiteral("1") : QStringLiteral("0"));
    QCOMPARE(ReadKey(strFile, "MinilabKiosk", "LackRibbonType"), lack);
    QCOMPARE(Named<QPushButton>(&dialog, "OkButton")->isEnabled(), ticked);
    // Unticked and ticked again, the order is checked again.
    if (ticked && !texts.isEmpty()) {
        Cell(&dialog, 0)->m_chkSelect.click();
        Cell(&dialog, 0)->m_chkSelect.click();
        QCOMPARE(boxes.lstTexts.size(), 2);
    }
    // Select-all never asks; unselect-all leaves nothing ticked.
    const int iSeen = boxes.lstTexts.size();
    Named<QPushButton>(&dialog, "SelectAllJobsButton")->click();
    QCOMPARE(boxes.lstTexts.size(), iSeen);
    QCOMPARE(Cell(&dialog, 0)->m_chkSelect.isChecked(), texts.isEmpty());
    Named<QPushButton>(&dialog, "UnSelectAll")->click();
    QVERIFY(!Cell(&dialog, 0)->m_chkSelect.isChecked());
    QCOMPARE(ReadKey(strFile, "BackupKiosk", "SelectJob"), QStringLiteral("0"));
    QVERIFY(!Named<QPushButton>(&dialog, "OkButton")->isEnabled());
}

void TestLoadKiosk::okHandsOverCheckedOrders()
{
    const QString strA = AddOrder(QStringLiteral("a"), {Line(1, 1)});
    const QString strB = AddOrder(QStringLiteral("b"), {Line(4, 1)});
    const QString strC = AddOrder(QStringLiteral("c"), {Line(1, 1), Line(3, 1)});
    const QString strD = AddOrder(QStringLiteral("d"), {Line(1, 1), Line(2, 1)});
    const QStringList lstIncome = m_lstIncome;
    MINILAB_OXM_LOAD_INFO info = Request();
    CLoadOXMDialog dialog(&info, nullptr, Qt::WindowCloseButtonHint);
    Boxes boxes;
    Cell(&dialog, 0)->m_chkSelect.click();
    Cell(&dialog, 2)->m_chkSelect.click();
    // Ticked by code but never checked: stays waiting.
    Cell(&dialog, 3)->m_chkSelect.setChecked(true);
    QVERIFY(boxes.lstTexts.isEmpty());
    Named<QPushButton>(&dialog, "OkButton")->click();
    QCOMPARE(dialog.result(), 1);
    QCOMPARE(info.hashOrderPrinters.keys().size(), 2);
    const QList<MINILAB_SELECT_PRINTER_INFO> lstA = info.hashOrderPrinters.value(strA);
    QCOMPARE(lstA.size(), 1);
    // 4x6 on the 6x9 printer: two pictures on a sheet.
    QCOMPARE(lstA.first().strPrinterKey, QStringLiteral("K69"));
    QCOMPARE(lstA.first().iPaperGroup, 1);
    QCOMPARE(lstA.first().iPrintLayout, 2);
    QCOMPARE(lstA.first().bPrinterFlag, false);
    const QList<MINILAB_SELECT_PRINTER_INFO> lstC = info.hashOrderPrinters.value(strC);
    QCOMPARE(lstC.size(), 2);
    QCOMPARE(m_lstOrders, (QStringList{strB, strD}));
    QCOMPARE(m_lstIncome, (QStringList{lstIncome.at(1), lstIncome.at(3)}));
    QCOMPARE(info.iJobAttribute, 0);
}

void TestLoadKiosk::barcode()
{
    AddOrder(QStringLiteral("a"), {Line(1, 1)}, {{QStringLiteral("Barcode"), QStringLiteral("77")}});
    AddOrder(QStringLiteral("b"), {Line(1, 1)}, {{QStringLiteral("Barcode"), QStringLiteral("88")}});
    AddOrder(QStringLiteral("c"), {Line(1, 1)}, {{QStringLiteral("Barcode"), QStringLiteral("88")}});
    MINILAB_OXM_LOAD_INFO info = Request();
    CLoadOXMDialog dialog(&info, nullptr, Qt::WindowCloseButtonHint);
    Boxes boxes;
    auto* pBarcode = Named<QLineEdit>(&dialog, "BarcodeLineEdit");
    pBarcode->setText(QStringLiteral("88"));
    QTest::keyClick(pBarcode, Qt::Key_Return);
    QVERIFY(boxes.lstTexts.isEmpty());
    QVERIFY(!Cell(&dialog, 0)->m_chkSelect.isChecked());
    QVERIFY(Cell(&dialog, 1)->m_chkSelect.isChecked());
    QVERIFY(!Cell(&dialog, 2)->m_chkSelect.isChecked());
    QCOMPARE(pBarcode->selectedText(), QStringLiteral("88"));
    QVERIFY(Named<QPushButton>(&dialog, "OkButton")->isEnabled());
}

// A click that leaves a printer selected changes no pick; one that
// deselects it gives it the current order's size it serves and selects it
// again.
void TestLoadKiosk::printerClicks()
{
    const QString strA = AddOrder(QStringLiteral("a"), {Line(1, 1)});
    MINILAB_OXM_LOAD_INFO info = Request();
    CLoadOXMDialog dialog(&info, nullptr, Qt::WindowCloseButtonHint);
    Boxes boxes;
    auto* pList = Named<QListWidget>(&dialog, "PrinterListWidget");
    QListWidgetItem* p69 = pList->item(0);
    QListWidgetItem* p46 = pList->item(2);
    QVERIFY(p69->isSelected());
    p46->setSelected(true);
    emit pList->itemClicked(p46);
    QVERIFY(p46->isSelected());
    p69->setSelected(false);
    emit pList->itemClicked(p69);
    QVERIFY(p69->isSelected());
    Cell(&dialog, 0)->m_chkSelect.click();
    Named<QPushButton>(&dialog, "OkButton")->click();
    const QList<MINILAB_SELECT_PRINTER_INFO> lst = info.hashOrderPrinters.value(strA);
    QCOMPARE(lst.size(), 1);
    QCOMPARE(lst.first().strPrinterKey, QStringLiteral("K69"));
    QVERIFY(boxes.lstTexts.isEmpty());
}

// The operator chooses the 4x6 printer for the current order's 4x6 size in
// the selector and clicks its entry off: the order's 4x6 pick moves from the
// 6x9 printer it was read with to that printer, as showing the order again
// and Ok tell.
void TestLoadKiosk::printerClickMovesSize()
{
    const QString strA = AddOrder(QStringLiteral("a"), {Line(1, 1)});
    AddOrder(QStringLiteral("b"), {Line(4, 1)});
    MINILAB_OXM_LOAD_INFO info = Request();
    CLoadOXMDialog dialog(&info, nullptr, Qt::WindowCloseButtonHint);
    Boxes boxes;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* pList = Named<QListWidget>(&dialog, "PrinterListWidget");
    auto* pTable = Named<QTableWidget>(&dialog, "OXMJobListWidget");
    auto selectedKeys = [pList] {
        QStringList lst;
        for (QListWidgetItem* pItem : pList->selectedItems())
            lst << pItem->data(Qt::UserRole + 1).toString();
        lst.sort();
        return lst;
    };
    auto clickRow = [pTable](int iRow) {
        const QRect cell = pTable->visualItemRect(pTable->item(iRow, 3));
        QTest::mouseClick(pTable->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    };
    QCOMPARE(selectedKeys(), QStringList{"K69"});
    // The 4x6 printer's only box is its 4x6 one.
    CPaperSizeCheckBox* p46Box = nullptr;
    for (CPaperSizeCheckBox* pBox : dialog.findChildren<CPaperSizeCheckBox*>())
        if (pBox->m_iPrinterRow == 2 && pBox->isVisible() && pBox->isEnabled())
            p46Box = pBox;
    QVERIFY(p46Box);
    p46Box->click();
    QVERIFY(p46Box->isChecked());
    QListWidgetItem* p46 = pList->item(2);
    QVERIFY(p46->isSelected());
    p46->setSelected(false);
    emit pList->itemClicked(p46);
    QVERIFY(p46->isSelected());
    QCOMPARE(selectedKeys(), QStringList{"K46"});
    // Away to the other order and back: the pick stays with the 4x6 printer.
    clickRow(1);
    QCOMPARE(pTable->currentRow(), 1);
    QCOMPARE(selectedKeys(), QStringList{"K69"});
    clickRow(0);
    QCOMPARE(pTable->currentRow(), 0);
    QCOMPARE(selectedKeys(), QStringList{"K46"});
    QVERIFY(p46Box->isChecked());
    Cell(&dialog, 0)->m_chkSelect.click();
    Named<QPushButton>(&dialog, "OkButton")->click();
    const QList<MINILAB_SELECT_PRINTER_INFO> lst = info.hashOrderPrinters.value(strA);
    QCOMPARE(lst.size(), 1);
    QCOMPARE(lst.first().strPrinterKey, QStringLiteral("K46"));
    QCOMPARE(lst.first().iPrintLayout, 0);
    QVERIFY(boxes.lstTexts.isEmpty());
}

void TestLoadKiosk::deletion_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("rewrite"); // Data_Folder after the dialog listed it; "-": as written
    QTest::newRow("Cancel") << "Cancel" << "-";
    QTest::newRow("Ok") << "Ok" << "-";
    QTest::newRow("Ok, folder rewritten to ../victim") << "Ok" << "../victim";
    QTest::newRow("Ok, no folder") << "Ok" << "";
    // A name of the station's own folders names no folder of the order.
    for (const char* pszName : kStationNames)
        QTest::newRow(qPrintable(QStringLiteral("Ok, folder rewritten to %1").arg(QLatin1String(pszName))))
            << "Ok" << QString::fromLatin1(pszName);
}

void TestLoadKiosk::deletion()
{
    QFETCH(QString, answer);
    QFETCH(QString, rewrite);
    AddOrder(QStringLiteral("a"), {Line(1, 1)});
    const QString strB = AddOrder(QStringLiteral("b"), {Line(1, 1)});
    const QString strBIncome = m_lstIncome.at(1);
    QDir().mkpath(m_printJob + QStringLiteral("/b/sub"));
    QVERIFY(WriteProfileFile(m_printJob + QStringLiteral("/b/p.txt"), {}));
    QVERIFY(WriteProfileFile(m_income + QStringLiteral("/b/p.txt"), {}));
    QDir().mkpath(m_dir->filePath(QStringLiteral("victim")));
    const QString strCanary = m_dir->filePath(QStringLiteral("victim/canary"));
    QVERIFY(WriteProfileFile(strCanary, {}));
    QDir().mkpath(m_printJob + QStringLiteral("/victim"));
    const QString strInnerCanary = m_printJob + QStringLiteral("/victim/canary");
    QVERIFY(WriteProfileFile(strInnerCanary, {}));
    // Canaries in the folders of the name in the incoming and print-job
    // folders ("xml" holds the other order's files already).
    QStringList lstCanaries;
    if (rewrite != QLatin1String("-") && !rewrite.isEmpty() && !rewrite.contains(QLatin1Char('/')))
        for (const QString& strRoot : {m_income, m_printJob}) {
            QDir().mkpath(strRoot + QLatin1Char('/') + rewrite);
            lstCanaries << strRoot + QLatin1Char('/') + rewrite + QStringLiteral("/canary");
            QVERIFY(WriteProfileFile(lstCanaries.last(), {}));
        }
    const QStringList lstOrders = m_lstOrders;
    const QStringList lstIncome = m_lstIncome;
    MINILAB_OXM_LOAD_INFO info = Request();
    CLoadOXMDialog dialog(&info, nullptr, Qt::WindowCloseButtonHint);
    if (rewrite != QLatin1String("-"))
        CKVTool5().WriteProfile(QStringLiteral("JobInfo"), QStringLiteral("Data_Folder"), rewrite, strB);
    Boxes boxes;
    boxes.strAnswer = answer;
    Cell(&dialog, 1)->m_btnDelete.click();
    QCOMPARE(boxes.lstTexts, QStringList{QStringLiteral("Are you sure to delete this job?")});
    QCOMPARE(boxes.lstTitles, QStringList{QStringLiteral("Attention")});
    auto* pTable = Named<QTableWidget>(&dialog, "OXMJobListWidget");
    if (answer == QLatin1String("Cancel")) {
        QCOMPARE(ReadKey(strB, "BackupKiosk", "DelJob"), QString());
        QCOMPARE(pTable->rowCount(), 2);
        QCOMPARE(m_lstOrders, lstOrders);
        return;
    }
    QVERIFY(!QFile::exists(strB));
    QCOMPARE(m_lstOrders, QStringList{lstOrders.first()});
    QCOMPARE(m_lstIncome, QStringList{lstIncome.first()});
    QCOMPARE(pTable->rowCount(), 1);
    QVERIFY(QFile::exists(strCanary));
    QVERIFY(QFile::exists(strInnerCanary));
    for (const QString& strFile : qAsConst(lstCanaries))
        QVERIFY2(QFile::exists(strFile), qPrintable(strFile));
    // The other order lost nothing.
    QVERIFY(QFile::exists(lstOrders.first()));
    QVERIFY(QFile::exists(lstIncome.first()));
    const bool bFolders = rewrite == QLatin1String("-");
    // A name that names no folder of the order is told.
    const QStringList lstNotes = DiagnosisNotes().filter(QStringLiteral("b.xml"));
    QCOMPARE(lstNotes.size(), bFolders || rewrite.isEmpty() ? 0 : 1);
    QCOMPARE(QFile::exists(strBIncome), !bFolders);
    QCOMPARE(QFile::exists(m_income + QStringLiteral("/b")), !bFolders);
    QCOMPARE(QFile::exists(m_printJob + QStringLiteral("/b/p.txt")), !bFolders);
    // A folder holding a sub-folder stays.
    QVERIFY(QFile::exists(m_printJob + QStringLiteral("/b/sub")));
}

// An order whose order file is not named after its data folder ("E.xml"
// naming "S221_0004"), or whose copy took in another name of it: Delete
// removes the upload its copy was made of (the name the copy gives as its
// upload, else its own) and the other names, while each still names the
// order's data folder; another order's file of the old form stays.
void TestLoadKiosk::deletionRemovesTheUploadWhateverItsName_data()
{
    QTest::addColumn<QString>("form"); // how the upload is named
    QTest::newRow("its own name") << "own";
    QTest::newRow("named in its copy") << "named";
    QTest::newRow("a second name taken in") << "second";
}

void TestLoadKiosk::deletionRemovesTheUploadWhateverItsName()
{
    auto read = [](const QString& strPath) {
        QFile file(strPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    auto write = [](const QString& strPath, const QByteArray& bytes) {
        QFile file(strPath);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    };
    QFETCH(QString, form);
    const QString strData = QStringLiteral("S221_0004");
    const QString strSent = tessel::test::MakeKioskUpload(m_income, strData, {Line(1, 1)});
    const QByteArray bytes = read(strSent);
    QVERIFY(QFile::remove(strSent));
    const QString strUpload = m_income + QStringLiteral("/xml/E.xml");
    QVERIFY(write(strUpload, bytes));
    QDir().mkpath(m_printJob + QStringLiteral("/xml"));
    QDir().mkpath(m_printJob + QLatin1Char('/') + strData);
    for (const QString& strFile : QDir(m_income + QLatin1Char('/') + strData).entryList(QDir::Files))
        QVERIFY(QFile::copy(m_income + QLatin1Char('/') + strData + QLatin1Char('/') + strFile,
                            m_printJob + QLatin1Char('/') + strData + QLatin1Char('/') + strFile));
    const QString strCopy = m_printJob + (form == QLatin1String("own") ? QStringLiteral("/xml/E.xml") : QStringLiteral("/xml/E_2.xml"));
    QVERIFY(write(strCopy, bytes));
    QString strSecond;
    if (form == QLatin1String("named"))
        QVERIFY(CKVTool5().WriteProfile(QStringLiteral("MinilabKiosk"), QStringLiteral("UploadFile"), QStringLiteral("E.xml"), strCopy));
    if (form == QLatin1String("second")) {
        strSecond = m_income + QStringLiteral("/xml/F.xml");
        QVERIFY(write(strSecond, bytes));
        QVERIFY(CKVTool5().WriteProfiles({{QStringLiteral("MinilabKiosk"), QStringLiteral("UploadFile"), QStringLiteral("E.xml")},
                                          {QStringLiteral("MinilabKiosk"), QStringLiteral("OtherUploads"),
                                           QStringLiteral("F.xml:") +
                                               QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex())}},
                                         strCopy));
    }
    // Another order's file under the data folder's name stays.
    const QString strOther = m_income + QStringLiteral("/xml/") + strData + QStringLiteral(".xml");
    QVERIFY(write(strOther, QByteArray(bytes).replace("S221_0004", "S221_0005")));
    m_lstOrders << strCopy;
    m_lstIncome << strUpload;
    MINILAB_OXM_LOAD_INFO info = Request();
    CLoadOXMDialog dialog(&info, nullptr, Qt::WindowCloseButtonHint);
    Boxes boxes;
    boxes.strAnswer = QStringLiteral("Ok");
    Cell(&dialog, 0)->m_btnDelete.click();
    QVERIFY(!QFile::exists(strCopy));
    QVERIFY(!QFile::exists(m_income + QLatin1Char('/') + strData));
    QVERIFY2(!QFile::exists(strUpload), "the upload its copy was made of stays in the incoming folder");
    if (!strSecond.isEmpty())
        QVERIFY2(!QFile::exists(strSecond), "the order's second name stays in the incoming folder");
    QVERIFY(QFile::exists(strOther));
    QVERIFY(m_lstOrders.isEmpty());
}

// Delete removes the upload only as the copy was made of it: a picture of
// the upload sent again after the copy (before the dialog opened, while it
// is open, or an upload in progress while the operator confirms) keeps the
// upload whole, with a row, and hands its order file to the intake as the
// order sent again; the copy goes all the same. The upload's files are
// compared and removed off the GUI thread.
void TestLoadKiosk::deletionRemovesTheUploadOnlyAsCopied_data()
{
    QTest::addColumn<QString>("when"); // when the kiosk sends a picture again
    QTest::newRow("never") << "never";
    QTest::newRow("before the dialog opened") << "before";
    QTest::newRow("while the dialog is open") << "open";
    QTest::newRow("an upload in progress while the box asks") << "asking";
}

void TestLoadKiosk::deletionRemovesTheUploadOnlyAsCopied()
{
    QFETCH(QString, when);
    KioskJob job = Line(1, 2);
    job.pictures = {tessel::test::KioskPicture{QStringLiteral("p1.jpg"), 1, QString()},
                    tessel::test::KioskPicture{QStringLiteral("p2.jpg"), 1, QString()}};
    const QString strXml = AddOrder(QStringLiteral("a"), {job});
    const QString strUploadXml = m_lstIncome.first();
    const QString strUpload = m_income + QStringLiteral("/a");
    const QString strPicture = strUpload + QStringLiteral("/p2.jpg");
    const QByteArray resent("the picture sent again");
    auto resend = [&] {
        QFile file(strPicture);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(resent), qint64(resent.size()));
    };
    if (when == QLatin1String("before"))
        resend();
    MINILAB_OXM_LOAD_INFO info = Request();
    QStringList lstKept;
    info.pfnUploadKept = [&lstKept](const QString& strKept) { lstKept << strKept; };
    CLoadOXMDialog dialog(&info, nullptr, Qt::WindowCloseButtonHint);
    if (when == QLatin1String("open"))
        resend();
    // The threads that set the upload's files aside.
    QSet<QThread*> setThreads;
    QMutex mutex;
    tessel::intake::SetUploadRemovalHook([&](tessel::intake::UploadRemovalStep step, const QString&) {
        if (step != tessel::intake::UploadRemovalStep::SetAside)
            return;
        QMutexLocker lock(&mutex);
        setThreads.insert(QThread::currentThread());
    });
    const auto unhook = qScopeGuard([] { tessel::intake::SetUploadRemovalHook({}); });
    Boxes boxes;
    const QString strInFlight = strUpload + QStringLiteral("/.p3.jpg.part");
    if (when == QLatin1String("asking"))
        boxes.whileAsked = [&] { QVERIFY(WriteProfileFile(strInFlight, {})); };
    Cell(&dialog, 0)->m_btnDelete.click();
    QCOMPARE(boxes.lstTexts, QStringList{QStringLiteral("Are you sure to delete this job?")});
    // The copy goes, and the order leaves the waiting lists.
    QVERIFY(!QFile::exists(strXml));
    QVERIFY(!QFile::exists(m_printJob + QStringLiteral("/a")));
    QVERIFY(m_lstOrders.isEmpty());
    QVERIFY(m_lstIncome.isEmpty());
    const QStringList lstRows = DiagnosisNotes().filter(QStringLiteral("stays in the incoming folder"));
    if (when == QLatin1String("never")) {
        QVERIFY(!QFile::exists(strUploadXml));
        QVERIFY(!QFile::exists(strUpload));
        QVERIFY2(lstRows.isEmpty(), qPrintable(lstRows.join(QLatin1Char('\n'))));
        QVERIFY(lstKept.isEmpty());
        QVERIFY(!setThreads.isEmpty());
        QVERIFY2(!setThreads.contains(QThread::currentThread()), "the upload was removed on the GUI thread");
        return;
    }
    QVERIFY2(QFile::exists(strUploadXml), "the upload's order file was deleted");
    QStringList lstFiles{QStringLiteral("p1.jpg"), QStringLiteral("p2.jpg")};
    if (when == QLatin1String("asking"))
        lstFiles.prepend(QStringLiteral(".p3.jpg.part"));
    QCOMPARE(QDir(strUpload).entryList(QDir::Files | QDir::Hidden, QDir::Name), lstFiles);
    if (when != QLatin1String("asking")) {
        QFile file(strPicture);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), resent);
    }
    QCOMPARE(lstRows.size(), 1);
    QVERIFY2(lstRows.first().contains(QStringLiteral("a.xml")) &&
                 lstRows.first().contains(QStringLiteral("looked at as the order sent again")),
             qPrintable(lstRows.first()));
    QCOMPARE(lstKept, QStringList{strUploadXml});
}

// Delete marks and removes the order under its copy's lock: while another
// owner holds it (the copy thread putting a re-send in place), nothing is
// marked or removed, and the dialog's window keeps turning.
void TestLoadKiosk::deletionWaitsForTheCopysLock()
{
    const QString strXml = AddOrder(QStringLiteral("a"), {Line(1, 1)});
    const QString strUploadXml = m_lstIncome.first();
    MINILAB_OXM_LOAD_INFO info = Request();
    CLoadOXMDialog dialog(&info, nullptr, Qt::WindowCloseButtonHint);
    int iOwner = 0;
    tessel::intake::OrderCopyLock lock(strXml, &iOwner);
    QVERIFY(lock.IsHeld());
    bool bTurned = false;
    bool bUntouched = false;
    QTimer::singleShot(0, &dialog, [&] {
        bTurned = true;
        bUntouched = ReadKey(strXml, "BackupKiosk", "DelJob").isEmpty() && QFile::exists(strUploadXml) &&
                     QFile::exists(m_printJob + QStringLiteral("/a"));
        lock.Unlock();
    });
    Boxes boxes;
    Cell(&dialog, 0)->m_btnDelete.click();
    QVERIFY2(bTurned, "the deletion did not wait for the copy's lock");
    QVERIFY2(bUntouched, "the order was marked or removed while another owner held its copy's lock");
    QVERIFY(!QFile::exists(strXml));
    QVERIFY(!QFile::exists(strUploadXml));
    QVERIFY(m_lstOrders.isEmpty());
}

void TestLoadKiosk::refillKeepsEachOrdersTick()
{
    const QString strA = AddOrder(QStringLiteral("a"), {Line(1, 1)});
    AddOrder(QStringLiteral("b"), {Line(1, 1)});
    AddOrder(QStringLiteral("c"), {Line(1, 1)});
    MINILAB_OXM_LOAD_INFO info = Request();
    CLoadOXMDialog dialog(&info, nullptr, Qt::WindowCloseButtonHint);
    Boxes boxes;
    Cell(&dialog, 0)->m_chkSelect.click();
    Cell(&dialog, 0)->m_btnDelete.click();
    QVERIFY(!QFile::exists(strA));
    QCOMPARE(Named<QTableWidget>(&dialog, "OXMJobListWidget")->rowCount(), 2);
    QVERIFY(!Cell(&dialog, 0)->m_chkSelect.isChecked());
    QVERIFY(!Cell(&dialog, 1)->m_chkSelect.isChecked());
    QVERIFY(!Named<QPushButton>(&dialog, "OkButton")->isEnabled());
    Named<QPushButton>(&dialog, "OkButton")->click();
    QVERIFY(info.hashOrderPrinters.isEmpty());
}

// The dialog reads each order file once, but always the file as it is: keys
// written into the files by someone else while the dialog is open are seen
// by its ticks and its refill, and kept by its own writes.
void TestLoadKiosk::ordersChangedOutside()
{
    const QString strA = AddOrder(QStringLiteral("a"), {Line(1, 1)});
    const QString strB = AddOrder(QStringLiteral("b"), {Line(1, 1)});
    const QString strC = AddOrder(QStringLiteral("c"), {Line(1, 1)});
    MINILAB_OXM_LOAD_INFO info = Request();
    CLoadOXMDialog dialog(&info, nullptr, Qt::WindowCloseButtonHint);
    Boxes boxes;
    QCOMPARE(ReadKey(strB, "BackupKiosk", "SelectJob"), QStringLiteral("0"));
    CKVTool5 tool;
    // Outside: a key of its own into a, b's mark set (the same length as the
    // dialog's), c's kiosk renamed.
    QVERIFY(tool.WriteProfile("MinilabKiosk", "Outside", "kept", strA));
    QVERIFY(tool.WriteProfile("BackupKiosk", "SelectJob", "1", strB));
    QVERIFY(tool.WriteProfile("JobInfo", "KioskName", "Kiosk9", strC));
    // The dialog's tick of a keeps the outside key.
    Cell(&dialog, 0)->m_chkSelect.click();
    QCOMPARE(ReadKey(strA, "BackupKiosk", "SelectJob"), QStringLiteral("1"));
    QCOMPARE(ReadKey(strA, "MinilabKiosk", "Outside"), QStringLiteral("kept"));
    // Unselect-all writes "0" wherever the file holds another mark.
    Named<QPushButton>(&dialog, "UnSelectAll")->click();
    for (const QString& strFile : {strA, strB, strC})
        QCOMPARE(ReadKey(strFile, "BackupKiosk", "SelectJob"), QStringLiteral("0"));
    QCOMPARE(ReadKey(strA, "MinilabKiosk", "Outside"), QStringLiteral("kept"));
    // b marked deleted outside: the refill leaves it out and shows c's new
    // kiosk name.
    QVERIFY(tool.WriteProfile("BackupKiosk", "DelJob", "1", strB));
    QVERIFY(QMetaObject::invokeMethod(&dialog, "currentIndexChanged", Q_ARG(int, 0)));
    auto* pTable = Named<QTableWidget>(&dialog, "OXMJobListWidget");
    QCOMPARE(pTable->rowCount(), 2);
    QCOMPARE(Cell(&dialog, 0)->m_strXmlFile, strA);
    QCOMPARE(Cell(&dialog, 1)->m_strXmlFile, strC);
    QCOMPARE(pTable->item(1, 4)->text(), QStringLiteral("Kiosk9"));
    // A file replaced outside by one that is no order is not listed again.
    QFile broken(strC);
    QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("<Kelv><Section Name=\"JobInfo\">");
    broken.close();
    QVERIFY(QMetaObject::invokeMethod(&dialog, "currentIndexChanged", Q_ARG(int, 0)));
    QCOMPARE(pTable->rowCount(), 1);
}

// The dialog opened again and again over the same waiting orders, their
// marks flipped each time and their files changed outside in between: every
// file holds what the framework's document writer makes of the text it held
// (byte for byte), and every dialog lists what the files hold at its opening.
void TestLoadKiosk::dialogsAgainOverTheSameOrders()
{
    const QString strA = AddOrder(QStringLiteral("a"), {Line(1, 2), Line(3, 1)});
    const QString strB = AddOrder(QStringLiteral("b"), {Line(1, 1)});
    // What the document writer makes of a file's text with one key set.
    const auto expected = [this](const QString& strFile, const char* pszSection, const char* pszKey,
                                 const char* pszValue) {
        const QString strCopy = m_dir->filePath(QStringLiteral("copy.xml"));
        QFile::remove(strCopy);
        QFile::copy(strFile, strCopy);
        QFile file(strCopy);
        QDomDocument doc;
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text) || !doc.setContent(&file))
            return QByteArray();
        file.close();
        CKVTool5 tool;
        tool.WriteProfile(pszSection, pszKey, pszValue, &doc, &file, true);
        QFile saved(strCopy);
        return saved.open(QIODevice::ReadOnly | QIODevice::Text) ? saved.readAll() : QByteArray();
    };
    const auto text = [](const QString& strFile) {
        QFile file(strFile);
        return file.open(QIODevice::ReadOnly | QIODevice::Text) ? file.readAll() : QByteArray();
    };
    Boxes boxes;
    CKVTool5 tool;
    QByteArray aTicked; // a's text after its first tick
    for (int round = 0; round < 4; ++round) {
        // Round 2: a key of its own written into a outside; round 3: a
        // put back outside to its text after the first tick.
        if (round == 2)
            QVERIFY(tool.WriteProfile("MinilabKiosk", "Outside", "kept", strA));
        if (round == 3) {
            QFile file(strA);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(aTicked);
        }
        const QByteArray aOpened = expected(strA, "BackupKiosk", "SelectJob", "0");
        const QByteArray bOpened = expected(strB, "BackupKiosk", "SelectJob", "0");
        MINILAB_OXM_LOAD_INFO info = Request();
        CLoadOXMDialog dialog(&info, nullptr, Qt::WindowCloseButtonHint);
        auto* pTable = Named<QTableWidget>(&dialog, "OXMJobListWidget");
        QCOMPARE(pTable->rowCount(), 2);
        QCOMPARE(pTable->item(0, 6)->text(), QStringLiteral("(4x6,2,1), (6x8,1,1)"));
        QCOMPARE(text(strA), aOpened);
        QCOMPARE(text(strB), bOpened);
        QCOMPARE(ReadKey(strA, "MinilabKiosk", "Outside"), round == 2 ? QStringLiteral("kept") : QString());
        const QByteArray aTick = expected(strA, "BackupKiosk", "SelectJob", "1");
        Cell(&dialog, 0)->m_chkSelect.click();
        QVERIFY(Cell(&dialog, 0)->m_chkSelect.isChecked());
        QCOMPARE(text(strA), aTick);
        if (round == 0)
            aTicked = aTick;
        const QByteArray bAll = expected(strB, "BackupKiosk", "SelectJob", "1");
        Named<QPushButton>(&dialog, "SelectAllJobsButton")->click();
        QCOMPARE(text(strB), bAll);
        QCOMPARE(text(strA), aTick);
    }
    QVERIFY(boxes.lstTexts.isEmpty());
}

// The two stand-in printers of a first start (4x6 and 6x8 paper with the
// 6x8 ribbon; 6x8 and 6x9 paper with the 6x9 ribbon), loaded as the station
// loads its printer table: each entry tells its own printer's ribbon and
// offers its own printer's sizes, and its name, its lines and the order's
// barcode show whole.
void TestLoadKiosk::standInPrintersAsTheyAre()
{
    QString strError;
    QVERIFY2(tessel::EnsurePrinterTable(tessel::UserDataFolder(), &strError), qPrintable(strError));
    m_printers = tessel::test::LoadedPrinterTable(tessel::PrinterTableFile(tessel::UserDataFolder()),
                                                  tessel::FirstStartPrinters());
    QCOMPARE(m_printers.size(), 2);
    const QString strBarcode = QStringLiteral("4006381333931");
    const QString strXml =
        AddOrder(QStringLiteral("20261228_0001"), {Line(1, 2), Line(4, 1)}, {{QStringLiteral("Barcode"), strBarcode}});
    MINILAB_OXM_LOAD_INFO info = Request();
    CLoadOXMDialog dialog(&info, nullptr, Qt::WindowCloseButtonHint);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* pList = Named<QListWidget>(&dialog, "PrinterListWidget");
    QCOMPARE(pList->count(), 2);
    // What each entry tells: its ribbon, and the sizes its column of boxes
    // offers.
    auto sizeName = [](int iGroup) {
        static const char* const kNames[] = {"4x6", "5x7", "6x8", "6x9", "8x10", "8x12"};
        for (int i = 0; i < 6; ++i)
            if (iGroup == 1 << i)
                return QString::fromLatin1(kNames[i]);
        return QStringLiteral("none");
    };
    QStringList lstTold;
    for (int r = 0; r < pList->count(); ++r) {
        QStringList lstSizes;
        for (const char* pszSize : {"4x6", "5x7", "6x8", "6x9", "8x10", "8x12"})
            for (CPaperSizeCheckBox* pBox : dialog.findChildren<CPaperSizeCheckBox*>())
                if (pBox->m_iPrinterRow == r && pBox->text() == QLatin1String(pszSize) && pBox->isVisibleTo(&dialog))
                    lstSizes << pBox->text();
        lstTold << QStringLiteral("%1: ribbon %2, sizes %3")
                       .arg(pList->item(r)->data(Qt::UserRole + 1).toString(),
                            sizeName(pList->item(r)->data(Qt::UserRole + 2).toInt()), lstSizes.join(QLatin1Char(' ')));
    }
    QCOMPARE(lstTold, (QStringList{QStringLiteral("STANDIN-1: ribbon 6x8, sizes 4x6 6x8"),
                                   QStringLiteral("STANDIN-2: ribbon 6x9, sizes 6x8 6x9")}));
    // The lines each entry draws, as an operator reads them: the whole name,
    // the ribbon and the sizes of its row, the serial number that tells the
    // two stand-ins apart, no count nobody reported, and no line wider than
    // the entry's text column.
    for (int r = 0; r < pList->count(); ++r) {
        const QListWidgetItem* pItem = pList->item(r);
        const QStringList lstLines = pItem->data(Qt::AccessibleTextRole).toString().split(QLatin1Char('\n'));
        const MINILAB_PRINTER_INFO& printer = m_printers[pItem->data(Qt::UserRole + 1).toString()];
        const bool bFirst = r == 0;
        const QStringList lstWanted{QStringLiteral("Stand-in printer"),
                                    bFirst ? QStringLiteral("4x6 6x8") : QStringLiteral("6x8 6x9"),
                                    bFirst ? QStringLiteral("6x8") : QStringLiteral("6x9"),
                                    bFirst ? QStringLiteral("S/N STANDIN-1") : QStringLiteral("S/N STANDIN-2")};
        QCOMPARE(lstLines, lstWanted);
        QCOMPARE(lstLines.mid(0, 2).join(QLatin1Char(' ')), printer.strName);
        const QFontMetrics metrics(QFont(QStringLiteral("Arial"), 8));
        // The text column: the entry less the printer picture (55 wide).
        const int iTextWidth = pList->iconSize().width() - (55 - 10);
        for (const QString& strLine : lstLines)
            QVERIFY2(metrics.horizontalAdvance(strLine) <= iTextWidth,
                     qPrintable(QStringLiteral("\"%1\": %2 px needed, %3 px in the entry")
                                    .arg(strLine)
                                    .arg(metrics.horizontalAdvance(strLine))
                                    .arg(iTextWidth)));
        // The entry shows whole in the list, without a scroll bar.
        QVERIFY2(pList->viewport()->rect().contains(pList->visualItemRect(pItem)),
                 qPrintable(QStringLiteral("entry %1,%2 %3 x %4 in a list of %5 x %6")
                                .arg(pList->visualItemRect(pItem).x()).arg(pList->visualItemRect(pItem).y())
                                .arg(pList->visualItemRect(pItem).width()).arg(pList->visualItemRect(pItem).height())
                                .arg(pList->viewport()->width()).arg(pList->viewport()->height())));
    }
    QVERIFY(!pList->verticalScrollBar()->isVisible());
    // The barcode shows whole in its column.
    auto* pTable = Named<QTableWidget>(&dialog, "OXMJobListWidget");
    QCOMPARE(pTable->rowCount(), 1);
    const QTableWidgetItem* pCode = pTable->item(0, 1);
    QCOMPARE(pCode->text(), strBarcode);
    const int iMargin = pTable->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, pTable) + 1;
    const int iNeeded = QFontMetrics(pTable->font()).horizontalAdvance(strBarcode) + 2 * iMargin;
    QVERIFY2(iNeeded <= pTable->visualItemRect(pCode).width(),
             qPrintable(QStringLiteral("barcode: %1 px shown, %2 px needed")
                            .arg(pTable->visualItemRect(pCode).width())
                            .arg(iNeeded)));
    // The wider barcode column leaves the other columns where they were:
    // the ones before the price end where they ended.
    int iBeforePrice = 0;
    for (int c = 0; c < 7; ++c)
        iBeforePrice += pTable->columnWidth(c);
    QCOMPARE(iBeforePrice, 60 + 80 + 4 * 70 + 210);
    // The order's 4x6 prints go to the printer of 4x6 paper, two to a sheet
    // of its 6x8 ribbon; its 6x9 prints to the printer of 6x9 paper.
    Boxes boxes;
    Cell(&dialog, 0)->m_chkSelect.click();
    QTest::mouseClick(Named<QPushButton>(&dialog, "OkButton"), Qt::LeftButton);
    const QList<MINILAB_SELECT_PRINTER_INFO> lstChoices = info.hashOrderPrinters.value(strXml);
    QStringList lstChosen;
    for (const MINILAB_SELECT_PRINTER_INFO& choice : lstChoices)
        lstChosen << QStringLiteral("%1 %2 %3").arg(choice.strPrinterKey).arg(choice.iPaperGroup).arg(choice.iPrintLayout);
    QCOMPARE(lstChosen, (QStringList{QStringLiteral("STANDIN-1 1 2"), QStringLiteral("STANDIN-2 8 0")}));
}

QTEST_MAIN(TestLoadKiosk)
#include "tst_load_kiosk.moc"
