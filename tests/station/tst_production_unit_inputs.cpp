// What a print unit is made of, changed on disk after its work was made,
// through the real print thread: a photo replaced by one of other sides
// (its cell, its crop and its placement belong to the photo it replaced),
// and the frame picture of a frame template moved away or spoiled. Neither
// prints (not stretched, not without its frame): the job ends, a row names
// the photo, and the operator is told with the prints not made. A photo
// replaced by one of the same sides, and a frame picture in its place,
// print.

#include "C837MiniLab.h"

#include "CKvListItem5.h"
#include "CKvMonScene5.h"
#include "FunTemplate.h"
#include "KVTool5.h"
#include "MinilabWork.h"
#include "PhotoFiles.h"
#include "PromptLayer.h"
#include "RoadDriver.h"
#include "SqlRows.h"
#include "SystemDiagnosis.h"
#include "TestSupport.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using tessel::test::QueryRows;
using tessel::test::WriteFunTemplate;

namespace {

const QString kSerial = QStringLiteral("SN-UI");
const QColor kFrameColour = tessel::test::kFunFrameColour;

class InputStation : public C837MiniLab
{
public:
    InputStation() : C837MiniLab(0, 0, QString()) {}
    QString PrintJobFolder() const { return m_setting.m_strPrintJobTempFolder; }
};

struct InputFixture
{
    QTemporaryDir dir;
    std::unique_ptr<InputStation> pStation;
    // What the station's boxes told ("title: text"), in order.
    QStringList lstTold;
    tessel::ScopedPromptScript script{[this](QDialog* pDialog) {
        if (auto* pBox = qobject_cast<QMessageBox*>(pDialog))
            lstTold << pBox->windowTitle() + QStringLiteral(": ") + pBox->text().trimmed();
        pDialog->accept();
    }};

    InputFixture()
    {
        QString strError;
        if (!tessel::road::PrepareRoadPlacesIn(dir.path(), {{kSerial, {QStringLiteral("4x6")}}}, &strError))
            qFatal("%s", qPrintable(strError));
        pStation = std::make_unique<InputStation>();
    }
    QString Photo(const QString& strName, QSize size, QColor colour)
    {
        const QString strPath = dir.filePath(strName);
        tessel::test::WriteBytes(strPath, tessel::test::EncodeJpeg(tessel::test::MakePicture(size.width(), size.height(), colour)));
        return strPath;
    }
    // A work of the photos as the load dialog makes it, its cells read as
    // the work dialog shows them; null when nothing was loaded.
    MINILAB_WORK_INFO* Load(const QStringList& lstFiles)
    {
        MINILAB_SELECT_PRINTER_INFO choice;
        choice.strPrinterKey = kSerial;
        choice.iPaperGroup = 1;
        MINILAB_WORK_INFO* pWork = tessel::road::LoadWork(*pStation, lstFiles, {choice});
        if (pWork)
            for (int i = 0; i < pWork->pItemList->GetItemCnt(); ++i)
                pWork->pItemList->LoadItemThumb(i);
        return pWork;
    }
    // Prints the work and waits until its job has ended; the one order
    // folder, empty when there is none.
    QString Print(MINILAB_WORK_INFO* pWork)
    {
        QCoreApplication::processEvents();
        lstTold.clear();
        pStation->priorityPrint(false, pWork);
        if (!QTest::qWaitFor([&] { return pStation->QueuedJobCount() == 0 && pStation->PrintWorks().isEmpty(); },
                             60000))
            return QString();
        const QStringList lstFolders = QDir(pStation->PrintJobFolder() + QStringLiteral("/clientdata/orderdata"))
                                           .entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        return lstFolders.size() == 1 ? lstFolders.first() : QString();
    }
    QString Folder(const QString& strSN) const
    {
        return pStation->PrintJobFolder() + QStringLiteral("/clientdata/orderdata/") + strSN;
    }
    QStringList Units(const QString& strSN) const
    {
        return QueryRows(Folder(strSN) + QStringLiteral("/ClientRecord.sqlite"),
                         QStringLiteral("SELECT ImagePath FROM ImageTable ORDER BY ImagePath"));
    }
    QStringList Quantities(const QString& strSN) const
    {
        return QueryRows(Folder(strSN) + QStringLiteral("/ClientRecord.sqlite"),
                         QStringLiteral("SELECT Quantity, RealQuantity FROM ServiceTable"));
    }
    QStringList SkippedNotes() const
    {
        return QueryRows(pStation->DataFolder() + QStringLiteral("/Record.sqlite"),
                         QStringLiteral("SELECT Note FROM System_Diagnosis_Table WHERE SystemCodeId = %1")
                             .arg(kSystemCodePrintsSkipped));
    }
    // What was told of the prints not made, once the box has come.
    QString NotMadeBox()
    {
        (void)QTest::qWaitFor([&] { return !lstTold.isEmpty(); }, 10000);
        QCoreApplication::processEvents();
        return lstTold.join(QLatin1String(" | "));
    }
};

// The page of a saved unit.
QImage UnitPage(const QString& strFile)
{
    CKVTool5 tool;
    auto* pScene = static_cast<CKvMonScene5*>(
        tool.CreateRZ7Class(tessel::test::BuiltProgramFolder() + QStringLiteral("/CKvMonScene5")));
    if (!pScene)
        return QImage();
    QImage page;
    if (pScene->LoadFile(strFile, 0) == 1)
        page = pScene->GetMonImage();
    tool.ReleaseRZ7Class(&pScene);
    return page;
}

bool Near(QRgb c, QColor expected)
{
    return qAbs(qRed(c) - expected.red()) < 24 && qAbs(qGreen(c) - expected.green()) < 24 &&
           qAbs(qBlue(c) - expected.blue()) < 24;
}


} // namespace

class ProductionUnitInputsTest : public QObject
{
    Q_OBJECT

private slots:
    void replacedPhotoOfOtherSidesIsTold_data();
    void replacedPhotoOfOtherSidesIsTold();
    void frameTemplateWhoseFrameGoesIsTold_data();
    void frameTemplateWhoseFrameGoesIsTold();
};

void ProductionUnitInputsTest::replacedPhotoOfOtherSidesIsTold_data()
{
    // The middle photo of three as it was loaded and as it is at Send.
    QTest::addColumn<QSize>("loaded");
    QTest::addColumn<QSize>("replaced");
    QTest::addColumn<bool>("bMade");
    QTest::newRow("landscape for portrait") << QSize(2560, 1600) << QSize(1080, 1920) << false;
    QTest::newRow("sides exchanged") << QSize(1500, 1000) << QSize(1000, 1500) << false;
    QTest::newRow("same shape, fewer pixels") << QSize(1500, 1000) << QSize(750, 500) << false;
    QTest::newRow("same sides") << QSize(1500, 1000) << QSize(1500, 1000) << true;
}

void ProductionUnitInputsTest::replacedPhotoOfOtherSidesIsTold()
{
    QFETCH(QSize, loaded);
    QFETCH(QSize, replaced);
    QFETCH(bool, bMade);
    InputFixture f;
    const QString strFirst = f.Photo(QStringLiteral("a.jpg"), QSize(1500, 1000), Qt::darkCyan);
    const QString strReplaced = f.Photo(QStringLiteral("b.jpg"), loaded, Qt::darkMagenta);
    const QString strLast = f.Photo(QStringLiteral("c.jpg"), QSize(1500, 1000), Qt::darkCyan);
    MINILAB_WORK_INFO* pWork = f.Load({strFirst, strReplaced, strLast});
    QVERIFY(pWork);
    QCOMPARE(pWork->pItemList->GetItemCnt(), 3);
    // Another photo under the same name, of a colour of its own.
    QVERIFY(tessel::test::WriteBytes(
        strReplaced, tessel::test::EncodeJpeg(tessel::test::MakePicture(replaced.width(), replaced.height(), Qt::darkYellow))));
    const QString strSN = f.Print(pWork);
    QVERIFY(!strSN.isEmpty());
    QVERIFY(QFileInfo::exists(f.pStation->PrintJobFolder() + QStringLiteral("/clientdata/order/") + strSN +
                              QStringLiteral(".finish")));
    if (bMade) {
        QCOMPARE(f.Units(strSN), (QStringList{"0.kvs", "1.kvs", "2.kvs"}));
        QCOMPARE(f.Quantities(strSN), QStringList{"3|3"});
        QCOMPARE(f.SkippedNotes(), QStringList());
        // The photo now on the card, filling its page.
        const QImage page = UnitPage(f.Folder(strSN) + QStringLiteral("/1.kvs"));
        QCOMPARE(page.size(), QSize(1844, 1240));
        QVERIFY(Near(page.pixel(page.width() / 2, page.height() / 2), QColor(Qt::darkYellow)));
        return;
    }
    QCOMPARE(f.Units(strSN), (QStringList{"0.kvs", "2.kvs"}));
    QCOMPARE(f.Quantities(strSN), QStringList{"3|2"});
    const QString strWhy = QStringLiteral("has changed since it was chosen (%1 x %2 pixels, chosen at %3 x %4)")
                               .arg(replaced.width())
                               .arg(replaced.height())
                               .arg(loaded.width())
                               .arg(loaded.height());
    QCOMPARE(f.SkippedNotes(), QStringList{QStringLiteral("%1 4x6: %2 %3, 1 print skipped").arg(strSN, strReplaced, strWhy)});
    const QString strBox = f.NotMadeBox();
    QVERIFY2(strBox.contains(QStringLiteral("1 print of order %1 was not made").arg(strSN)), qPrintable(strBox));
    QVERIFY2(strBox.contains(QLatin1Char('\n') + strReplaced + QStringLiteral(" (4x6, 1 print) ") + strWhy + QLatin1Char('\n')),
             qPrintable(strBox));
}

void ProductionUnitInputsTest::frameTemplateWhoseFrameGoesIsTold_data()
{
    // What happens to the template's print frame after the photos were
    // loaded with the template: "" nothing, "moved" it is moved away,
    // "spoiled" its file is no longer a picture.
    QTest::addColumn<QString>("strFate");
    QTest::newRow("frame in place") << QString();
    QTest::newRow("frame moved away") << QStringLiteral("moved");
    QTest::newRow("frame no picture") << QStringLiteral("spoiled");
}

void ProductionUnitInputsTest::frameTemplateWhoseFrameGoesIsTold()
{
    QFETCH(QString, strFate);
    InputFixture f;
    const QString strTemplates = f.dir.filePath(QStringLiteral("Template/Frame/P4x6/Season"));
    QVERIFY(QDir().mkpath(strTemplates));
    const QString strTemplate = WriteFunTemplate(strTemplates, QStringLiteral("autumn"), 1844, 1240);
    QVERIFY(!strTemplate.isEmpty());
    QStringList lstPhotos;
    for (int i = 0; i < 3; ++i)
        lstPhotos << f.Photo(QStringLiteral("p%1.jpg").arg(i), QSize(1500, 1000), Qt::darkCyan);
    MINILAB_WORK_INFO* pWork = f.Load(lstPhotos);
    QVERIFY(pWork);
    // Every photo in the template, as the load with the fun template lays
    // the work out.
    pWork->lstFunTemplates.append({pWork->pItemList->GetItemCnt() - 1, strTemplate});
    pWork->iPrintWidth = 1844;
    pWork->iPrintHeight = 1240;
    pWork->pItemList->SetItemPrintSize(0, pWork->pItemList->GetItemCnt() - 1, 1844, 1240);
    const QString strFrame = strTemplates + QStringLiteral("/print/autumn.png");
    if (strFate == QLatin1String("moved"))
        QVERIFY(QFile::rename(strFrame, f.dir.filePath(QStringLiteral("autumn.png"))));
    else if (strFate == QLatin1String("spoiled"))
        QVERIFY(tessel::test::WriteBytes(strFrame, QByteArray("no picture")));
    const QString strSN = f.Print(pWork);
    QVERIFY(!strSN.isEmpty());
    QVERIFY(QFileInfo::exists(f.pStation->PrintJobFolder() + QStringLiteral("/clientdata/order/") + strSN +
                              QStringLiteral(".finish")));
    if (strFate.isEmpty()) {
        QCOMPARE(f.Units(strSN), (QStringList{"0.kvs", "1.kvs", "2.kvs"}));
        QCOMPARE(f.Quantities(strSN), QStringList{"3|3"});
        // The frame over the photo's edge, the photo inside.
        const QImage page = UnitPage(f.Folder(strSN) + QStringLiteral("/0.kvs"));
        QCOMPARE(page.size(), QSize(1844, 1240));
        QVERIFY(Near(page.pixel(20, 20), kFrameColour));
        QVERIFY(Near(page.pixel(page.width() / 2, page.height() / 2), QColor(Qt::darkCyan)));
        return;
    }
    // No bare photo is billed as a frame print.
    QCOMPARE(f.Units(strSN), QStringList());
    QCOMPARE(f.Quantities(strSN), QStringList{"3|0"});
    const QString strWhy =
        QStringLiteral("cannot be framed: its frame picture %1 is missing or cannot be read").arg(strFrame);
    QStringList lstNotes;
    QStringList lstLines;
    for (const QString& strPhoto : lstPhotos) {
        lstNotes << QStringLiteral("%1 4x6: %2 %3, 1 print skipped").arg(strSN, strPhoto, strWhy);
        lstLines << strPhoto + QStringLiteral(" (4x6, 1 print) ") + strWhy;
    }
    QCOMPARE(f.SkippedNotes(), lstNotes);
    const QString strBox = f.NotMadeBox();
    QVERIFY2(strBox.contains(QStringLiteral("3 prints of order %1 were not made").arg(strSN)), qPrintable(strBox));
    QVERIFY2(strBox.contains(QLatin1Char('\n') + lstLines.join(QLatin1Char('\n')) + QLatin1Char('\n')), qPrintable(strBox));
}

QTEST_MAIN(ProductionUnitInputsTest)
#include "tst_production_unit_inputs.moc"
