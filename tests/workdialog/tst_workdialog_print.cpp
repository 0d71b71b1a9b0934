// Print Page handed to the main window's own priorityPrint: with a bound
// (paused) printer the page work is taken and the page's copies leave the
// work; with no printer it is refused ("No ready printer"), released whole,
// and the copies stay.

#include "C837MiniLab.h"
#include "CKVWorkImageDlg5.h"
#include "CKvListItem5.h"
#include "MinilabDialogs.h"
#include "MinilabWork.h"
#include "PhotoFiles.h"
#include "PromptLayer.h"
#include "RoadDriver.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QDir>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const QString kSerial = QStringLiteral("SN-PAGE");

// Hands out the address of the station's own list, not a copy, so the dialog built over it and the
// station add and remove works in the same place.
class StationProbe : public C837MiniLab
{
public:
    StationProbe() : C837MiniLab(0, 0, QString()) {}
    QList<MINILAB_WORK_INFO*>* OpenWorks() { return &m_lstEditWorks; }
};

// A station with one bound, paused printer (or none), a loose work of eight
// pictures with records and the work dialog over it, Print connected to
// the station's priorityPrint.
struct PrintStation
{
    // Declared first and so destroyed last: the folder outlives the station and the dialog, which
    // work on files inside it.
    QTemporaryDir dir;
    std::unique_ptr<StationProbe> pStation;
    QStringList lstPrompts;
    tessel::ScopedPromptScript script{[this](QDialog* p) {
        // Only message boxes are recorded; another kind of dialog would be closed with result 0
        // and leave no trace in lstPrompts.
        if (auto* pBox = qobject_cast<QMessageBox*>(p))
            lstPrompts << pBox->text().trimmed();
        p->done(0);
    }};
    int iCurrent = 0;
    int iEditCounter = 0;
    // The dialog is given the address of this struct, and the struct points at iCurrent and
    // iEditCounter, so a PrintStation must stay where it was built.
    MINILAB_WORKDLG_INFO info;
    std::unique_ptr<CKVWorkImageDlg5> dialog;
    MINILAB_WORK_INFO* pWork = nullptr;

    explicit PrintStation(bool bPrinter)
    {
        tessel::road::RoadOptions options;
        options.strHome = dir.filePath(QStringLiteral("home"));
        options.strPrintJobFolder = dir.filePath(QStringLiteral("jobs"));
        if (bPrinter)
            options.printers.append({kSerial, {QStringLiteral("4x6")}});
        QString strError;
        if (!tessel::road::PrepareRoadPlaces(options, &strError))
            qFatal("%s", qPrintable(strError));
        // Created only once the home and job folders have been prepared, as its constructor takes
        // no paths.
        pStation = std::make_unique<StationProbe>();
        if (bPrinter)
            pStation->pausePrinter(kSerial, 0, 1, 0);
        QStringList lstFiles;
        for (int i = 0; i < 8; ++i) {
            lstFiles << dir.filePath(QStringLiteral("p%1.jpg").arg(i));
            tessel::test::WriteBytes(lstFiles.last(),
                                     tessel::test::EncodeJpeg(tessel::test::MakePicture(120, 80, Qt::darkGreen)));
        }
        MINILAB_SELECT_PRINTER_INFO choice;
        // The same key is chosen even when no printer was bound, so the refused case still gets an
        // open work and fails only at printing.
        choice.strPrinterKey = kSerial;
        choice.iPaperGroup = 1;
        pStation->loadFiles(lstFiles, {choice}, false);
        // Leaves pWork and dialog null, which is why both tests check them before anything else.
        if (pStation->OpenWorks()->isEmpty())
            return;
        pWork = pStation->OpenWorks()->last();
        iCurrent = int(pStation->OpenWorks()->size()) - 1;
        for (int i = 0; i < 8; ++i) {
            void* p = nullptr;
            pWork->pItemList->GetItemData(i, &p);
            // An item may have no record yet. Giving each one here lets Copies() dereference the
            // record without a null check.
            if (!p) {
                auto* pNew = new MINILAB_IMAGE_INFO;
                InitImageProcessParam(pNew);
                pWork->pItemList->SetItemData(i, pNew);
                p = pNew;
            }
            // Two copies per picture, so a count of 0 later can only mean that the page's copies
            // were taken.
            static_cast<MINILAB_IMAGE_INFO*>(p)->iPrintCount[0] = 2;
        }
        info.pEditWorkList = pStation->OpenWorks();
        info.piCurrentWork = &iCurrent;
        info.piEditCounter = &iEditCounter;
        info.strAppFolder = tessel::test::BuiltProgramFolder();
        for (auto& b : info.functionButton)
            b.iIndex = -1;
        dialog = std::make_unique<CKVWorkImageDlg5>(&info, 1280, 1024, nullptr, Qt::Widget);
        // Sender and receiver live in one thread, so the slot runs inside the emit and the tests
        // can check its results straight after the click.
        QObject::connect(dialog.get(), &CKVWorkImageDlg5::Print, pStation.get(), &C837MiniLab::priorityPrint);
    }
    // The dialog goes first because it points into this struct and at the station's list.
    ~PrintStation() { dialog.reset(); }
    int Copies(int i) const { return WorkItemRecord(pWork, i)->iPrintCount[0]; }
};

} // namespace

class TestWorkDialogPrint : public QObject
{
    Q_OBJECT
private slots:
    void taken()
    {
        PrintStation s(true);
        QVERIFY(s.pWork && s.dialog);
        const int iSentBefore = int(s.pStation->PrintWorks().size());
        // Called by name through the meta-object; the result is false if no such slot exists, so a
        // rename fails here.
        QVERIFY(QMetaObject::invokeMethod(s.dialog.get(), "OnPagePrintBtn"));
        QCOMPARE(s.lstPrompts, QStringList());
        QCOMPARE(int(s.pStation->PrintWorks().size()), iSentBefore + 1);
        MINILAB_WORK_INFO* pPage = s.pStation->PrintWorks().last();
        QVERIFY(pPage != s.pWork);
        QCOMPARE(pPage->iState.load(), 2);
        // Eight pictures at six to a page: items 0 to 5 are printed, 6 and 7 wait on the next
        // page.
        QCOMPARE(pPage->pItemList->GetItemCnt(), 6);
        QVERIFY(pPage->pJobs[0]);
        // The work stays open with the page's copies gone, the next page's kept.
        QVERIFY(s.pStation->OpenWorks()->contains(s.pWork));
        for (int i = 0; i < 6; ++i)
            QCOMPARE(s.Copies(i), 0);
        QCOMPARE(s.Copies(6), 2);
    }

    void refused()
    {
        PrintStation s(false);
        QVERIFY(s.pWork && s.dialog);
        QVERIFY(QMetaObject::invokeMethod(s.dialog.get(), "OnPagePrintBtn"));
        // The count is checked first because first() needs a non-empty list.
        QCOMPARE(s.lstPrompts.size(), 1);
        QVERIFY(s.lstPrompts.first().startsWith("No ready printer"));
        QVERIFY(s.pStation->PrintWorks().isEmpty());
        for (int i = 0; i < 8; ++i)
            QCOMPARE(s.Copies(i), 2);
    }
};

QTEST_MAIN(TestWorkDialogPrint)
#include "tst_workdialog_print.moc"
