// The single-image edit dialog on the real plug-ins: its form and layouts,
// its life from construction to leaving, the picture records and restore
// data, the picture at the checked print size with its frame, the loading of
// a picture into the controls, the preview update and the function pages.

#include "C837MiniLab.h"
#include "PrintCursor.h"
#include "CFileSaveDlg.h"
#include "CImageProcessDialog5.h"
#include "FileSizeLimit.h"
#include "CKVBIP5.h"
#include "CKVRedEye5.h"
#include "CKVTextDoc5.h"
#include "CKVTBMap5.h"
#include "CKvListItem5.h"
#include "CKvMonScene5.h"
#include "CKvMonView5.h"
#include "KVTool5.h"
#include "KioskOrder.h"
#include "KioskOrders.h"
#include "KvEffectIds.h"
#include "KvsItemScene.h"
#include "MinilabDialogs.h"
#include "MinilabImageInfo.h"
#include "MinilabWork.h"
#include "MessageSink.h"
#include "PaperCodes.h"
#include "TemplatePaths.h"
#include "OrderItemRecord.h"
#include "OrderItemWriteBack.h"
#include "PhotoFiles.h"
#include "PromptLayer.h"
#include "RecordsConnection.h"
#include "SavePicAgent.h"
#include "SavePicLog.h"
#include "TestSupport.h"
#include "TesselPlaces.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QFile>
#include <QDirIterator>
#include <QFileDialog>
#include <QImageReader>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <memory>

using tessel::test::BuiltProgramFolder;

// A data column's value inside an expression.
#define FETCHED(Type, name) (*static_cast<Type*>(QTest::qData(#name, ::qMetaTypeId<Type>())))

namespace {

// Asks a CKVTool5 for the plug-in class in the library file named and casts the result to T
// without any check, so T has to be the type that file really makes. The object lives on after the
// local tool is gone, and any other CKVTool5 can release it later, as MakeOrderSceneFile does. The
// result can be null.
template <class T>
T* Create(const QString& strFolder, const char* name)
{
    CKVTool5 tool;
    return static_cast<T*>(tool.CreateRZ7Class(strFolder + "/" + name));
}

// A kiosk order's scene file of one picture layer holding the picture, and
// the untouched copy the intake keeps beside it.
bool MakeOrderSceneFile(const QString& strScene, const QString& strPicture)
{
    CKvMonScene5* pScene = Create<CKvMonScene5>(BuiltProgramFolder(), "CKvMonScene5");
    if (!pScene)
        return false;
    QImage photo(strPicture);
    // The scene is made exactly as large as the photo, so the one picture layer added next covers
    // all of it.
    pScene->InitialMont(300, 0, photo.width(), photo.height(), 0, 0);
    pScene->CreateImageFromQImage(nullptr, &photo, 4, 0, 0, 0, 0x3F, QString(), 0);
    // The result is kept rather than returned at once, because the scene has to be released on the
    // failing path too. Only the value 1 counts as saved.
    const int r = pScene->SaveFile(strScene, false, 0, true, false, 0);
    CKVTool5 tool;
    tool.ReleaseRZ7Class(&pScene);
    // The copy is attempted only after a successful save. QFile::copy does not overwrite, so
    // calling this a second time for the same scene path returns false while the first untouched
    // copy still stands.
    return r == 1 && QFile::copy(strScene, UntouchedScenePath(strScene));
}

// A program folder of links to the built one (strBuilt), without the
// plug-ins named.
bool LinkProgramFolder(const QString& strBuilt, const QString& strFolder, const QStringList& without)
{
    const QDir built(strBuilt);
    // Only the top level is listed, and a subfolder becomes one link to the whole of it. A plug-in
    // can therefore be left out only when its file lies directly in the program folder.
    for (const QFileInfo& entry : built.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        bool boLeftOut = false;
        // The names are matched as parts of the file name and with their case. "CKVBIP5" thus
        // leaves out the library whatever prefix or ending the platform gives it, together with
        // any other entry that carries the same letters.
        for (const QString& name : without)
            boLeftOut = boLeftOut || entry.fileName().contains(name);
        // QFile::link fails when the target name exists already, so the folder handed in must not
        // hold any of these names yet. The first link that fails ends the whole set-up with false.
        if (!boLeftOut && !QFile::link(entry.absoluteFilePath(), strFolder + "/" + entry.fileName()))
            return false;
    }
    return true;
}

// A work of pictures, the start record of the dialog and the main window's
// values it points at. The dialog made by Open goes before the works.
struct Station
{
    // Declared first and therefore destroyed last: the picture files and order folders stay on
    // disk until the dialog and the works that refer to them are gone.
    QTemporaryDir dir;
    // Owned by the station, whose destructor deletes whatever is still listed. A test that gives a
    // work to another owner, such as EditStation, has to clear this list first or the work is
    // deleted twice.
    QList<MINILAB_WORK_INFO*> works;
    // The dialog reads and writes this value and the next through the pointers in info, so tests
    // see its changes here directly, for example the index after a work was printed or closed.
    int iCurrentWork = 0;
    // Holds the remembered print size as slot number plus one: 1 is 4x6, 2 is 5x7, 5 is 8x10. The
    // dialog leaves -1 here when no size is checked. Tests set it before Open to choose the size
    // the dialog starts with.
    int iEditCounter = 0;
    MINILAB_IMAGEDLG_INFO info;
    std::unique_ptr<CImageProcessDialog5> dialog;

    // The start record gets the addresses of this object's own members, so a station must stay
    // where it was built. Helpers such as SolidPhotoWork take it by reference for that reason.
    Station()
    {
        info.pEditWorkList = &works;
        info.piCurrentWork = &iCurrentWork;
        info.piEditCounter = &iEditCounter;
        info.strAppFolder = BuiltProgramFolder();
    }
    // The dialog's own destructor still selects a picture in the work and stores the size, as
    // firstPaintAndLoad checks, so the works and the counter must exist until it has finished.
    ~Station()
    {
        dialog.reset();
        qDeleteAll(works);
    }

    // Pictures of the given sizes; sizes the work prints by slot (bit k:
    // slot k), each with iCopies default copies.
    MINILAB_WORK_INFO* AddWork(const QList<QSize>& pictures, int iSizeMask, int iCopies = 1,
                               const QStringList& names = {})
    {
        auto* pWork = new MINILAB_WORK_INFO;
        // The plug-in's name is written with a capital V while the C++ type is not. The string has
        // to match the library file, so it must not be brought into line with the type.
        pWork->pItemList = Create<CKvListItem5>(BuiltProgramFolder(), "CKVListItem5");
        pWork->pItemList->SetAutoReadThumb(false);
        pWork->pItemList->Initial(dir.path(), BuiltProgramFolder() + "/CKvImgRW5");
        for (int i = 0; i < pictures.size(); ++i) {
            // The number of works is read before this one is appended, so the first work's
            // pictures are p0_0.jpg, p0_1.jpg and the second's p1_0.jpg. Works share one folder
            // without overwriting each other's files. The names list may be shorter than the list
            // of pictures.
            const QString strName = i < names.size() ? names.at(i) : QStringLiteral("p%1_%2.jpg").arg(works.size()).arg(i);
            const QString strPath = dir.path() + "/" + strName;
            // Neighbouring pictures differ in hue: 0, 70, 140 and so on, and the seventh gets 420
            // % 360 = 60. The high saturation matters to effectsReachPreview, which needs a
            // picture that visibly loses its colour.
            const QColor colour = QColor::fromHsv((i * 70) % 360, 200, 220);
            // The file has to be on disk before AddFile is given its path below.
            tessel::test::WriteBytes(strPath, tessel::test::EncodeJpeg(
                                                  tessel::test::MakePicture(pictures[i].width(), pictures[i].height(), colour)));
            pWork->pItemList->AddFile(strPath);
        }
        for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k) {
            // Bit k of the mask stands for slot k. With 0x12, binary 10010, slots 1 and 4 are
            // printed, which are 5x7 and 8x10. Slots that are not printed get zero copies whatever
            // iCopies says.
            pWork->boSize[k] = (iSizeMask >> k) & 1;
            pWork->iCopies[k] = pWork->boSize[k] ? iCopies : 0;
        }
        works.append(pWork);
        return pWork;
    }

    // A kiosk work read from an order made on the spot, as the intake loads
    // one: a record per picture with its order's copies and whole-picture
    // crop. Returns the work; the order file is the work's strOrderXml.
    // With boSceneFiles each picture named in the order ("Order_Name") gets
    // its scene file there, with the untouched copy the intake keeps, and
    // the item the user data the intake gives it.
    MINILAB_WORK_INFO* AddKioskWork(const QList<tessel::test::KioskJob>& jobs, int iPictureWidth = 300,
                                    bool boSceneFiles = false)
    {
        // Each kiosk work gets an upload folder of its own, numbered like the pictures of the
        // plain works, so that two orders of one station never write into the same order file.
        const QString strRoot = dir.path() + QStringLiteral("/upload%1").arg(works.size());
        const QString strXml =
            tessel::test::MakeKioskUpload(strRoot, QStringLiteral("order%1").arg(works.size()), jobs, {}, iPictureWidth);
        tessel::intake::KIOSK_ORDER order;
        QString strWhy;
        // An order that does not load gives a null work instead of a failed check, because this is
        // no test function. Callers test the result with QVERIFY before they use it.
        if (tessel::intake::ReadKioskOrder(strXml, strRoot, &order, &strWhy) != tessel::intake::KioskOrderRead::Loaded)
            return nullptr;
        auto* pWork = new MINILAB_WORK_INFO;
        pWork->pItemList = Create<CKvListItem5>(BuiltProgramFolder(), "CKVListItem5");
        pWork->pItemList->SetAutoReadThumb(false);
        pWork->pItemList->Initial(dir.path(), BuiltProgramFolder() + "/CKvImgRW5");
        // Counts the items that really are in the list, not the pictures of the order. A picture
        // the list refuses is skipped without raising it, so it remains the index of the item
        // added last when the user data and the record are attached.
        int iItem = 0;
        for (const tessel::intake::KIOSK_ORDER_JOB& job : order.lstJobs) {
            for (const tessel::intake::KIOSK_ORDER_PICTURE& picture : job.lstPictures) {
                if (!pWork->pItemList->AddFileWithThumb(picture.strFile, QPixmap(), 0xb7))
                    continue;
                if (boSceneFiles && !picture.strOrderFile.isEmpty()) {
                    if (!MakeOrderSceneFile(picture.strOrderFile, picture.strFile))
                        return nullptr;
                    // These two values tie the item to its scene file in the order. They are set
                    // only for pictures the order names, so a picture without an order file has
                    // none of them, which is the case lockedKioskKeys relies on.
                    pWork->pItemList->SetItemUserData(iItem, ITEM_UDATA_APPLICATION_ID, job.iApplicationId);
                    pWork->pItemList->SetItemUserData(iItem, ITEM_UDATA_ORDER_FILE, picture.strOrderFile);
                }
                AttachOrderItemRecord(pWork, pWork->pItemList, iItem, job.iPaperId, picture.iCopies, job.strSection,
                                      picture.strCopyKey, picture.strSettings, job.boMatte);
                ++iItem;
            }
            auto* pPaper = new MINILAB_ORDER_PAPER_INFO;
            // The end is exclusive and counts over all jobs: two jobs of two pictures and one
            // picture give 2 and 3. printCurrentPicture uses the same convention for its papers.
            pPaper->iEndItem = iItem;
            pPaper->iPaperKind = job.iPaperId;
            pWork->lstOrderPapers.append(pPaper);
        }
        // A work is treated as a kiosk work by this name; totals() turns a plain work into one by
        // setting nothing else.
        pWork->strKioskName = order.strKioskName;
        pWork->strOrderXml = strXml;
        pWork->strOrderFolder = order.strOrderFolder;
        works.append(pWork);
        return pWork;
    }

    // The saved-picture log of the dialog's edits, kept by pAgent in a
    // folder of the station's.
    bool LogEditsInto(CSavePicAgent* pAgent)
    {
        // The folder has to be set and made before the history is loaded from it. The station
        // keeps only a pointer to the agent, which stays the property of the test, and tests call
        // this before they open the dialog.
        pAgent->SetFolder(dir.path() + "/SavePic");
        if (!QDir().mkpath(pAgent->Folder()))
            return false;
        pAgent->LoadHistory();
        info.pSavePicAgent = pAgent;
        return true;
    }

    // Builds the dialog without showing it, so no paint starts its load timer and no picture is
    // loaded. The new dialog is constructed before the old one is deleted, so the old one's
    // destructor still runs afterwards and stores its size; tests that set iEditCounter in between
    // reset the dialog first.
    CImageProcessDialog5* Open(int iItem = 0, int w = 1280, int h = 1024)
    {
        info.iItemIndex = iItem;
        dialog.reset(new CImageProcessDialog5(&info, w, h, nullptr, Qt::Widget));
        return dialog.get();
    }

    // Runs the load slot by hand in place of the first paint and the timer that would follow it.
    // The call is direct, as both objects live in one thread, so the picture is in the controls on
    // return.
    CImageProcessDialog5* OpenLoaded(int iItem = 0, int w = 1280, int h = 1024)
    {
        Open(iItem, w, h);
        QMetaObject::invokeMethod(dialog.get(), "slotInitItem");
        return dialog.get();
    }

    // Null when the picture has no record yet. Commands of the dialog may put another record in
    // its place, so many tests ask again after a click instead of keeping the pointer.
    MINILAB_IMAGE_INFO* Record(int i, int iWork = 0)
    {
        void* p = nullptr;
        works.at(iWork)->pItemList->GetItemData(i, &p);
        return static_cast<MINILAB_IMAGE_INFO*>(p);
    }

    // An existing record is returned untouched. A new one holds the neutral values and no copies,
    // and being there before the load it keeps the dialog from making one with the work's default
    // copies.
    MINILAB_IMAGE_INFO* MakeRecord(int i, int iWork = 0)
    {
        if (MINILAB_IMAGE_INFO* p = Record(i, iWork))
            return p;
        auto* p = new MINILAB_IMAGE_INFO;
        InitImageProcessParam(p);
        works.at(iWork)->pItemList->SetItemData(i, p);
        return p;
    }
};

// Finds a child by object name and type, at any depth. It returns null when either does not match,
// and most callers use the result at once, so a renamed control shows itself as a crash of the
// test rather than as a failed check.
template <class T = QWidget>
T* W(QObject* pDialog, const char* name)
{
    return pDialog->findChild<T*>(QString::fromLatin1(name));
}

// The cast relies on the first graphics view below the dialog being the plug-in's view. Without
// the plug-in there is none and the result is null.
CKvMonView5* ViewOf(QObject* pDialog)
{
    return static_cast<CKvMonView5*>(pDialog->findChild<QGraphicsView*>());
}

// QVERIFY returns from the function it stands in. Here that is only the helper, so a slot that
// cannot be called marks the test as failed while the calling test runs on.
void Invoke(QObject* p, const char* slot) { QVERIFY(QMetaObject::invokeMethod(p, slot)); }

// Gathers the frame as centre, size and angle. The colour comes from the edit mode's parameter and
// is filled in only in crop mode; in any other mode it stays an invalid colour.
KV_CROP_PARAM CropOf(CKvMonView5* pView)
{
    KV_CROP_PARAM crop{0, 0, 0, 0, 0, QColor()};
    double cx = 0, cy = 0, w = 0, h = 0;
    float a = 0;
    pView->GetCropPos(&cx, &cy, &w, &h, &a);
    crop = {cx, cy, w, h, a, QColor()};
    unsigned char bMode = 0, bSub = 0;
    KV_CROP_PARAM param{0, 0, 0, 0, 0, QColor()};
    pView->GetEditMode(&bMode, &bSub, nullptr, nullptr, &param);
    if (bMode == KV_EDIT_CROP)
        crop.clColor = param.clColor;
    return crop;
}

// Pixels of the view in the frame's colour.
int FramePixels(CKvMonView5* pView, QColor colour)
{
    // The widget is painted into an image, frame included. The comparison with the colour is
    // exact, so softened edge pixels are not counted, which is why the tests ask for more than 100
    // pixels rather than for a full outline.
    const QImage image = pView->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += QColor(image.pixel(x, y)).rgb() == colour.rgb();
    return n;
}

QImage SceneImage(QObject* pDialog)
{
    // Draws the 480 by 480 box of the scene itself at one pixel per unit. It needs no shown window
    // and does not depend on the view's scale, so images of two dialogs can be compared pixel by
    // pixel. Parts the scene leaves empty stay black.
    QGraphicsScene* pScene = ViewOf(pDialog)->scene();
    QImage image(480, 480, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    pScene->render(&painter, QRectF(0, 0, 480, 480), QRectF(0, 0, 480, 480));
    return image;
}

void SetLevel(MINILAB_IMAGE_INFO* p, int id, int v)
{
    // Writes the level straight into the record, past the dialog: controls and preview know
    // nothing of it until UpdatePreview or another load. The three branches exist because
    // saturation and sharpening have block layouts of their own, while contrast, brightness and
    // the colour channels share the third.
    void* b = SetImageEffectBlock(p, id);
    if (id == IP_SATURATION) {
        auto* bip = static_cast<KVBIP_PARAM*>(b);
        bip->Version = 1;
        bip->nMin = -100;
        bip->nMax = 100;
        bip->nVal = int16_t(v);
    } else if (id == IP_SHARPEN) {
        auto* s = static_cast<KVSHARPEN_PARAM*>(b);
        s->Version = 1;
        s->nMax = 100;
        // Unsigned, so only 0 to 100 make sense here; the other effects run from -100 to 100.
        s->nVal = uint8_t(v);
    } else {
        auto* t = static_cast<KVTBMAP_PARAM*>(b);
        t->nVersion = 1;
        t->nMin = -100;
        t->nMax = 100;
        t->nVal = int16_t(v);
    }
}

// The gamma block is a single float, handed over by address; tests read it back with the same
// cast.
void SetGamma(MINILAB_IMAGE_INFO* p, float g) { SetImageEffectBlock(p, IP_GAMMA, &g); }

bool Overlap(const QRect& a, const QRect& b) { return a.intersects(b); }

QByteArray FileBytes(const QString& strPath)
{
    // A file that cannot be opened gives the same empty array as an empty file. Tests for which
    // the difference matters check that the bytes are not empty.
    QFile f(strPath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The main window with its edit works and dialog reachable.
class EditStation : public C837MiniLab
{
public:
    EditStation() : C837MiniLab(0, 0, QString()) {}
    ~EditStation() override
    {
        // The dialog goes before the works it shows.
        delete m_pImageDialog;
        m_pImageDialog = nullptr;
        qDeleteAll(m_lstEditWorks);
        m_lstEditWorks.clear();
    }
    void AddWork(MINILAB_WORK_INFO* pWork)
    {
        // The window becomes the owner and deletes the work in its destructor. The last work added
        // is the current one.
        m_lstEditWorks.append(pWork);
        m_iCurrentWork = int(m_lstEditWorks.size()) - 1;
    }
    CImageProcessDialog5* Dialog() const { return m_pImageDialog; }
    QSize Screen() const { return QSize(m_iScreenWidth, m_iScreenHeight); }
    // The work leaves the open works for the sent ones, as a print request
    // moves it.
    void SendWork(MINILAB_WORK_INFO* pWork)
    {
        // Calling this twice for one work is allowed, since the check below keeps it from being
        // listed twice; mainWindowMovesSharedOrderLast sends the same work first with a job and
        // later again.
        m_lstEditWorks.removeAll(pWork);
        if (!m_lstPrintWorks.contains(pWork))
            m_lstPrintWorks.append(pWork);
        pWork->iState = 2;
    }
    // The clean-up of finished works: the console's, or the main window's
    // own, which runs while it has no console (the console set aside).
    void CleanUpFinishedWorks(bool boConsole)
    {
        // The console is only hidden from the window for the duration of the call and put back
        // afterwards, so the window still has it for its other tests and its own end.
        CMainCtrlDialog* pConsole = m_pMainCtrlDialog;
        if (!boConsole)
            m_pMainCtrlDialog = nullptr;
        ConsoleRefreshJobList(false);
        m_pMainCtrlDialog = pConsole;
    }
    // The pages a composition appended, dropped (their jobs are the test's).
    void DropPages()
    {
        // The page list is emptied under its write lock, as another thread could be reading it.
        // Only the pages are deleted; the job they point to is a local of the test.
        QWriteLocker locker(&m_pageLock);
        qDeleteAll(m_lstPages);
        m_lstPages.clear();
    }
};

// The bytes of every file below strRoot but the pictures, by relative path.
QMap<QString, QByteArray> StoredFiles(const QString& strRoot)
{
    QMap<QString, QByteArray> files;
    // The paths are stored relative to the root and the map keeps them sorted, so two snapshots
    // can be compared by their key lists. Pictures are skipped, which also means that PutBackFiles
    // never touches them.
    QDirIterator it(strRoot, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString strPath = it.next();
        if (strPath.endsWith(QLatin1String(".jpg")))
            continue;
        files.insert(QDir(strRoot).relativeFilePath(strPath), FileBytes(strPath));
    }
    return files;
}

// The files below strRoot put back as they were (files made since removed).
bool PutBackFiles(const QString& strRoot, const QMap<QString, QByteArray>& files)
{
    // The loop runs over a snapshot of names, so removing files does not disturb it.
    for (const QString& strName : StoredFiles(strRoot).keys())
        if (!files.contains(strName) && !QFile::remove(strRoot + "/" + strName))
            return false;
    // Files are written over in place or made again if they were removed. Their folders have to
    // exist still, since opening a file does not create them.
    for (auto it = files.begin(); it != files.end(); ++it) {
        QFile f(strRoot + "/" + it.key());
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(it.value()) != it.value().size())
            return false;
    }
    return true;
}

// Answers the save dialog: the chooser's row (-1 untouched), then the file
// name typed in folder strFolder and confirmed. The rows offered are kept.
tessel::PromptScript AnswerSave(const QString& strFolder, const QString& strName, int iRow,
                                QStringList* pRows = nullptr)
{
    // Everything is captured by value, the pRows pointer included. The list it points to therefore
    // has to live until the script has run.
    return [=](QDialog* p) {
        auto* pCombo = p->findChild<QComboBox*>("SaveSizeComboBox");
        // The rows are appended, so a list used for two dialogs would hold the rows of both.
        if (pRows && pCombo)
            for (int i = 0; i < pCombo->count(); ++i)
                *pRows << pCombo->itemText(i);
        if (pCombo && iRow >= 0)
            pCombo->setCurrentIndex(iRow);
        auto* pFiles = p->findChild<QFileDialog*>();
        // Without a file dialog inside, the script leaves the prompt unanswered.
        if (!pFiles)
            return;
        // The folder goes first, as the name selected next is taken relative to it.
        pFiles->setDirectory(strFolder);
        pFiles->selectFile(strName);
        // Called by name because QFileDialog declares accept as protected.
        QMetaObject::invokeMethod(pFiles, "accept");
    };
}

// Equal placements and crops of all sizes.
bool SameGeometry(const MINILAB_IMAGE_INFO& a, const MINILAB_IMAGE_INFO& b)
{
    // The numbers are compared exactly, without a tolerance: both records come from the same steps
    // or one is a copy of the other, so even a rounding difference is a change. The box size is
    // compared as well, because equal numbers in another box mean another place.
    for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k) {
        const MINILAB_IMAGE_REGION& x = a.stImageRegion[k];
        const MINILAB_IMAGE_REGION& y = b.stImageRegion[k];
        if (x.dCenterX != y.dCenterX || x.dCenterY != y.dCenterY || x.dWidth != y.dWidth || x.dHeight != y.dHeight
            || x.fAngle != y.fAngle || CropRect(a, k) != CropRect(b, k))
            return false;
    }
    return a.szDownScale == b.szDownScale;
}

} // namespace

// Qt Test runs the private slots in the order they are declared and feeds each one from the slot
// with the same name and "_data" where there is one, once per row. The class has no members: every
// test builds its own station, so no row depends on an earlier one.
class TestEditDialog : public QObject
{
    Q_OBJECT

private slots:
    void layout_data();
    void layout();
    void resizeSwitchesSheetAndLayout();
    void sizeRadiosStandInARow_data();
    void sizeRadiosStandInARow();
    void pageControlsDoNotOverlap();
    void form();
    void workSizes_data();
    void workSizes();
    void holdText();
    void firstPaintAndLoad();
    void leaving_data();
    void leaving();
    void rightDoubleClickLeaves();
    void missingViewStillLeaves();
    void controlGroupAndRedEyeRadius();
    void recordOperations();
    void restoreData();
    void frameOfCheckedSize();
    void frameColours_data();
    void frameColours();
    void totals_data();
    void totals();
    void completeSizeCrops();
    void rotationTouchingEdgeDisablesEnlarge();
    void rangeStepsStayOnThePhoto_data();
    void rangeStepsStayOnThePhoto();
    void turnedPhotoFillsTheRange_data();
    void turnedPhotoFillsTheRange();
    void pictureZoomKeepsTheRangeFilled_data();
    void pictureZoomKeepsTheRangeFilled();
    void effectsReachPreview();
    void navigationAndFileNames_data();
    void navigationAndFileNames();
    void gammaAndBalanceDisplay_data();
    void gammaAndBalanceDisplay();
    void firstRecordAndDefaults();
    void applyKeepsGeometry();
    void autoColourBlockKept();
    void previewUpdate();
    void pages();
    void holdSetting();
    void autoColourDisablesColourControls();
    void matteShowsMatteCounts();
    void cancelRestoresOnlyItsPicture();
    void cancelWritesRestoredLog();
    void mainWindowOpensAndDeletes();
    void integerAdjusters_data();
    void integerAdjusters();
    void brightnessAndD_data();
    void brightnessAndD();
    void gammaScale_data();
    void gammaScale();
    void gammaSteps_data();
    void gammaSteps();
    void colourBalance();
    void autoColourSwitch();
    void cropTracking();
    void layerTracking_data();
    void layerTracking();
    void moveButtons_data();
    void moveButtons();
    void movesAndZooms();
    void otherBoxRescaledWhole();
    void rotation_data();
    void rotation();
    void redEye();
    void copiesAndSizeChoice();
    void passMenuAndMarks();
    void printAndClose();
    void keyboard_data();
    void keyboard();
    void printCurrentPicture_data();
    void printCurrentPicture();
    void saveDialog_data();
    void saveDialog();
    void saveFolderRemembered();
    void savePicture_data();
    void savePicture();
    void kioskSizeChoice_data();
    void kioskSizeChoice();
    void kioskCropStaysInItsSize();
    void kioskCopiesReachOrder();
    void savedPictureLogCoalesced();
    void redEyeOnTurnedPicture_data();
    void redEyeOnTurnedPicture();
    void loadWaitsForBuildInProgress();
    void missingEffectWithHeldControls();
    void textDocumentRetried();
    void editModeCopiesFromClientRecords();
    void autoColourIgnoresBlocksInPixels();
    void redEyePixelsAndLog();
    void cancelRestoresBlockByBlock();
    void rangeMoveLaysTemplateOverlay();
    void kioskRestoreDataWritesBoth();
    void kioskDefaultThroughMainWindow();
    void kioskSavePaths_data();
    void kioskSavePaths();
    void lockedKioskKeys();
    void redEyeAndZoomKeys();
    void kioskTextsEachTheirOwn();
    void coalescedWritesEqualOneByOne_data();
    void coalescedWritesEqualOneByOne();
    void moveCrossOnRedEyePageDoesNothing();
    void mainWindowMovesSharedOrderLast_data();
    void mainWindowMovesSharedOrderLast();
    void savedPictureMatchesPrintUnit_data();
    void savedPictureMatchesPrintUnit();
};

// ---- Layout ----

void TestEditDialog::layout_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<QRect>("view"); // the view takes both corners: one pixel more
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QRect>("tab");
    QTest::addColumn<QRect>("subtractY");
    QTest::addColumn<QRect>("gammaSlider");
    // Below 1680 everything is placed from (w - 1024) / 2 in whole numbers. At 1000 that is -12,
    // so the view stands at 30 - 12 = 18; at 1024 it is 0 and at 1679 it is 327, which gives 357.
    QTest::newRow("1000x768") << 1000 << 768 << QRect(18, 65, 481, 481) << "below 1680" << QRect(548, 400, 426, 315)
                              << QRect(18, 547, 35, 30) << QRect(698, 345, 160, 25);
    QTest::newRow("1024x768") << 1024 << 768 << QRect(30, 65, 481, 481) << "below 1680" << QRect(560, 400, 426, 315)
                              << QRect(30, 547, 35, 30) << QRect(710, 345, 160, 25);
    QTest::newRow("1679x1050") << 1679 << 1050 << QRect(357, 65, 481, 481) << "below 1680"
                               << QRect(887, 400, 426, 315) << QRect(357, 547, 35, 30) << QRect(1037, 345, 160, 25);
    // From 1680 on the offset is (w - 1340) / 2 and the view is larger. At 1680 that is 170, with
    // the tab at 170 + 740 = 910; at 1920 it is 290 and the tab is at 1030. This row and the one
    // before it stand on the two sides of the switch.
    QTest::newRow("1680x1050") << 1680 << 1050 << QRect(170, 65, 661, 661) << "from 1680"
                               << QRect(910, 555, 632, 430) << QRect(170, 725, 55, 55) << QRect(1075, 464, 220, 25);
    QTest::newRow("1920x1080") << 1920 << 1080 << QRect(290, 65, 661, 661) << "from 1680"
                               << QRect(1030, 555, 632, 430) << QRect(290, 725, 55, 55) << QRect(1195, 464, 220, 25);
}

void TestEditDialog::layout()
{
    QFETCH(int, w);
    QFETCH(int, h);
    Station s;
    s.AddWork({QSize(600, 400)}, 0x02);
    CImageProcessDialog5* d = s.Open(0, w, h);
    // Shown before the geometry is read, so that the layout for this window size has been applied.
    d->show();
    QVERIFY(ViewOf(d));
    QCOMPARE(ViewOf(d)->geometry(), FETCHED(QRect, view));
    QVERIFY(d->styleSheet().contains(FETCHED(QString, sheet)));
    // The title is 100 wide around the middle, halved in whole numbers: 1679 / 2 - 50 = 789. The
    // background takes over below its 35 pixels.
    QCOMPARE(W(d, "TitleLabel")->geometry(), QRect(w / 2 - 50, 0, 100, 35));
    QCOMPARE(W(d, "BackgroundFrame")->geometry(), QRect(0, 35, w, h - 35));
    QCOMPARE(W(d, "FunctionTab")->geometry(), FETCHED(QRect, tab));
    QCOMPARE(W(d, "subtractYmcd_Y")->geometry(), FETCHED(QRect, subtractY));
    QCOMPARE(W(d, "gammaSlider")->geometry(), FETCHED(QRect, gammaSlider));
    // The sheets' pictures are named from the program folder.
    QVERIFY(d->styleSheet().contains("url(" + BuiltProgramFolder() + "/Skins/CImageProcessDialog5/Common/"));
}

void TestEditDialog::resizeSwitchesSheetAndLayout()
{
    Station s;
    s.AddWork({QSize(600, 400)}, 0x02);
    CImageProcessDialog5* d = s.Open(0, 1920, 1080);
    d->show();
    QVERIFY(d->styleSheet().contains("from 1680"));
    d->resize(1280, 1024);
    // Waited for, since the switch may follow with the events of the resize rather than inside the
    // call.
    QTRY_VERIFY(d->styleSheet().contains("below 1680"));
    QCOMPARE(W(d, "FunctionTab")->geometry(), QRect(128 + 560, 400, 426, 315));
    // The view keeps the place and size it got at 1920, where (1920 - 1340) / 2 = 290. Only the
    // sheet and the controls it places follow the smaller window; the tab above is at (1280 -
    // 1024) / 2 + 560.
    QCOMPARE(ViewOf(d)->geometry(), QRect(290, 65, 661, 661));
}

void TestEditDialog::sizeRadiosStandInARow_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("w");
    QTest::newRow("one, small") << 0x02 << 1280;
    QTest::newRow("two, small") << 0x03 << 1280;
    QTest::newRow("seven, small") << 0x7f << 1280;
    QTest::newRow("two, large") << 0x03 << 1680;
    QTest::newRow("seven, large") << 0x7f << 1680;
}

void TestEditDialog::sizeRadiosStandInARow()
{
    QFETCH(int, mask);
    QFETCH(int, w);
    Station s;
    s.AddWork({QSize(600, 400)}, mask);
    CImageProcessDialog5* d = s.Open(0, w, 1024);
    d->show();
    // In slot order, so that index k is also bit k of the mask.
    const char* const names[7] = {"4X6Radio", "5X7Radio", "6X8Radio", "6X9Radio", "8X10Radio", "8X12Radio", "6XNRadio"};
    QList<QRect> shown;
    for (int k = 0; k < 7; ++k) {
        QWidget* p = W(d, names[k]);
        // A child counts as visible only when its window is shown, hence the show() before.
        QCOMPARE(p->isVisible(), bool((mask >> k) & 1));
        if (p->isVisible())
            shown << p->geometry();
    }
    // The same two offsets as in the layout test. A single radio has a fixed place of its own, at
    // 1280 for example 128 + 415 = 543; for several only the rules below are checked, not their
    // exact places.
    const int B = w >= 1680 ? (w - 1340) / 2 : (w - 1024) / 2;
    if (shown.size() == 1)
        QCOMPARE(shown[0], w >= 1680 ? QRect(B + 550, 725, 110, 50) : QRect(B + 415, 547, 70, 30));
    // Each pair is compared once; any overlap would let one radio take the clicks meant for
    // another.
    for (int i = 0; i < shown.size(); ++i)
        for (int j = i + 1; j < shown.size(); ++j)
            QVERIFY2(!Overlap(shown[i], shown[j]), qPrintable(QString("radios %1 and %2").arg(i).arg(j)));
    // The row lies inside the dialog and off the view.
    for (const QRect& r : shown) {
        QVERIFY(r.right() < w);
        QVERIFY(!Overlap(r, ViewOf(d)->geometry()));
    }
}

void TestEditDialog::pageControlsDoNotOverlap()
{
    // One width for each of the two sheets, each with a fresh station.
    for (int w : {1280, 1680}) {
        Station s;
        s.AddWork({QSize(600, 400)}, 0x02);
        CImageProcessDialog5* d = s.Open(0, w, w == 1280 ? 1024 : 1050);
        d->show();
        auto* pTab = W<QTabWidget>(d, "FunctionTab");
        // Page 0 comes again at the end, to show that controls of the other pages are really
        // hidden when they are left.
        for (int page : {0, 1, 2, 0}) {
            pTab->setCurrentIndex(page);
            QList<QWidget*> shown;
            // The controls of all pages are direct children of the tab widget and not of its
            // pages, as form() checks. The tab widget's own inner widgets and the background frame
            // lie below them and have to be taken out, or they would overlap everything.
            for (QObject* o : pTab->children()) {
                auto* p = qobject_cast<QWidget*>(o);
                if (p && p->isVisible() && p->objectName() != "TabWidgetBGFrame" && !p->objectName().isEmpty()
                    && p->objectName() != "qt_tabwidget_stackedwidget" && p->objectName() != "qt_tabwidget_tabbar")
                    shown << p;
            }
            // Page 0 shows the fewest: the four arrows that stay on every page and three controls
            // of its own, as pages() lists them. A smaller number would mean that the filter above
            // had dropped real controls.
            QVERIFY(shown.size() >= 7);
            for (int i = 0; i < shown.size(); ++i) {
                QVERIFY2(QRect(QPoint(0, 0), pTab->size()).contains(shown[i]->geometry()),
                         qPrintable(shown[i]->objectName()));
                for (int j = i + 1; j < shown.size(); ++j)
                    QVERIFY2(!Overlap(shown[i]->geometry(), shown[j]->geometry()),
                             qPrintable(shown[i]->objectName() + " / " + shown[j]->objectName()));
            }
        }
    }
}

// ---- The form ----

void TestEditDialog::form()
{
    Station s;
    s.AddWork({QSize(600, 400)}, 0x02);
    // The dialog is not loaded here, so the values checked are those of the form itself.
    CImageProcessDialog5* d = s.Open();
    // Parents: the tab's controls lie over the tab widget, the print
    // buttons in the job box.
    QCOMPARE(W(d, "RectReduceButton")->parent(), W(d, "FunctionTab"));
    QCOMPARE(W(d, "TabWidgetBGFrame")->parent(), W(d, "FunctionTab"));
    QCOMPARE(W(d, "printButton")->parent(), W(d, "jobInfoBox"));
    QCOMPARE(W(d, "count8X10Label")->parent(), W(d, "jobInfoBox"));
    // Validators and sliders.
    struct Adj
    {
        const char* edit;
        const char* slider;
        int lo, hi, tick;
    };
    for (const Adj& a : {Adj{"sharpnessEdit", "sharpnessSlider", 0, 100, 25},
                         Adj{"saturationEdit", "saturationSlider", -100, 100, 50},
                         Adj{"brightnessEdit", "brightnessSlider", -100, 100, 50},
                         Adj{"contrastEdit", "contrastSlider", -100, 100, 50}}) {
        // Slider and validator have to agree in their limits, or a typed value could not be shown
        // by the slider.
        auto* v = qobject_cast<const QIntValidator*>(W<QLineEdit>(d, a.edit)->validator());
        QVERIFY(v);
        QCOMPARE(v->bottom(), a.lo);
        QCOMPARE(v->top(), a.hi);
        auto* sl = W<QSlider>(d, a.slider);
        QCOMPARE(sl->minimum(), a.lo);
        QCOMPARE(sl->maximum(), a.hi);
        QCOMPARE(sl->tickInterval(), a.tick);
        QCOMPARE(sl->focusPolicy(), Qt::NoFocus);
    }
    // The limits of the field go with the slider's 1 to 1799, which is no linear scale; gammaScale
    // shows how the two belong together. The tick distance of 449 is a quarter of the track in
    // whole numbers.
    auto* gv = qobject_cast<const QDoubleValidator*>(W<QLineEdit>(d, "gammaEdit")->validator());
    QVERIFY(gv);
    QCOMPARE(gv->bottom(), 0.1);
    QCOMPARE(gv->top(), 9.99);
    QCOMPARE(gv->decimals(), 2);
    QCOMPARE(W<QSlider>(d, "gammaSlider")->minimum(), 1);
    QCOMPARE(W<QSlider>(d, "gammaSlider")->maximum(), 1799);
    QCOMPARE(W<QSlider>(d, "gammaSlider")->tickInterval(), 449);
    // Auto-repeat.
    for (const char* n : {"sharpnessDecreaseButton", "gammaIncreaseButton", "addYmcd_K", "addCopyButton",
                          "moveTopButton", "RotateLeft90Button", "upButton", "zoomOutButton"})
        QVERIFY2(W<QPushButton>(d, n)->autoRepeat(), n);
    // A button with auto-repeat sends a click again and again while it is held. For these commands
    // one press has to act once: a held undo would otherwise drop several corrections.
    for (const char* n : {"originButton", "undoButton", "applyRedEyeButton", "changeViewButton", "CancelButton"})
        QVERIFY2(!W<QPushButton>(d, n)->autoRepeat(), n);
    // The tab chain closes on itself: from each member the next focusable
    // member is the one that follows it.
    const QStringList chain = {"defaultSettingButton", "holdSettingButton", "applySettingButton",
                               "previousItemButton", "nextItemButton", "changeViewButton", "mainMenuButton",
                               "sharpnessEdit", "sharpnessDecreaseButton", "sharpnessIncreaseButton",
                               "saturationEdit", "saturationDecreaseButton", "saturationIncreaseButton",
                               "brightnessEdit", "brightnessDecreaseButton", "brightnessIncreaseButton",
                               "contrastEdit", "contrastDecreaseButton", "contrastIncreaseButton", "gammaEdit",
                               "gammaDecreaseButton", "gammaIncreaseButton", "autoColorButton", "addYmcd_Y",
                               "subtractYmcd_Y", "addCopyButton", "subtractCopyButton", "FunctionTab",
                               "PrintCurImageButton", "priorityPrintButton", "printButton"};
    // Qt's focus chain is a ring of all widgets, also of those that never take the focus. The
    // inner loop therefore steps over whatever is not in the list, and the modulo ties printButton
    // back to defaultSettingButton.
    for (int i = 0; i < chain.size(); ++i) {
        QWidget* p = W(d, chain[i].toLatin1())->nextInFocusChain();
        while (!chain.contains(p->objectName()))
            p = p->nextInFocusChain();
        QCOMPARE(p->objectName(), chain[(i + 1) % chain.size()]);
    }
    // The size radios differ on purpose in this check: two of them take no focus, the two in the
    // next loop do.
    for (const char* n : {"yRadio", "dRadio", "4X6Radio", "6X9Radio"})
        QCOMPARE(W(d, n)->focusPolicy(), Qt::NoFocus);
    for (const char* n : {"8X10Radio", "6XNRadio"})
        QVERIFY(W(d, n)->focusPolicy() != Qt::NoFocus);
    // What stays hidden.
    d->show();
    for (const char* n : {"holdSettingButton", "applySettingButton", "mainMenuButton", "ColorSettingBox", "yLabel",
                          "previousItemButton", "itemIndexLabel", "nextItemButton", "jobInfoBox", "SaveImageButton",
                          "PaperFinishButton", "FileNameLabel"})
        QVERIFY2(!W(d, n)->isVisible(), n);
    for (const char* n : {"changeViewButton", "CancelButton", "defaultSettingButton", "autoColorButton", "yRadio",
                          "tipsTextLabel", "RectEnlargeButton"})
        QVERIFY2(W(d, n)->isVisible(), n);
    // Groups: Y is checked; the red-eye buttons start disabled.
    QVERIFY(W<QRadioButton>(d, "yRadio")->isChecked());
    QCOMPARE(W<QPushButton>(d, "PaperFinishButton")->text(), QString("Glossy"));
    // Before the load there is no red-eye circle to move, undo or apply.
    for (const char* n : {"upButton", "zoomInButton", "undoButton", "applyRedEyeButton"})
        QVERIFY2(!W(d, n)->isEnabled(), n);
    QCOMPARE(W<QLabel>(d, "TitleLabel")->text(), QString("Kelv Tessel"));
}

void TestEditDialog::workSizes_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("remembered");
    QTest::addColumn<QString>("checked");
    // The remembered number is the slot plus one, so 2 means slot 1, and 0x12 prints it.
    QTest::newRow("remembered and printed") << 0x12 << 2 << "5X7Radio";
    // 5 means slot 4, but 0x24 prints only slots 2 and 5. The dialog then checks the lowest
    // printed slot, here 6x8.
    QTest::newRow("remembered, not printed") << (0x04 | 0x20) << 5 << "6X8Radio";
    QTest::newRow("remembered 0") << (0x02 | 0x20) << 0 << "5X7Radio";
    // 8 would be slot 7, which does not exist, so again the first printed size is taken.
    QTest::newRow("remembered 8") << 0x40 << 8 << "6XNRadio";
    QTest::newRow("prints nothing") << 0 << 2 << "";
}

void TestEditDialog::workSizes()
{
    QFETCH(int, mask);
    Station s;
    s.AddWork({QSize(600, 400)}, mask);
    s.iEditCounter = FETCHED(int, remembered);
    CImageProcessDialog5* d = s.Open();
    auto* pGroup = W<QRadioButton>(d, "4X6Radio")->group();
    // With no printed size the group has no checked button; the empty string stands for that, as
    // an absent pointer has no name to compare.
    QAbstractButton* pChecked = pGroup->checkedButton();
    QCOMPARE(pChecked ? pChecked->objectName() : QString(), FETCHED(QString, checked));
}

void TestEditDialog::holdText()
{
    // The English text without a translation; the fixture's translation with
    // the held picture's number.
    {
        Station s;
        MINILAB_WORK_INFO* pWork = s.AddWork({QSize(600, 400)}, 0x02);
        pWork->pHoldParam = new MINILAB_IMAGE_INFO;
        InitImageProcessParam(pWork->pHoldParam);
        // The index counts from 0 while the text counts from 1, so 2 is shown as "(3)".
        pWork->iHoldImageIndex = 2;
        // An empty program folder has neither translations nor plug-ins. The dialog then reports
        // what it cannot load, and the recorder below takes those messages instead of letting them
        // open boxes.
        QTemporaryDir program;
        s.info.strAppFolder = program.path();
        tessel::test::MessageRecorderScope messages;
        CImageProcessDialog5* d = s.Open();
        QCOMPARE(W<QCheckBox>(d, "holdSettingButton")->text(), QString("Hold setting(3)"));
        QVERIFY(W<QCheckBox>(d, "holdSettingButton")->isChecked());
        QVERIFY(W(d, "applySettingButton")->isEnabled());
        // The box is checked while the dialog is built. That must not count as a new hold, which
        // would replace the index by that of the picture now shown.
        QCOMPARE(pWork->iHoldImageIndex, 2);
        // Closed here because the recorder and the program folder were declared after the station
        // and so go before it. The dialog would otherwise outlive both.
        s.dialog.reset();
    }
    {
        Station s;
        s.AddWork({QSize(600, 400)}, 0x02);
        QTemporaryDir program;
        QDir().mkpath(program.path() + "/Translate");
        QFile f(program.path() + "/Translate/Zelvio_Minilab_eng.xml");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Kelv><Section Name=\"CImageProcessDialog5\">"
                "<Key data=\"Keep\" font=\"Arial\" fontsize=\"12\">Hold setting</Key></Section></Kelv>\n");
        // Closed before the dialog is made, so the text has reached the disk when the translation
        // is read.
        f.close();
        s.info.strAppFolder = program.path();
        tessel::test::MessageRecorderScope messages;
        CImageProcessDialog5* d = s.Open();
        // -1 stands for no held picture and gives the bare text; a held index 1 adds "(2)".
        QCOMPARE(d->HoldSettingText(-1), QString("Keep"));
        QCOMPARE(d->HoldSettingText(1), QString("Keep(2)"));
        QVERIFY(!W(d, "applySettingButton")->isEnabled());
    }
}

// ---- Life ----

void TestEditDialog::firstPaintAndLoad()
{
    Station s;
    QList<QSize> twelve;
    for (int i = 0; i < 12; ++i)
        twelve << QSize(300, 200);
    s.AddWork(twelve, 0x02);
    CImageProcessDialog5* d = s.Open(2);
    // Never painted: no timer, no picture, controls disabled.
    QCoreApplication::processEvents();
    // The load timer is started by the first paint and not by the constructor, so a dialog that
    // was never shown stays empty however long events are processed.
    QVERIFY(!d->InitTimerActive());
    QVERIFY(!ViewOf(d)->scene());
    QVERIFY(!W(d, "sharpnessEdit")->isEnabled());
    d->show();
    QTRY_VERIFY(d->InitTimerActive());
    // A second paint must neither load early nor disturb the wait.
    d->update();
    QCoreApplication::processEvents();
    // Still waiting, unless a slow run let the 300 ms pass and load.
    QVERIFY(d->InitTimerActive() || W(d, "sharpnessEdit")->isEnabled());
    // Calling the slot ahead of time stops the timer, so the picture is not loaded a second time
    // when the delay ends.
    Invoke(d, "slotInitItem");
    QVERIFY(!d->InitTimerActive());
    // A paint after the load must not start the timer again.
    d->repaint();
    QVERIFY(!d->InitTimerActive());
    QCOMPARE(W<QLabel>(d, "itemIndexLabel")->text(), QString("3/12"));
    QVERIFY(W(d, "sharpnessEdit")->isEnabled());
    QVERIFY(ViewOf(d)->scene());
    // The destructor: the picture edited last is the only one selected and
    // the last size is stored (-1 with none).
    s.works[0]->pItemList->SetItemAttribute(5, ITEM_ATTRI_SELECT, true);
    // An exclusive group does not let its checked button be unchecked, so the group is made
    // non-exclusive first. This is how the tests reach the state "no size checked".
    W<QRadioButton>(d, "5X7Radio")->group()->setExclusive(false);
    W<QRadioButton>(d, "5X7Radio")->setChecked(false);
    s.dialog.reset();
    QCOMPARE(s.iEditCounter, -1);
    // Picture 5 was selected by hand before the end and has lost its selection again; only picture
    // 2, which the dialog was opened on, is selected.
    for (int i = 0; i < 12; ++i) {
        QVariant v;
        s.works[0]->pItemList->GetItemAttribute(i, ITEM_ATTRI_SELECT, &v);
        QCOMPARE(v.toBool(), i == 2);
    }
}

void TestEditDialog::leaving_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<int>("selected");
    // The signals are stored as text by the SIGNAL macro, in the form QSignalSpy expects. The last
    // column tells the two ways apart: the main menu reduces the selection to the shown picture,
    // while finish and cancel keep all five.
    QTest::newRow("main menu") << "mainMenuButton" << SIGNAL(CloseWorkImageDialog()) << 1;
    QTest::newRow("finish") << "changeViewButton" << SIGNAL(ToPrevious()) << 5;
    QTest::newRow("cancel") << "CancelButton" << SIGNAL(ToPrevious()) << 5;
}

void TestEditDialog::leaving()
{
    Station s;
    s.AddWork({QSize(300, 200), QSize(300, 200), QSize(300, 200), QSize(300, 200), QSize(300, 200)}, 0x12);
    for (int i = 0; i < 5; ++i)
        s.works[0]->pItemList->SetItemAttribute(i, ITEM_ATTRI_SELECT, true);
    // Never loaded, so leaving also has to work for a dialog that was closed before its first
    // picture came up.
    CImageProcessDialog5* d = s.Open(2);
    W<QRadioButton>(d, "8X10Radio")->setChecked(true);
    QSignalSpy spy(d, FETCHED(QString, signal).toLatin1().constData());
    W<QPushButton>(d, FETCHED(QString, button).toLatin1().constData())->click();
    QCOMPARE(spy.count(), 1);
    // 8x10 is slot 4, stored as 5 already when the signal is sent and not only by the destructor.
    QCOMPARE(s.iEditCounter, 5);
    int n = 0;
    for (int i = 0; i < 5; ++i) {
        QVariant v;
        s.works[0]->pItemList->GetItemAttribute(i, ITEM_ATTRI_SELECT, &v);
        n += v.toBool();
        if (i == 2)
            QVERIFY(v.toBool());
    }
    QCOMPARE(n, FETCHED(int, selected));
}

void TestEditDialog::rightDoubleClickLeaves()
{
    Station s;
    s.AddWork({QSize(300, 200)}, 0x02);
    CImageProcessDialog5* d = s.OpenLoaded();
    d->show();
    QSignalSpy spy(d, SIGNAL(ToPrevious()));
    QTest::mouseDClick(ViewOf(d)->viewport(), Qt::RightButton, Qt::NoModifier, QPoint(100, 100));
    QCOMPARE(spy.count(), 1);
}

void TestEditDialog::missingViewStillLeaves()
{
    Station s;
    s.AddWork({QSize(300, 200)}, 0x02);
    QTemporaryDir program;
    // An empty program folder means that not even the view can be made.
    s.info.strAppFolder = program.path();
    tessel::test::MessageRecorderScope messages;
    CImageProcessDialog5* d = s.Open();
    d->show();
    QVERIFY(messages.count() >= 1);
    QCOMPARE(messages.messages().first().strTitle, QString("Error"));
    // The load has nothing to show its picture in, so it must return and leave every control off.
    Invoke(d, "slotInitItem");
    for (const char* n : {"sharpnessEdit", "gammaSlider", "addYmcd_K", "yRadio"})
        QVERIFY2(!W(d, n)->isEnabled(), n);
    // Slots and public functions that normally work on the view have to return quietly without
    // one.
    for (const char* slot : {"slotDefaultSetting", "slotApplySetting", "slotChangeRedEyeArea"})
        Invoke(d, slot);
    d->UpdatePreview();
    d->ShowPrintSizeFrame();
    QSignalSpy spy(d, SIGNAL(ToPrevious()));
    W<QPushButton>(d, "changeViewButton")->click();
    QCOMPARE(spy.count(), 1);
    s.dialog.reset();

    // An empty work and a start index outside the work.
    Station e;
    // Start index 7 in a work without pictures: loading, updating and leaving all have to cope
    // with no current item.
    e.AddWork({}, 0x02);
    CImageProcessDialog5* d2 = e.Open(7);
    Invoke(d2, "slotInitItem");
    d2->UpdatePreview();
    QSignalSpy spy2(d2, SIGNAL(ToPrevious()));
    W<QPushButton>(d2, "CancelButton")->click();
    QCOMPARE(spy2.count(), 1);
    Station o;
    o.AddWork({QSize(300, 200), QSize(300, 200)}, 0x02);
    // An index past the end of a work of two falls back to the first picture.
    QCOMPARE(o.OpenLoaded(9)->OpeningItemIndex(), 0);
}

void TestEditDialog::controlGroupAndRedEyeRadius()
{
    Station s;
    s.AddWork({QSize(300, 200)}, 0x02);
    CImageProcessDialog5* d = s.OpenLoaded();
    // Slots called by name are looked up at run time, so the spelling in the string has to be
    // exactly that of the slot; otherwise invokeMethod returns false and the check fails.
    QVERIFY(QMetaObject::invokeMethod(d, "setContorlEnable", Q_ARG(bool, false)));
    const char* const colour[] = {"sharpnessEdit", "sharpnessSlider", "sharpnessIncreaseButton",
                                  "sharpnessDecreaseButton", "brightnessEdit", "brightnessSlider",
                                  "brightnessIncreaseButton", "brightnessDecreaseButton", "saturationEdit",
                                  "saturationSlider", "saturationIncreaseButton", "saturationDecreaseButton",
                                  "contrastEdit", "contrastSlider", "contrastIncreaseButton",
                                  "contrastDecreaseButton", "gammaEdit", "gammaSlider", "gammaIncreaseButton",
                                  "gammaDecreaseButton", "yRadio", "mRadio", "cRadio", "dRadio", "addYmcd_Y",
                                  "subtractYmcd_Y", "addYmcd_M", "subtractYmcd_M", "addYmcd_C", "subtractYmcd_C",
                                  "addYmcd_K", "subtractYmcd_K"};
    for (const char* n : colour)
        QVERIFY2(!W(d, n)->isEnabled(), n);

    // Outside red-eye mode the buttons change nothing.
    CKvMonView5* pView = ViewOf(d);
    // With red-eye mode off there is no circle, and GetRedEyeCircle says so with a negative
    // result. Changing the size must not create one.
    QVERIFY(QMetaObject::invokeMethod(d, "slotSetRedEyeState", Q_ARG(bool, false)));
    QVERIFY(QMetaObject::invokeMethod(d, "slotChangeRedEyeArea"));
    double x = 0, y = 0, r = 0;
    QVERIFY(pView->GetRedEyeCircle(&x, &y, &r) < 0);
    // In red-eye mode: radius 2, Reduce to 1 (no further), Enlarge to 2.
    QVERIFY(QMetaObject::invokeMethod(d, "slotSetRedEyeState", Q_ARG(bool, true)));
    // Started at 2, one step above the smallest radius, so that a single click reaches the limit
    // and both button states can be seen.
    pView->SetRedEyeCircle(100, 100, 2);
    // On this page the button named zoomOutButton makes the circle smaller and zoomInButton makes
    // it larger.
    auto* pReduce = W<QPushButton>(d, "zoomOutButton");
    auto* pEnlarge = W<QPushButton>(d, "zoomInButton");
    pReduce->click();
    QVERIFY(pView->GetRedEyeCircle(&x, &y, &r) > 0);
    QCOMPARE(r, 1.0);
    QVERIFY(!pReduce->isEnabled());
    QVERIFY(pEnlarge->isEnabled());
    pEnlarge->click();
    pView->GetRedEyeCircle(&x, &y, &r);
    QCOMPARE(r, 2.0);
    QVERIFY(pReduce->isEnabled());
    QVERIFY(pEnlarge->isEnabled());
    // Moves keep the radius.
    for (int i = 0; i < 4; ++i)
        W<QPushButton>(d, "rightButton")->click();
    // Four steps right and one up from (100, 100), one unit each: (104, 99).
    W<QPushButton>(d, "upButton")->click();
    pView->GetRedEyeCircle(&x, &y, &r);
    QCOMPARE(QPointF(x, y), QPointF(104, 99));
    QCOMPARE(r, 2.0);
}

// ---- Records and restore data ----

void TestEditDialog::recordOperations()
{
    Station s;
    s.AddWork({QSize(300, 200)}, 0x12);
    CImageProcessDialog5* d = s.Open();
    MINILAB_IMAGE_INFO a, b;
    InitImageProcessParam(&a);
    InitImageProcessParam(&b);
    // Placements.
    a.stImageRegion[2].dWidth = 0;
    a.stImageRegion[2].dHeight = 0;
    a.stImageRegion[1].dHeight = 0.5;
    // Index 9 lies past the last slot and counts as empty, while -1 answers as slot 1 does, the
    // size checked at this point. A height of 0.5 is enough for slot 1 not to be empty.
    QVERIFY(d->IsSizePosEmpty(&a, 9));
    QVERIFY(!d->IsSizePosEmpty(&a, -1));
    QVERIFY(!d->IsSizePosEmpty(&a, 1));
    W<QRadioButton>(d, "8X10Radio")->setChecked(true);
    // The result points into the record passed in, so writing through it changes that record. It
    // is null without a record and without a checked size.
    QCOMPARE(d->GetCheckedSizePos(&a), &a.stImageRegion[4]);
    QVERIFY(!d->GetCheckedSizePos(nullptr));
    W<QRadioButton>(d, "8X10Radio")->group()->setExclusive(false);
    W<QRadioButton>(d, "8X10Radio")->setChecked(false);
    QVERIFY(!d->GetCheckedSizePos(&a));
    // Effect settings: an own sharpen copy, gamma removed, an id-3 block kept.
    SetLevel(&a, IP_SHARPEN, 40);
    SetGamma(&b, 2.0f);
    // One byte of the tint block gets a mark of its own, so the check after the copy can tell a
    // block that was kept from one that was made anew.
    SetImageEffectBlock(&b, IP_TINT_EFFECT);
    static_cast<uint8_t*>(b.pIPParam[IP_TINT_EFFECT])[10] = 77;
    // The target comes first here and in CopyCopies, while CopyImageProcessParam takes the source
    // first. All of them take two record pointers, so a mix-up compiles without a word.
    d->CopyEffectSettings(&b, &a);
    QVERIFY(b.pIPParam[IP_SHARPEN] && b.pIPParam[IP_SHARPEN] != a.pIPParam[IP_SHARPEN]);
    QCOMPARE(std::memcmp(b.pIPParam[IP_SHARPEN], a.pIPParam[IP_SHARPEN], 128), 0);
    // Changing the source afterwards shows that the target owns its block: the copy must still
    // read 40.
    static_cast<KVSHARPEN_PARAM*>(a.pIPParam[IP_SHARPEN])->nVal = 90;
    QCOMPARE(int(static_cast<KVSHARPEN_PARAM*>(b.pIPParam[IP_SHARPEN])->nVal), 40);
    // An effect that the source does not have is removed from the target. The tint block is the
    // exception and survives.
    QVERIFY(!b.pIPParam[IP_GAMMA]);
    QCOMPARE(int(static_cast<uint8_t*>(b.pIPParam[IP_TINT_EFFECT])[10]), 77);
    // Whole records: gamma independent, contrast removed, texts and circles
    // outlive the source.
    MINILAB_IMAGE_INFO* pSrc = new MINILAB_IMAGE_INFO;
    InitImageProcessParam(pSrc);
    SetGamma(pSrc, 1.8f);
    AllocImageTextLayers(pSrc, 2);
    pSrc->pdTextCenterX[1] = 33.0;
    AllocImageRedEyes(pSrc, 3);
    pSrc->iPrintCount[1] = 4;
    SetLevel(&b, IP_CONTRAST, 20);
    // Source first. The contrast set on b just before has to vanish, as the source has none, and
    // everything else has to be a deep copy.
    d->CopyImageProcessParam(pSrc, &b);
    float g = 0;
    std::memcpy(&g, b.pIPParam[IP_GAMMA], 4);
    QCOMPARE(g, 1.8f);
    *static_cast<float*>(b.pIPParam[IP_GAMMA]) = 0.5f;
    std::memcpy(&g, pSrc->pIPParam[IP_GAMMA], 4);
    QCOMPARE(g, 1.8f);
    QVERIFY(!b.pIPParam[IP_CONTRAST]);
    // The source is emptied and deleted before the checks below, so that texts or circles merely
    // shared with it would show up.
    ClearImageRecord(pSrc);
    delete pSrc;
    QCOMPARE(int(b.bTextCount), 2);
    QCOMPARE(b.pdTextCenterX[1], 33.0);
    QCOMPARE(int(b.bRedEyeCount), 3);
    QCOMPARE(b.iPrintCount[1], 4);
    // Null and self copies change nothing.
    d->CopyImageProcessParam(nullptr, &b);
    d->CopyImageProcessParam(&b, nullptr);
    // Copying a record onto itself has to be caught before the target is cleared, or the record
    // would lose its own blocks.
    d->CopyImageProcessParam(&b, &b);
    QCOMPARE(int(b.bRedEyeCount), 3);
    QVERIFY(b.pIPParam[IP_GAMMA]);
    // Copies.
    a.iMattePrintCount[6] = 9;
    // All counts are replaced, not added: b's 4 glossy 5x7 copies become a's 0.
    d->CopyCopies(&b, &a);
    QCOMPARE(b.iMattePrintCount[6], 9);
    QCOMPARE(b.iPrintCount[1], 0);
    d->CopyCopies(nullptr, &a);
    // Both records live on the stack, but the blocks they point to do not; those are released
    // here.
    ClearImageRecord(&a);
    ClearImageRecord(&b);
}

void TestEditDialog::restoreData()
{
    // A plain work: the restore writers write nothing for it, and bit 0x10
    // alone never makes the restore scene.
    Station s;
    // In the mask 0x01 stands for the scene file and 0x10 for the copies, so 0x11 asks for both.
    s.AddWork({QSize(300, 200)}, 0x02);
    CImageProcessDialog5* d = s.Open();
    d->SaveRestoreData(0x10);
    // Writes are deferred and gathered. Flushing makes them happen now, so the checks need not
    // wait for a timer.
    d->FlushPendingWrites();
    QVERIFY(!d->HasRestoreScene());
    d->SaveRestoreData(0x11);
    d->FlushPendingWrites();
    QVERIFY(d->HasRestoreScene());
    d->SaveRestoreData(0x01);
    d->FlushPendingWrites();
    QVERIFY(d->HasRestoreScene());
    // Without a scene plug-in the copies are still handled and nothing
    // breaks.
    Station n;
    n.AddWork({QSize(300, 200)}, 0x02);
    QTemporaryDir program;
    n.info.strAppFolder = program.path();
    tessel::test::MessageRecorderScope messages;
    CImageProcessDialog5* d2 = n.Open();
    d2->SaveRestoreData(0x11);
    d2->FlushPendingWrites();
    QVERIFY(!d2->HasRestoreScene());
}

// ---- The picture at the checked size ----

void TestEditDialog::frameOfCheckedSize()
{
    Station s;
    s.AddWork({QSize(600, 400)}, 0x02);
    MINILAB_IMAGE_INFO* p = s.MakeRecord(0);
    // The range is given in units of the 480 box, and the box size stored with it says so. With
    // another box size the same numbers would be scaled when the dialog first works with them.
    p->rc5x7 = QRectF(20, 40, 400, 288);
    p->szDownScale = QSize(480, 480);
    CImageProcessDialog5* d = s.OpenLoaded();
    d->show();
    d->ShowPrintSizePreview(p);
    const KV_CROP_PARAM crop = CropOf(ViewOf(d));
    QVERIFY(FramePixels(ViewOf(d), QColor(0, 255, 0)) > 100);
    // The preview frames the range one pixel short: 400 becomes 399, and 20 + 399 / 2 = 219.5. For
    // the height, 40 + 287 / 2 = 183.5.
    QCOMPARE(crop.dCenterX, 219.5);
    QCOMPARE(crop.dCenterY, 183.5);
    QCOMPARE(crop.dWidth, 399.0);
    QCOMPARE(crop.dHeight, 287.0);
    QCOMPARE(crop.fAngle, 0.0f);
    // Page 0 sets the crop mode with the frame of the checked size in green.
    W<QTabWidget>(d, "FunctionTab")->setCurrentIndex(1);
    // Page 0 is the current page already, and choosing the current page again sends no signal.
    // Going to page 1 and back is what runs the page set-up.
    W<QTabWidget>(d, "FunctionTab")->setCurrentIndex(0);
    unsigned char bMode = 0;
    ViewOf(d)->GetEditMode(&bMode, nullptr, nullptr, nullptr, nullptr);
    QCOMPARE(bMode, (unsigned char)KV_EDIT_CROP);
    // The page set-up takes the full range, so here the centre is 20 + 400 / 2 = 220. The half
    // unit between the two ways is expected; previewUpdate allows for it too.
    QCOMPARE(CropOf(ViewOf(d)).dCenterX, 220.0);
    QVERIFY(FramePixels(ViewOf(d), QColor(0, 255, 0)) > 100);
    QCOMPARE(p->szDownScale, QSize(480, 480));
}

void TestEditDialog::frameColours_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<QColor>("colour");
    // Three sizes have a colour of their own; from 6x9 up the four larger ones share one. A check
    // for that colour thus tells only that a large size is framed, not which.
    QTest::newRow("4x6") << 0 << QColor(45, 177, 249);
    QTest::newRow("5x7") << 1 << QColor(0, 255, 0);
    QTest::newRow("6x8") << 2 << QColor(10, 248, 236);
    QTest::newRow("6x9") << 3 << QColor(248, 10, 194);
    QTest::newRow("8x10") << 4 << QColor(248, 10, 194);
    QTest::newRow("8x12") << 5 << QColor(248, 10, 194);
    QTest::newRow("6xN") << 6 << QColor(248, 10, 194);
}

void TestEditDialog::frameColours()
{
    QFETCH(int, slot);
    Station s;
    // Only this slot is printed, so it is the one the dialog checks and frames.
    s.AddWork({QSize(600, 400)}, 1 << slot);
    MINILAB_IMAGE_INFO* p = s.MakeRecord(0);
    // CropRect gives a reference to the slot's range in the record, so it can be assigned to.
    CropRect(*p, slot) = QRectF(30, 30, 300, 200);
    p->szDownScale = QSize(480, 480);
    CImageProcessDialog5* d = s.OpenLoaded();
    d->show();
    QVERIFY(FramePixels(ViewOf(d), FETCHED(QColor, colour)) > 100);
}

void TestEditDialog::totals_data()
{
    QTest::addColumn<bool>("kiosk");
    QTest::addColumn<int>("mask");
    QTest::addColumn<QList<int>>("glossy0"); // per slot, picture 0
    QTest::addColumn<QList<int>>("matte0");
    QTest::addColumn<QList<int>>("crops0");  // slots with a crop, picture 0
    QTest::addColumn<QList<int>>("expected");
    QTest::addColumn<bool>("buttons");
    // 0x11 prints 4x6 and 8x10. Two glossy and one matte copy of picture 0 add up to 3; the seven
    // copies of picture 1 are left out because it is passed.
    QTest::newRow("two sizes, one passed") << false << 0x11 << QList<int>{2, 0, 0, 0, 0, 0, 0}
                                           << QList<int>{0, 0, 0, 0, 1, 0, 0} << QList<int>{}
                                           << QList<int>{2, 0, 0, 0, 1, 0, 0} << true;
    // Three copies are entered at 5x7, but the work does not print that size, so they are not
    // counted.
    QTest::newRow("unprinted size not counted") << false << 0x01 << QList<int>{2, 3, 0, 0, 0, 0, 0}
                                                << QList<int>{0, 0, 0, 0, 0, 0, 0} << QList<int>{}
                                                << QList<int>{2, 0, 0, 0, 0, 0, 0} << true;
    // A kiosk picture is counted at its first size with a range and at that one only: slot 2 gives
    // 2 + 1 = 3, and the 5 copies at slot 4 are ignored although it has a range. The size mask is
    // 0 and plays no part.
    QTest::newRow("kiosk counts the first crop") << true << 0 << QList<int>{0, 0, 2, 0, 5, 0, 0}
                                                 << QList<int>{0, 0, 1, 0, 0, 0, 0} << QList<int>{2, 4}
                                                 << QList<int>{0, 0, 3, 0, 0, 0, 0} << true;
    QTest::newRow("nothing") << false << 0x11 << QList<int>{0, 0, 0, 0, 0, 0, 0} << QList<int>{0, 0, 0, 0, 0, 0, 0}
                             << QList<int>{} << QList<int>{0, 0, 0, 0, 0, 0, 0} << false;
}

void TestEditDialog::totals()
{
    QFETCH(QList<int>, glossy0);
    QFETCH(QList<int>, matte0);
    QFETCH(QList<int>, expected);
    Station s;
    // No default copies, so every count comes from the rows.
    MINILAB_WORK_INFO* pWork = s.AddWork({QSize(300, 200), QSize(300, 200)}, FETCHED(int, mask), 0);
    if (FETCHED(bool, kiosk))
        pWork->strKioskName = "Kiosk";
    MINILAB_IMAGE_INFO* p0 = s.MakeRecord(0);
    for (int k = 0; k < 7; ++k) {
        p0->iPrintCount[k] = glossy0[k];
        p0->iMattePrintCount[k] = matte0[k];
    }
    for (int k : FETCHED(QList<int>, crops0))
        CropRect(*p0, k) = QRectF(0, 0, 10, 10);
    MINILAB_IMAGE_INFO* p1 = s.MakeRecord(1);
    p1->bPass = true;
    p1->iPrintCount[0] = 7;
    // The records are complete before the dialog exists. It is not loaded, so only
    // UpdatePrintTotals is at work here.
    CImageProcessDialog5* d = s.Open();
    d->UpdatePrintTotals();
    const char* const labels[7] = {"count4X6Label", "count5X7Label", "count6X8Label", "count6X9Label",
                                   "count8X10Label", "count8X12Label", "count6XNLabel"};
    int sum = 0;
    for (int k = 0; k < 7; ++k) {
        QCOMPARE(W<QLabel>(d, labels[k])->text(), QString::number(expected[k]));
        sum += expected[k];
    }
    QCOMPARE(W<QLabel>(d, "printCountLabel")->text(), QString::number(sum));
    for (const char* n : {"PrintCurImageButton", "priorityPrintButton", "printButton"})
        QCOMPARE(W(d, n)->isEnabled(), FETCHED(bool, buttons));
}

void TestEditDialog::completeSizeCrops()
{
    Station s;
    s.AddWork({QSize(600, 400)}, 0x02, 2);
    CImageProcessDialog5* d = s.OpenLoaded();
    // The load gave the picture a record; take it away.
    MINILAB_IMAGE_INFO* pOld = s.Record(0);
    // The record is taken out of the list before it is freed, so the list never holds a pointer to
    // freed memory.
    s.works[0]->pItemList->SetItemData(0, nullptr);
    ClearImageRecord(pOld);
    delete pOld;
    QVERIFY(!s.Record(0));
    d->CompleteSizeCrops();
    MINILAB_IMAGE_INFO* p = s.Record(0);
    QVERIFY(p);
    QCOMPARE(p->iPrintCount[1], 2);
    // All seven sizes get a range and a placement, although the work prints only 5x7.
    for (int k = 0; k < 7; ++k) {
        QVERIFY2(CropRect(*p, k).width() > 0 && CropRect(*p, k).height() > 0, qPrintable(QString::number(k)));
        QVERIFY2(p->stImageRegion[k].dWidth > 0, qPrintable(QString::number(k)));
    }
    // Run again: the same record, nothing added.
    d->CompleteSizeCrops();
    // The same pointer shows that the second run neither replaced nor rebuilt the record.
    QCOMPARE(s.Record(0), p);
}

void TestEditDialog::rotationTouchingEdgeDisablesEnlarge()
{
    Station s;
    s.AddWork({QSize(480, 320)}, 0x02);
    CImageProcessDialog5* d = s.OpenLoaded();
    // The picture fills the box's width: turned by 10 degrees it is fitted
    // back onto the edges.
    d->RefitCropAfterRotate(10.0f);
    // The turned picture would stick out of the box, so it is shrunk until it touches the edges.
    // Touching an edge is what switches enlarging off.
    QVERIFY(!W(d, "RectEnlargeButton")->isEnabled());
    MINILAB_IMAGE_INFO* p = s.Record(0);
    QVERIFY(p);
    QCOMPARE(p->stImageRegion[1].fAngle, 10.0f);
    QVERIFY(p->stImageRegion[1].dWidth < 480);
}

// ---- The print range on the photo ----

namespace {

// The photo's part of the 480 box for the checked size: the stored
// placement (else the picture's layer in the preview) turned and clipped
// to the box (quarter turns only).
QRectF PhotoInBox(QObject* d, MINILAB_IMAGE_REGION r)
{
    // The region is passed by value, so filling it from the scene leaves the record alone. A size
    // that was never placed has width 0; then the picture's layer in the preview is where the
    // photo really is.
    if (!(r.dWidth > 0)) {
        auto* pScene = static_cast<CKvMonScene5*>(ViewOf(d)->scene());
        pScene->GetLayerPosInfo(pScene->GetLayer(1), &r.dCenterX, &r.dCenterY, &r.dWidth, &r.dHeight, &r.fAngle);
    }
    // 90 and 270 both leave 90 after the division by 180, so width and height change places; 0 and
    // 180 keep them. A photo of 480 x 320 in the middle, turned by 90, covers 320 x 480 from (80,
    // 0).
    const bool bSide = std::fmod(std::abs(double(r.fAngle)), 180.0) == 90.0;
    const double w = bSide ? r.dHeight : r.dWidth;
    const double h = bSide ? r.dWidth : r.dHeight;
    return QRectF(r.dCenterX - w / 2, r.dCenterY - h / 2, w, h).intersected(QRectF(0, 0, 480, 480));
}

// The part of range that prints at size slot k: its width at the page's
// proportions.
QRectF Printed(const QRectF& range, int k)
{
    // Only the first four slots are listed, so k must not go beyond 3, the 6x9 size.
    const QSize pages[4] = {{1844, 1240}, {2140, 1548}, {2434, 1844}, {2740, 1844}};
    const QSize page = pages[k];
    // The stored height is not used: the page's proportions give it. A range 400 wide and wider
    // than high gives 400 * 1240 / 1844, about 269 at 4x6; an upright one of 200 gives 200 * 1844
    // / 1240, about 297. A square range counts as upright.
    const double h = range.width() > range.height() ? range.width() * page.height() / page.width()
                                                    : range.width() * page.width() / page.height();
    return QRectF(range.topLeft(), QSizeF(range.width(), h));
}

// How many pixels of the preview inside the range are not the photo's colour.
int OffPhotoPixels(QObject* d, const QRectF& range, QColor photo)
{
    const QImage scene = SceneImage(d);
    // Two pixels at each side are left out, since the edges there are blended when the picture is
    // scaled.
    const QRect inner = range.toAlignedRect().adjusted(2, 2, -2, -2).intersected(scene.rect());
    int n = 0;
    for (int y = inner.top(); y <= inner.bottom(); ++y)
        for (int x = inner.left(); x <= inner.right(); ++x) {
            const QColor c = scene.pixelColor(x, y);
            // The three channel differences are added up. Up to 60 passes as the loss of JPEG and
            // scaling; paper or black lies far above that against this strong red.
            if (std::abs(c.red() - photo.red()) + std::abs(c.green() - photo.green()) + std::abs(c.blue() - photo.blue()) > 60)
                ++n;
        }
    return n;
}

// A work of one photo of one colour, printed at 4x6, 6x8 and 6x9.
void SolidPhotoWork(Station& s, QSize photo)
{
    // 0x0d is binary 1101: slots 0, 2 and 3.
    MINILAB_WORK_INFO* pWork = s.AddWork({photo}, 0x0d);
    QVariant path;
    pWork->pItemList->GetItemAttribute(0, ITEM_ATTRI_PATH, &path);
    // The file made by AddWork is replaced by one of a single colour and the same size, under the
    // same path. This happens before the dialog opens, so the list item stays as it is and the
    // dialog reads the new content.
    QImage solid(photo, QImage::Format_RGB32);
    solid.fill(QColor::fromHsv(0, 200, 220));
    tessel::test::WriteBytes(path.toString(), tessel::test::EncodeJpeg(solid, 95));
}

// Indexed by slot, as is the page table above.
const char* const kSizeRadios[4] = {"4X6Radio", "5X7Radio", "6X8Radio", "6X9Radio"};

void AddShapesBySizes()
{
    QTest::addColumn<QSize>("photo");
    QTest::addColumn<int>("slot");
    const QList<QPair<const char*, QSize>> shapes = {{"3:2", {1200, 800}},  {"2:3", {800, 1200}},
                                                     {"4:3", {1200, 900}},  {"16:9", {1280, 720}},
                                                     {"3:1", {1800, 600}},  {"square", {1000, 1000}}};
    // Six shapes at three sizes give 18 rows for each test that uses them.
    const QList<QPair<const char*, int>> sizes = {{"4x6", 0}, {"6x8", 2}, {"6x9", 3}};
    for (const auto& shape : shapes)
        for (const auto& size : sizes)
            QTest::newRow(qPrintable(QStringLiteral("%1 at %2").arg(QLatin1String(shape.first), QLatin1String(size.first))))
                << shape.second << size.second;
}

} // namespace

void TestEditDialog::rangeStepsStayOnThePhoto_data()
{
    AddShapesBySizes();
}

// Print Range's arrows to each side and corner, Reduce and Enlarge: the
// range never leaves the photo, an arrow run stops at the photo's edge
// (not before), Enlarge stops where the range meets the photo's edges, and
// the preview inside the range is photo only.
void TestEditDialog::rangeStepsStayOnThePhoto()
{
    QFETCH(QSize, photo);
    QFETCH(int, slot);
    Station s;
    SolidPhotoWork(s, photo);
    CImageProcessDialog5* d = s.OpenLoaded();
    W<QRadioButton>(d, kSizeRadios[slot])->click();
    W<QTabWidget>(d, "FunctionTab")->setCurrentIndex(0);
    const QColor colour = QColor::fromHsv(0, 200, 220);
    // Clicks at most n times and stops as soon as the button goes off. The number is only an upper
    // bound that keeps the loop finite if a button never does.
    auto click = [&](const char* name, int n) {
        auto* p = W<QPushButton>(d, name);
        for (int i = 0; i < n && p->isEnabled(); ++i)
            p->click();
    };
    // The QVERIFY2 calls return from this lambda only, so after a failure the test goes on with
    // its next step.
    auto check = [&](const QString& strWhat) {
        const MINILAB_IMAGE_INFO* p = s.Record(0);
        QVERIFY2(p, qPrintable(strWhat));
        const QRectF range = Printed(CropRect(*p, slot), slot);
        const QRectF area = PhotoInBox(d, p->stImageRegion[slot]);
        // The margin of a millionth is for rounding alone; the range may touch the photo's edge
        // but not cross it.
        QVERIFY2(area.adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(range),
                 qPrintable(QStringLiteral("%1: range %2 %3 %4 x %5 beside the photo %6 %7 %8 x %9")
                                .arg(strWhat).arg(range.x()).arg(range.y()).arg(range.width()).arg(range.height())
                                .arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height())));
        const int iOff = OffPhotoPixels(d, CropRect(*p, slot), colour);
        QVERIFY2(iOff == 0, qPrintable(QStringLiteral("%1: %2 pixels of paper in the range").arg(strWhat).arg(iOff)));
    };
    // Reduced, then enlarged from the middle: it grows until it meets the
    // photo's edges (Enlarge is off within a unit of an edge), and is on
    // them.
    click("RectReduceButton", 20);
    check("reduced");
    // A click changes the range by one percent, as redEyeAndZoomKeys shows with 198 to 199.98.
    // Twenty reductions leave about 0.82 of it, so 200 clicks are far more than it takes to reach
    // the edges.
    click("RectEnlargeButton", 200);
    check("enlarged");
    {
        const QRectF range = Printed(CropRect(*s.Record(0), slot), slot);
        const QRectF area = PhotoInBox(d, s.Record(0)->stImageRegion[slot]);
        // One dimension has to fit within 2.5 units. The other may stay smaller, as photo and page
        // seldom have the same proportions.
        QVERIFY2(range.width() > area.width() - 2.5 || range.height() > area.height() - 2.5,
                 qPrintable(QStringLiteral("enlarged to %1 x %2 on the photo's %3 x %4").arg(range.width())
                                .arg(range.height()).arg(area.width()).arg(area.height())));
    }
    // Reduced again, so that it has room every way.
    click("RectReduceButton", 20);
    struct Run
    {
        const char* pszName;
        QList<const char*> buttons;
    };
    // The diagonal runs press one arrow to its end and then the other, which ends in a corner. The
    // runs follow each other without a reset, so each starts where the one before stopped.
    const Run runs[] = {{"up", {"moveTopButton"}},
                        {"down", {"moveBottomButton"}},
                        {"left", {"moveLeftButton"}},
                        {"right", {"moveRightButton"}},
                        {"up-left", {"moveTopButton", "moveLeftButton"}},
                        {"down-right", {"moveBottomButton", "moveRightButton"}},
                        {"up-right", {"moveTopButton", "moveRightButton"}},
                        {"down-left", {"moveBottomButton", "moveLeftButton"}}};
    for (const Run& run : runs) {
        // An arrow moves the range by 2 units, so 300 clicks could cross the 480 box more than
        // once.
        for (const char* pszButton : run.buttons)
            click(pszButton, 300);
        check(QLatin1String(run.pszName));
        // Stopped at the edge: within a unit of it (and of the quarter unit
        // an edge inside the box is kept away).
        const MINILAB_IMAGE_INFO* p = s.Record(0);
        const QRectF range = Printed(CropRect(*p, slot), slot);
        const QRectF area = PhotoInBox(d, p->stImageRegion[slot]);
        for (const char* pszButton : run.buttons) {
            const QString b = QLatin1String(pszButton);
            // The distance still left in the direction of the arrow, measured to the photo and not
            // to the box.
            const double room = b == "moveTopButton" ? range.top() - area.top()
                                : b == "moveBottomButton" ? area.bottom() - range.bottom()
                                : b == "moveLeftButton" ? range.left() - area.left()
                                : area.right() - range.right();
            QVERIFY2(room < 1.25, qPrintable(QStringLiteral("%1: %2 left").arg(b).arg(room)));
        }
    }
}

void TestEditDialog::turnedPhotoFillsTheRange_data()
{
    AddShapesBySizes();
}

// Rotate 90 (then again, and back with Rotate -90): the turned photo fills
// the range as a newly placed photo does, and Zoom in is never the only
// way to fill it; a turn by one degree keeps the range on the photo too.
void TestEditDialog::turnedPhotoFillsTheRange()
{
    QFETCH(QSize, photo);
    QFETCH(int, slot);
    Station s;
    SolidPhotoWork(s, photo);
    CImageProcessDialog5* d = s.OpenLoaded();
    W<QRadioButton>(d, kSizeRadios[slot])->click();
    W<QTabWidget>(d, "FunctionTab")->setCurrentIndex(1);
    const QColor colour = QColor::fromHsv(0, 200, 220);
    // The angles in turn are 90, 180, 90, 91 and 90: two quarter turns forward, one back, and a
    // single degree there and back.
    for (const char* pszButton : {"RotateRight90Button", "RotateRight90Button", "RotateLeft90Button",
                                  "RotateRightButton", "RotateLeftButton"}) {
        W<QPushButton>(d, pszButton)->click();
        const MINILAB_IMAGE_INFO* p = s.Record(0);
        QVERIFY(p);
        const MINILAB_IMAGE_REGION& place = p->stImageRegion[slot];
        const QRectF range = Printed(CropRect(*p, slot), slot);
        QVERIFY2(OffPhotoPixels(d, CropRect(*p, slot), colour) == 0,
                 qPrintable(QStringLiteral("%1 (angle %2): paper inside the range").arg(QLatin1String(pszButton)).arg(place.fAngle)));
        // PhotoInBox is right for quarter turns only. At 91 degrees the check for paper inside the
        // range has to be enough.
        if (std::fmod(double(place.fAngle), 90.0) != 0.0)
            continue;
        const QRectF area = PhotoInBox(d, place);
        QVERIFY2(area.adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(range),
                 qPrintable(QStringLiteral("%1: range %2 %3 %4 x %5 beside the photo %6 %7 %8 x %9")
                                .arg(QLatin1String(pszButton)).arg(range.x()).arg(range.y()).arg(range.width())
                                .arg(range.height()).arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height())));
        // Filled: the range reaches two opposite edges of the photo, as a new
        // photo's does; else Zoom in is on.
        const bool bFilled = range.width() > area.width() - 1 || range.height() > area.height() - 1;
        // A photo that does not reach the range's edges is accepted only when the user can still
        // enlarge it.
        QVERIFY2(bFilled || W(d, "ImageZoomInButton")->isEnabled(),
                 qPrintable(QStringLiteral("%1: range %2 x %3 on the photo's %4 x %5, Zoom in off")
                                .arg(QLatin1String(pszButton)).arg(range.width()).arg(range.height())
                                .arg(area.width()).arg(area.height())));
    }
}

void TestEditDialog::pictureZoomKeepsTheRangeFilled_data()
{
    AddShapesBySizes();
}

// Image Rescale's Zoom out, unturned and after Rotate 90, also after Zoom
// in: the photo never becomes smaller than the range (no paper inside it),
// and an enabled Zoom out makes it smaller at each click (it is off where
// it cannot).
void TestEditDialog::pictureZoomKeepsTheRangeFilled()
{
    QFETCH(QSize, photo);
    QFETCH(int, slot);
    Station s;
    SolidPhotoWork(s, photo);
    CImageProcessDialog5* d = s.OpenLoaded();
    W<QRadioButton>(d, kSizeRadios[slot])->click();
    W<QTabWidget>(d, "FunctionTab")->setCurrentIndex(1);
    const QColor colour = QColor::fromHsv(0, 200, 220);
    auto check = [&](const QString& strWhat) {
        const MINILAB_IMAGE_INFO* p = s.Record(0);
        QVERIFY2(p, qPrintable(strWhat));
        const MINILAB_IMAGE_REGION& place = p->stImageRegion[slot];
        const QRectF range = Printed(CropRect(*p, slot), slot);
        const QRectF area = PhotoInBox(d, place);
        // Within a preview pixel: what a default range itself can be off by
        // (its width is whole pixels, its height follows the page).
        QVERIFY2(area.adjusted(-0.75, -0.75, 0.75, 0.75).contains(range),
                 qPrintable(QStringLiteral("%1: range %2 %3 %4 x %5 beside the photo %6 %7 %8 x %9")
                                .arg(strWhat).arg(range.x()).arg(range.y()).arg(range.width()).arg(range.height())
                                .arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height())));
        // Counted in the drawn preview, so it catches what the stored numbers alone would not: a
        // picture drawn at another place than the record says.
        const int iOff = OffPhotoPixels(d, CropRect(*p, slot), colour);
        QVERIFY2(iOff == 0, qPrintable(QStringLiteral("%1: %2 pixels of paper in the range").arg(strWhat).arg(iOff)));
    };
    auto zoomOut = [&](const QString& strWhat) {
        auto* pOut = W<QPushButton>(d, "ImageZoomOutButton");
        // Stops when the button goes off; 40 is the upper bound.
        for (int i = 0; i < 40 && pOut->isEnabled(); ++i) {
            const MINILAB_IMAGE_INFO* p = s.Record(0);
            // 0 stands for a size whose placement has not been stored yet. The first click stores
            // it, and only later clicks can be compared in width.
            const double dBefore = p ? p->stImageRegion[slot].dWidth : 0.0;
            pOut->click();
            check(QStringLiteral("%1, Zoom out %2").arg(strWhat).arg(i + 1));
            // A failed check returns from its own lambda only. Without this question the loop
            // would go on and bury the first failure under the ones that follow.
            if (QTest::currentTestFailed())
                return;
            const double dAfter = s.Record(0)->stImageRegion[slot].dWidth;
            QVERIFY2(dBefore == 0.0 || dAfter < dBefore,
                     qPrintable(QStringLiteral("%1, Zoom out %2 enabled, the photo stays %3 wide")
                                    .arg(strWhat).arg(i + 1).arg(dAfter)));
        }
    };
    zoomOut(QStringLiteral("unturned"));
    // The photo is larger than the range now, so zooming out has a way to go before it has to
    // stop.
    for (int i = 0; i < 6; ++i)
        W<QPushButton>(d, "ImageZoomInButton")->click();
    zoomOut(QStringLiteral("zoomed in"));
    W<QPushButton>(d, "RotateRight90Button")->click();
    check(QStringLiteral("turned"));
    zoomOut(QStringLiteral("turned"));
}

void TestEditDialog::effectsReachPreview()
{
    Station s;
    s.AddWork({QSize(600, 400)}, 0x02);
    CImageProcessDialog5* d = s.OpenLoaded();
    const QImage before = SceneImage(d);
    const QColor c0 = before.pixelColor(240, 240);
    // Makes sure the picture has a colour to lose; with a grey one the saturation check below
    // would pass without any effect.
    QVERIFY(qAbs(c0.red() - c0.green()) + qAbs(c0.green() - c0.blue()) > 30);
    // Saturation -100: grey.
    SetLevel(s.Record(0), IP_SATURATION, -100);
    d->UpdatePreview();
    const QColor c1 = SceneImage(d).pixelColor(240, 240);
    // Grey within 6 levels, which leaves room for rounding in the effect and the scaling.
    QVERIFY2(qAbs(c1.red() - c1.green()) <= 6 && qAbs(c1.green() - c1.blue()) <= 6,
             qPrintable(c1.name()));
    // A red-eye circle changes only its area.
    RemoveImageEffectBlock(s.Record(0), IP_SATURATION);
    d->UpdatePreview();
    const QImage plain = SceneImage(d);
    // Exactly the first colour again: the preview is built from the picture anew and not from its
    // last state.
    QCOMPARE(plain.pixelColor(240, 240), c0);
}

// ---- Loading ----

void TestEditDialog::navigationAndFileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    // 17 letters and ".jpg" are 21 characters and are shown whole.
    QTest::newRow("21 characters") << "ABCDEFGHIJKLMNOPQ.jpg" << "ABCDEFGHIJKLMNOPQ.jpg";
    // With 25 characters the first 17 letters stay, then come "~" and the suffix, so the kind of
    // file remains readable.
    QTest::newRow("25 characters") << "ABCDEFGHIJKLMNOPQRSTU.jpg" << "ABCDEFGHIJKLMNOPQ~.jpg";
}

void TestEditDialog::navigationAndFileNames()
{
    QFETCH(QString, name);
    Station s;
    s.AddWork({QSize(300, 200), QSize(200, 300), QSize(250, 250)}, 0x02, 1, {name, "b.jpg", "c.jpg"});
    CImageProcessDialog5* d = s.OpenLoaded();
    QCOMPARE(W<QLabel>(d, "FileNameLabel")->text(), FETCHED(QString, shown));
    auto* pPrev = W<QPushButton>(d, "previousItemButton");
    auto* pNext = W<QPushButton>(d, "nextItemButton");
    QVERIFY(!pPrev->isEnabled());
    QVERIFY(pNext->isEnabled());
    const int builds = d->PreviewBuildCount();
    // The dialog has switched the button off on the first picture; it is switched on by hand to
    // see what a click there does.
    pPrev->setEnabled(true);
    pPrev->click(); // at the start: the index stays, the picture is loaded again
    QCOMPARE(W<QLabel>(d, "itemIndexLabel")->text(), QString("1/3"));
    QVERIFY(d->PreviewBuildCount() > builds);
    pNext->click();
    pNext->click();
    QCOMPARE(W<QLabel>(d, "itemIndexLabel")->text(), QString("3/3"));
    QCOMPARE(W<QLabel>(d, "FileNameLabel")->text(), QString("c.jpg"));
    QVERIFY(!pNext->isEnabled());
    QVERIFY(pPrev->isEnabled());
    // The index moves along with the picture shown. Cancel therefore restores the picture now on
    // screen and not the one the dialog was opened with.
    QCOMPARE(d->OpeningItemIndex(), 2);
}

void TestEditDialog::gammaAndBalanceDisplay_data()
{
    QTest::addColumn<float>("gamma"); // 0: no block
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    // 900 is the middle of the slider and stands for 1. Above it one position is 0.01, so 2.5 is
    // 900 + 150; below it one position is 0.001, so 0.55 is 550 - 100 = 450.
    QTest::newRow("no block") << 0.0f << "1" << 900;
    QTest::newRow("2.5") << 2.5f << "2.5" << 1050;
    QTest::newRow("0.55") << 0.55f << "0.55" << 450;
    QTest::newRow("1.40 stays") << 1.4f << "1.4" << 940;
}

void TestEditDialog::gammaAndBalanceDisplay()
{
    QFETCH(float, gamma);
    Station s;
    s.AddWork({QSize(300, 200)}, 0x02);
    MINILAB_IMAGE_INFO* p = s.MakeRecord(0);
    if (gamma > 0)
        SetGamma(p, gamma);
    SetLevel(p, IP_CHANNEL_LEVEL_1, 5);
    SetLevel(p, IP_CHANNEL_LEVEL_2, -3);
    SetLevel(p, IP_CHANNEL_LEVEL_3, 0);
    // The D value is kept in a field of the record and not in an effect block, and is shown with
    // the sign it has.
    p->iD = 7;
    SetLevel(p, IP_SHARPEN, 30);
    SetLevel(p, IP_CONTRAST, -20);
    p->iBrightness = 12;
    CImageProcessDialog5* d = s.OpenLoaded();
    QCOMPARE(W<QLineEdit>(d, "gammaEdit")->text(), FETCHED(QString, text));
    QCOMPARE(W<QSlider>(d, "gammaSlider")->value(), FETCHED(int, position));
    // Showing the picture does not change its gamma.
    if (gamma > 0)
        QCOMPARE(*static_cast<float*>(s.Record(0)->pIPParam[IP_GAMMA]), gamma);
    // The three colour channels are shown with the opposite sign of what the block holds: 5 is
    // shown as -5 and -3 as 3.
    QCOMPARE(W<QRadioButton>(d, "cRadio")->text(), QString("-5"));
    QCOMPARE(W<QRadioButton>(d, "mRadio")->text(), QString("3"));
    QCOMPARE(W<QRadioButton>(d, "yRadio")->text(), QString("0"));
    QCOMPARE(W<QRadioButton>(d, "dRadio")->text(), QString("7"));
    QCOMPARE(W<QLineEdit>(d, "sharpnessEdit")->text(), QString("30"));
    QCOMPARE(W<QLineEdit>(d, "contrastEdit")->text(), QString("-20"));
    QCOMPARE(W<QLineEdit>(d, "brightnessEdit")->text(), QString("12"));
    QCOMPARE(W<QLineEdit>(d, "saturationEdit")->text(), QString("0"));
}

void TestEditDialog::firstRecordAndDefaults()
{
    Station s;
    MINILAB_WORK_INFO* pWork = s.AddWork({QSize(300, 200)}, 0x12, 3);
    CImageProcessDialog5* d = s.OpenLoaded();
    // The first show gives the picture a record with the work's copies and
    // the placement of the checked size.
    MINILAB_IMAGE_INFO* p = s.Record(0);
    QVERIFY(p);
    QCOMPARE(p->iPrintCount[1], 3);
    QCOMPARE(p->iPrintCount[4], 3);
    QVERIFY(p->stImageRegion[1].dWidth > 0);
    QCOMPARE(W<QLabel>(d, "5X7Label")->text(), QString("3"));
    // Default: everything but the copies goes.
    SetLevel(p, IP_SHARPEN, 50);
    SetGamma(p, 2.0f);
    // Brightness is likewise a field of the record, apart from the block made from it.
    p->iBrightness = 40;
    p->bPass = true;
    p->iMattePrintCount[1] = 2;
    W<QPushButton>(d, "defaultSettingButton")->click();
    // Fetched again, as the command may have put another record in place.
    p = s.Record(0);
    // The shown values write their blocks back at the neutral values.
    QVERIFY(!p->pIPParam[IP_SHARPEN] || static_cast<KVSHARPEN_PARAM*>(p->pIPParam[IP_SHARPEN])->nVal == 0);
    // The gamma block is there at 1.0 and not removed, because showing the neutral value writes it
    // back.
    QVERIFY(p->pIPParam[IP_GAMMA]);
    QCOMPARE(*static_cast<float*>(p->pIPParam[IP_GAMMA]), 1.0f);
    QCOMPARE(p->iBrightness, 0);
    QVERIFY(!p->bPass);
    QCOMPARE(p->iPrintCount[1], 3);
    QCOMPARE(p->iMattePrintCount[1], 2);
    QCOMPARE(W<QLineEdit>(d, "sharpnessEdit")->text(), QString("0"));
    QCOMPARE(W<QLineEdit>(d, "brightnessEdit")->text(), QString("0"));
    QCOMPARE(W<QLineEdit>(d, "gammaEdit")->text(), QString("1"));
    Q_UNUSED(pWork);
    // Job mode: no copies.
    Station j;
    // A work in this run mode starts its new records without the work's three default copies.
    j.AddWork({QSize(300, 200)}, 0x02, 3)->iRunMode = 2;
    j.OpenLoaded();
    QVERIFY(j.Record(0));
    QCOMPARE(j.Record(0)->iPrintCount[1], 0);
}

void TestEditDialog::applyKeepsGeometry()
{
    Station s;
    MINILAB_WORK_INFO* pWork = s.AddWork({QSize(300, 200), QSize(300, 200)}, 0x02, 1);
    // The held setting is put into the work directly, as if picture 0 had been held before the
    // dialog was opened on picture 1.
    pWork->pHoldParam = new MINILAB_IMAGE_INFO;
    InitImageProcessParam(pWork->pHoldParam);
    SetLevel(pWork->pHoldParam, IP_SATURATION, 25);
    SetGamma(pWork->pHoldParam, 1.5f);
    pWork->iHoldImageIndex = 0;
    MINILAB_IMAGE_INFO* p = s.MakeRecord(1);
    // Ranges, copies, red eyes and the style block belong to this picture. Applying the held
    // setting has to leave all of them and bring only saturation and gamma.
    p->rc5x7 = QRectF(10, 20, 300, 200);
    p->szDownScale = QSize(480, 480);
    p->iPrintCount[1] = 4;
    AllocImageRedEyes(p, 2);
    SetImageEffectBlock(p, IP_STYLE_EFFECT);
    CImageProcessDialog5* d = s.OpenLoaded(1);
    // The red-eye circle survives both setting commands.
    W<QTabWidget>(d, "FunctionTab")->setCurrentIndex(2);
    ViewOf(d)->SetRedEyeCircle(50, 60, 1);
    W<QPushButton>(d, "applySettingButton")->click();
    p = s.Record(1);
    QVERIFY(p->pIPParam[IP_SATURATION] && p->pIPParam[IP_GAMMA] && p->pIPParam[IP_STYLE_EFFECT]);
    QCOMPARE(p->rc5x7, QRectF(10, 20, 300, 200));
    QCOMPARE(p->iPrintCount[1], 4);
    QCOMPARE(int(p->bRedEyeCount), 2);
    QCOMPARE(W<QLineEdit>(d, "saturationEdit")->text(), QString("25"));
    double x = 0, y = 0, r = 0;
    QVERIFY(ViewOf(d)->GetRedEyeCircle(&x, &y, &r) > 0);
    QCOMPARE(QPointF(x, y), QPointF(50, 60));
    // Radius 1 is the smallest, so after the reload the buttons have to show the state for that
    // radius again.
    QVERIFY(!W(d, "zoomOutButton")->isEnabled());
    QVERIFY(W(d, "zoomInButton")->isEnabled());
    W<QPushButton>(d, "defaultSettingButton")->click();
    QVERIFY(ViewOf(d)->GetRedEyeCircle(&x, &y, &r) > 0);
    QCOMPARE(QPointF(x, y), QPointF(50, 60));
}

void TestEditDialog::autoColourBlockKept()
{
    Station s;
    s.AddWork({QSize(300, 200)}, 0x02);
    MINILAB_IMAGE_INFO* p = s.MakeRecord(0);
    // Each byte gets a different pattern value, so a block that is rewritten with default values
    // cannot pass for the old one.
    void* b = SetImageEffectBlock(p, IP_LIGHT_ENHANCE);
    for (int i = 0; i < 128; ++i)
        static_cast<uint8_t*>(b)[i] = uint8_t(i * 3 + 1);
    QByteArray bytes(static_cast<const char*>(b), 128);
    CImageProcessDialog5* d = s.OpenLoaded();
    QVERIFY(W<QPushButton>(d, "autoColorButton")->isChecked());
    // The same address and the same bytes: checking the button during the load must not run the
    // command that makes a new block.
    QCOMPARE(s.Record(0)->pIPParam[IP_LIGHT_ENHANCE], b);
    QCOMPARE(QByteArray(static_cast<const char*>(s.Record(0)->pIPParam[IP_LIGHT_ENHANCE]), 128), bytes);
}

void TestEditDialog::previewUpdate()
{
    Station s;
    s.AddWork({QSize(600, 400), QSize(300, 300)}, 0x03);
    CImageProcessDialog5* d = s.Open();
    Invoke(d, "slotInitItem");
    // Repeated identical updates build nothing more.
    d->UpdatePreview();
    // Taken after one update, so that whatever the first call still had to do is not counted.
    const int n = d->PreviewBuildCount();
    d->UpdatePreview();
    d->UpdatePreview();
    QCOMPARE(d->PreviewBuildCount(), n);
    // A change builds once; the shown scene then equals that of a fresh
    // dialog loading the final record.
    MINILAB_IMAGE_INFO* p = s.Record(0);
    SetLevel(p, IP_CONTRAST, 40);
    d->UpdatePreview();
    // A changed level makes exactly one new build, although the address of the record is the same.
    // What counts is the content.
    QCOMPARE(d->PreviewBuildCount(), n + 1);
    W<QRadioButton>(d, "5X7Radio")->setChecked(true);
    d->UpdatePreview();
    SetLevel(p, IP_SATURATION, -50);
    d->UpdatePreview();
    d->UpdatePreview();
    // Three builds since n: contrast, the change of size and saturation. The last call finds
    // nothing new and builds nothing.
    QCOMPARE(d->PreviewBuildCount(), n + 3);
    const QImage shown = SceneImage(d);
    const KV_CROP_PARAM frame = CropOf(ViewOf(d));
    // The gathered writes go out before the dialog ends, as the next one starts from the stored
    // state.
    d->FlushPendingWrites();
    s.dialog.reset();
    // Set only after the old dialog is gone, since its destructor writes this value too. 2 makes
    // the new dialog open at 5x7, the size that was shown last.
    s.iEditCounter = 2;
    CImageProcessDialog5* fresh = s.OpenLoaded();
    QCOMPARE(SceneImage(fresh), shown);
    // The page set-up of the load frames the whole range, the preview one
    // pixel less.
    QVERIFY(qAbs(CropOf(ViewOf(fresh)).dWidth - frame.dWidth) <= 1.0);
    QVERIFY(qAbs(CropOf(ViewOf(fresh)).dCenterX - frame.dCenterX) <= 0.5);

    // The first edit of a picture without a record creates one, a second
    // call none.
    Station t;
    t.AddWork({QSize(300, 200)}, 0x02, 2);
    CImageProcessDialog5* d2 = t.Open();
    // The load makes the record, with the work's two copies. The update that follows has to keep
    // using it.
    Invoke(d2, "slotInitItem");
    MINILAB_IMAGE_INFO* p0 = t.Record(0);
    QVERIFY(p0);
    d2->UpdatePreview();
    QCOMPARE(t.Record(0), p0);
    QCOMPARE(p0->iPrintCount[1], 2);
}

// ---- Pages ----

void TestEditDialog::pages()
{
    Station s;
    s.AddWork({QSize(600, 400)}, 0x02);
    CImageProcessDialog5* d = s.OpenLoaded();
    d->show();
    auto* pTab = W<QTabWidget>(d, "FunctionTab");
    const QStringList page0 = {"RectReduceButton", "RectEnlargeButton", "tipsTextLabel"};
    const QStringList page1 = {"RotateTextLabel", "RotateEdit", "RotateLeftButton", "RotateRightButton",
                               "RotateLeft90Button", "RotateRight90Button", "ImageZoomInButton", "ImageZoomOutButton"};
    const QStringList page2 = {"upButton",   "downButton", "leftButton",   "rightButton",       "zoomInButton",
                               "zoomOutButton", "undoButton", "originButton", "applyRedEyeButton", "tipsRedEyeTextLabel"};
    // The view's mode for each page index.
    const unsigned char modes[3] = {KV_EDIT_CROP, KV_EDIT_MOVE, KV_EDIT_RED_EYE};
    // The pages are visited in mixed order and never twice in a row, since choosing the current
    // page again would not run the set-up.
    for (int page : {2, 1, 0, 2, 0, 1}) {
        pTab->setCurrentIndex(page);
        for (const char* n : {"moveTopButton", "moveLeftButton", "moveBottomButton", "moveRightButton"})
            QVERIFY(W(d, n)->isVisible());
        for (const QString& n : page0)
            QCOMPARE(W(d, n.toLatin1())->isVisible(), page == 0);
        for (const QString& n : page1)
            QCOMPARE(W(d, n.toLatin1())->isVisible(), page == 1);
        for (const QString& n : page2)
            QCOMPARE(W(d, n.toLatin1())->isVisible(), page == 2);
        unsigned char bMode = 0;
        ViewOf(d)->GetEditMode(&bMode, nullptr, nullptr, nullptr, nullptr);
        QCOMPARE(bMode, modes[page]);
    }
    // Page 2: a circle of radius 20 at the box's centre, undo and default
    // off without corrections.
    pTab->setCurrentIndex(2);
    double x = 0, y = 0, r = 0;
    QVERIFY(ViewOf(d)->GetRedEyeCircle(&x, &y, &r) > 0);
    QCOMPARE(QPointF(x, y), QPointF(240, 240));
    QCOMPARE(r, 20.0);
    QVERIFY(W(d, "applyRedEyeButton")->isEnabled());
    QVERIFY(!W(d, "undoButton")->isEnabled());
    // A passed picture keeps the mode of the previous page.
    s.Record(0)->bPass = true;
    // The picture is passed now. The page changes, but the view stays in the mode it had, so the
    // picture cannot be moved.
    pTab->setCurrentIndex(1);
    unsigned char bMode = 0;
    ViewOf(d)->GetEditMode(&bMode, nullptr, nullptr, nullptr, nullptr);
    QCOMPARE(bMode, (unsigned char)KV_EDIT_RED_EYE);
}

void TestEditDialog::holdSetting()
{
    Station s;
    MINILAB_WORK_INFO* pWork = s.AddWork({QSize(300, 200), QSize(300, 200), QSize(300, 200)}, 0x02);
    CImageProcessDialog5* d = s.OpenLoaded(1);
    auto* pHold = W<QCheckBox>(d, "holdSettingButton");
    // Clearing with nothing held keeps the text.
    pHold->setChecked(false);
    QCOMPARE(pHold->text(), QString("Hold setting"));
    // Gives the held setting something of its own to recognise.
    SetLevel(s.Record(1), IP_SATURATION, 30);
    pHold->setChecked(true);
    QCOMPARE(pHold->text(), QString("Hold setting(2)"));
    QVERIFY(W(d, "applySettingButton")->isEnabled());
    // Stored from 0, while the text shows 2.
    QCOMPARE(pWork->iHoldImageIndex, 1);
    MINILAB_IMAGE_INFO* pHeld = pWork->pHoldParam;
    QVERIFY(pHeld && pHeld->pIPParam[IP_SATURATION]);
    // A second tick on another picture keeps the first picture's setting.
    W<QPushButton>(d, "nextItemButton")->click();
    // The box is ticked already, so ticking it again would send no signal. The slot is called
    // directly to imitate a second hold.
    QVERIFY(QMetaObject::invokeMethod(d, "slotHoldSetting", Q_ARG(bool, true)));
    QCOMPARE(pWork->pHoldParam, pHeld);
    QCOMPARE(pWork->iHoldImageIndex, 1);
    QCOMPARE(pHold->text(), QString("Hold setting(2)"));
    QVERIFY(W(d, "applySettingButton")->isEnabled());
    // Clearing ends the hold.
    pHold->setChecked(false);
    // The clearing tick frees the held record, so pHeld must not be used after this point.
    QVERIFY(!pWork->pHoldParam);
    QCOMPARE(pWork->iHoldImageIndex, -1);
    QCOMPARE(pHold->text(), QString("Hold setting"));
    QVERIFY(!W(d, "applySettingButton")->isEnabled());
}

void TestEditDialog::autoColourDisablesColourControls()
{
    Station s;
    s.AddWork({QSize(300, 200)}, 0x02);
    MINILAB_IMAGE_INFO* p = s.MakeRecord(0);
    SetImageEffectBlock(p, IP_LIGHT_ENHANCE);
    // At its upper limit, to see that sharpness still follows its own value while the colour
    // controls are locked as a group.
    SetLevel(p, IP_SHARPEN, 100);
    CImageProcessDialog5* d = s.OpenLoaded();
    for (const char* n : {"brightnessEdit", "brightnessSlider", "saturationEdit", "saturationIncreaseButton",
                          "contrastSlider", "gammaEdit", "gammaIncreaseButton", "yRadio", "dRadio", "addYmcd_Y",
                          "subtractYmcd_Y", "addYmcd_M", "subtractYmcd_M", "addYmcd_C", "subtractYmcd_C",
                          "addYmcd_K", "subtractYmcd_K"})
        QVERIFY2(!W(d, n)->isEnabled(), n);
    QVERIFY(W(d, "sharpnessEdit")->isEnabled());
    QVERIFY(W(d, "sharpnessDecreaseButton")->isEnabled());
    QVERIFY(!W(d, "sharpnessIncreaseButton")->isEnabled());
    // Without it the colour controls follow their values again.
    RemoveImageEffectBlock(p, IP_LIGHT_ENHANCE);
    p->iBrightness = 100;
    // Only the states of the controls are worked out again here; nothing is loaded. At 100 the
    // button for more brightness stays off while the one for less comes on.
    d->UpdateAdjustControls();
    QVERIFY(W(d, "brightnessDecreaseButton")->isEnabled());
    QVERIFY(!W(d, "brightnessIncreaseButton")->isEnabled());
    QVERIFY(W(d, "addYmcd_M")->isEnabled());
    QVERIFY(W(d, "gammaSlider")->isEnabled());
}

void TestEditDialog::matteShowsMatteCounts()
{
    Station s;
    s.AddWork({QSize(300, 200)}, 0x02);
    MINILAB_IMAGE_INFO* p = s.MakeRecord(0);
    p->iPrintCount[1] = 2;
    p->iMattePrintCount[1] = 5;
    CImageProcessDialog5* d = s.OpenLoaded();
    QCOMPARE(W<QLabel>(d, "5X7Label")->text(), QString("2"));
    // The button switches which of the two counts the labels show; neither count is changed.
    W<QPushButton>(d, "PaperFinishButton")->click();
    QCOMPARE(W<QPushButton>(d, "PaperFinishButton")->text(), QString("Matte"));
    QCOMPARE(W<QLabel>(d, "5X7Label")->text(), QString("5"));
    W<QPushButton>(d, "PaperFinishButton")->click();
    QCOMPARE(W<QLabel>(d, "5X7Label")->text(), QString("2"));
}

void TestEditDialog::cancelRestoresOnlyItsPicture()
{
    Station s;
    s.AddWork({QSize(300, 200), QSize(300, 200)}, 0x02);
    MINILAB_IMAGE_INFO* p0 = s.MakeRecord(0);
    SetLevel(p0, IP_CONTRAST, 10);
    p0->iPrintCount[1] = 1;
    CImageProcessDialog5* d = s.OpenLoaded();
    // Written straight into the record, which is enough: Cancel puts back the state saved at the
    // load and does not retrace single commands.
    SetLevel(s.Record(0), IP_CONTRAST, 60);
    s.Record(0)->iPrintCount[1] = 9;
    W<QPushButton>(d, "CancelButton")->click();
    QCOMPARE(int(static_cast<KVTBMAP_PARAM*>(s.Record(0)->pIPParam[IP_CONTRAST])->nVal), 10);
    QCOMPARE(s.Record(0)->iPrintCount[1], 1);
    // After a move to another picture the opening record of the first is
    // never put into it.
    CImageProcessDialog5* d2 = s.OpenLoaded();
    W<QPushButton>(d2, "nextItemButton")->click();
    // Moving on makes the next picture the one Cancel acts on, with its own opening record.
    QCOMPARE(d2->OpeningItemIndex(), 1);
    W<QPushButton>(d2, "CancelButton")->click();
    QVERIFY(!s.Record(1)->pIPParam[IP_CONTRAST]);
    // The second picture never had a record; it has got one with the work's default copy and
    // nothing of the first picture's contrast.
    QCOMPARE(s.Record(1)->iPrintCount[1], 1);
    QCOMPARE(int(static_cast<KVTBMAP_PARAM*>(s.Record(0)->pIPParam[IP_CONTRAST])->nVal), 10);
}

// The saved-picture log after Cancel is the one of the record put back,
// also when the log of the cancelled values was written already.
void TestEditDialog::cancelWritesRestoredLog()
{
    Station s;
    CSavePicAgent agent;
    QVERIFY(s.LogEditsInto(&agent));
    MINILAB_WORK_INFO* pWork = s.AddWork({QSize(300, 200)}, 0x02);
    // 10 is the state Cancel has to come back to.
    SetLevel(s.MakeRecord(0), IP_CONTRAST, 10);
    CImageProcessDialog5* d = s.OpenLoaded();
    W<QSlider>(d, "contrastSlider")->setValue(60);
    W<QSlider>(d, "brightnessSlider")->setValue(-25);
    // Forces the log out with the values that are about to be cancelled, which is the harder case:
    // the file has to be written again.
    d->FlushPendingWrites();
    QDirIterator it(agent.Folder(), {"savePicLog.xml"}, QDir::Files, QDirIterator::Subdirectories);
    QVERIFY(it.hasNext());
    const QString strLog = it.next();
    const QByteArray cancelled = FileBytes(strLog);
    QVERIFY(!cancelled.isEmpty());
    W<QPushButton>(d, "CancelButton")->click();
    QCOMPARE(int(static_cast<KVTBMAP_PARAM*>(s.Record(0)->pIPParam[IP_CONTRAST])->nVal), 10);
    // Read straight after the click without a flush, so leaving the dialog must have written the
    // log itself.
    const QByteArray afterCancel = FileBytes(strLog);
    QVERIFY(afterCancel != cancelled);
    // What the log writer gives for the restored record, written anew.
    QVERIFY(QFile::remove(strLog));
    QString strAgain;
    QVERIFY(WriteSavePicLog(pWork, 0, &agent, strAgain));
    // The direct write goes to the same path, so the two contents can be compared byte by byte.
    QCOMPARE(strAgain, strLog);
    QCOMPARE(afterCancel, FileBytes(strLog));
}

void TestEditDialog::mainWindowOpensAndDeletes()
{
    // A plug-in the work dialog misses is recorded, never shown.
    tessel::test::MessageRecorderScope messages;
    Station pictures; // makes the work; the main window takes it over
    MINILAB_WORK_INFO* pWork = pictures.AddWork({QSize(300, 200), QSize(200, 300), QSize(250, 250)}, 0x02);
    // The window deletes the work from here on; the station must not do so a second time.
    pictures.works.clear();
    EditStation window;
    window.AddWork(pWork);
    // Each way of leaving gets its own round of opening, loading and closing with the same window
    // and work.
    for (const char* button : {"changeViewButton", "CancelButton", "mainMenuButton"}) {
        window.nextWorkImageDialog(2);
        CImageProcessDialog5* d = window.Dialog();
        QVERIFY(d);
        QCOMPARE(d->parentWidget(), static_cast<QWidget*>(&window));
        QVERIFY(d->windowFlags() & Qt::SubWindow);
        QCOMPARE(d->geometry(), QRect(QPoint(0, 0), window.Screen()));
        // The window itself is never shown, so plain visibility would be false. This asks whether
        // the dialog would be seen if its parent were.
        QVERIFY(d->isVisibleTo(&window));
        QCOMPARE(d->OpeningItemIndex(), 2);
        Invoke(d, "slotInitItem");
        QCOMPARE(W<QLabel>(d, "itemIndexLabel")->text(), QString("3/3"));
        // Becomes null by itself when the dialog is deleted, which is the only way to see the
        // deletion without touching freed memory.
        QPointer<CImageProcessDialog5> guard(d);
        W<QPushButton>(d, button)->click();
        // The switch runs from the main window's timer; the test runs it.
        window.showImageDlg();
        QVERIFY(!guard);
        QVERIFY(!window.Dialog());
    }
}

// ---- Adjusters ----

void TestEditDialog::integerAdjusters_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("effect");
    QTest::addColumn<int>("lo");
    // Sharpness is the only one of the four that starts at 0; the others reach down to -100.
    QTest::newRow("sharpness") << "sharpness" << int(IP_SHARPEN) << 0;
    QTest::newRow("saturation") << "saturation" << int(IP_SATURATION) << -100;
    QTest::newRow("brightness") << "brightness" << int(IP_BRIGHTNESS) << -100;
    QTest::newRow("contrast") << "contrast" << int(IP_CONTRAST) << -100;
}

void TestEditDialog::integerAdjusters()
{
    QFETCH(QString, name);
    QFETCH(int, effect);
    QFETCH(int, lo);
    Station s;
    s.AddWork({QSize(300, 200)}, 0x02, 3);
    CImageProcessDialog5* d = s.OpenLoaded();
    // The four adjusters follow one naming scheme, so the name from the row plus a fixed ending
    // finds each control.
    auto* pEdit = W<QLineEdit>(d, (name + "Edit").toLatin1());
    auto* pSlider = W<QSlider>(d, (name + "Slider").toLatin1());
    auto* pLower = W<QPushButton>(d, (name + "DecreaseButton").toLatin1());
    auto* pRaise = W<QPushButton>(d, (name + "IncreaseButton").toLatin1());
    // Reads the level from the block with the layout that belongs to the effect. INT_MIN stands
    // for no block at all and cannot be mistaken for a level.
    auto nVal = [&]() -> int {
        void* b = s.Record(0)->pIPParam[effect];
        if (!b)
            return INT_MIN;
        if (effect == IP_SHARPEN)
            return static_cast<KVSHARPEN_PARAM*>(b)->nVal;
        if (effect == IP_SATURATION)
            return static_cast<KVBIP_PARAM*>(b)->nVal;
        return static_cast<KVTBMAP_PARAM*>(b)->nVal;
    };
    // The slider writes the field and the block.
    pSlider->setValue(lo == 0 ? 30 : -30);
    // Field, slider and record have to show the same number after a single change of the slider.
    QCOMPARE(pEdit->text(), QString::number(lo == 0 ? 30 : -30));
    QCOMPARE(nVal(), lo == 0 ? 30 : -30);
    // The creation fields.
    void* b = s.Record(0)->pIPParam[effect];
    if (effect == IP_SHARPEN) {
        QCOMPARE(int(static_cast<KVSHARPEN_PARAM*>(b)->Version), 1);
        QCOMPARE(int(static_cast<KVSHARPEN_PARAM*>(b)->Mode), 1);
        QCOMPARE(int(static_cast<KVSHARPEN_PARAM*>(b)->nMax), 100);
    } else if (effect == IP_SATURATION) {
        QCOMPARE(int(static_cast<KVBIP_PARAM*>(b)->Version), 1);
        QCOMPARE(int(static_cast<KVBIP_PARAM*>(b)->nMin), -100);
    } else {
        QCOMPARE(int(static_cast<KVTBMAP_PARAM*>(b)->nVersion), 1);
        QCOMPARE(int(static_cast<KVTBMAP_PARAM*>(b)->nChannel), 0);
        QCOMPARE(int(static_cast<KVTBMAP_PARAM*>(b)->nMax), 100);
    }
    // A text that is no number becomes "0".
    pEdit->setText("-");
    // A lone "-" is what the field holds while a negative number is being typed. setText does not
    // ask the validator, so the dialog itself has to turn it into 0.
    QCOMPARE(pEdit->text(), QString("0"));
    QCOMPARE(nVal(), 0);
    // The buttons step by one and stop at the ends.
    pRaise->click();
    QCOMPARE(pEdit->text(), QString("1"));
    QCOMPARE(pSlider->value(), 1);
    // At either end only the button leading back stays on.
    pSlider->setValue(100);
    QVERIFY(!pRaise->isEnabled());
    QVERIFY(pLower->isEnabled());
    pSlider->setValue(lo);
    QVERIFY(!pLower->isEnabled());
    QVERIFY(pRaise->isEnabled());
    QCOMPARE(pEdit->text(), QString::number(lo));
    // The copies of the record the first change made are the work's.
    QCOMPARE(s.Record(0)->iPrintCount[1], 3);
}

void TestEditDialog::brightnessAndD_data()
{
    QTest::addColumn<int>("brightness");
    QTest::addColumn<int>("d");
    QTest::addColumn<int>("block");
    // A tenth of D is taken from the brightness, cut towards zero: 0 - 5.5 gives -5, a D of -15
    // gives +1 and a D of 9 gives 0.
    QTest::newRow("D 55") << 0 << 55 << -5;
    // 100 minus -10 would be 110; the block is held at 100.
    QTest::newRow("clamped") << 100 << -100 << 100;
    QTest::newRow("D 100") << 0 << 100 << -10;
    QTest::newRow("D -15") << 0 << -15 << 1;
    QTest::newRow("D 9") << 0 << 9 << 0;
}

void TestEditDialog::brightnessAndD()
{
    QFETCH(int, brightness);
    Station s;
    s.AddWork({QSize(300, 200)}, 0x02);
    CImageProcessDialog5* d = s.OpenLoaded();
    W<QSlider>(d, "brightnessSlider")->setValue(brightness);
    // Index 3 is D. Indexes 0 to 2 are Y, M and C.
    d->SetYmcdValue(3, FETCHED(int, d));
    QCOMPARE(int(static_cast<KVTBMAP_PARAM*>(s.Record(0)->pIPParam[IP_BRIGHTNESS])->nVal), FETCHED(int, block));
    QCOMPARE(W<QLineEdit>(d, "brightnessEdit")->text(), QString::number(brightness));
    // Field and record keep the brightness the user chose. Only the block holds the sum with D, so
    // a later change of D can start from the plain value.
    QCOMPARE(s.Record(0)->iBrightness, brightness);
    QCOMPARE(W<QRadioButton>(d, "dRadio")->text(), QString::number(FETCHED(int, d)));
}

void TestEditDialog::gammaScale_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("text");
    // Up to 900 a position is worth 0.001 with an offset of 0.1, so 400 is 0.50 and 1 is 0.101,
    // shown as 0.10. Above 900 a position is worth 0.01: 901 is 1.01 and 1799 is 9.99.
    QTest::newRow("1") << 1 << "0.10";
    QTest::newRow("400") << 400 << "0.50";
    QTest::newRow("900") << 900 << "1.00";
    QTest::newRow("901") << 901 << "1.01";
    QTest::newRow("1799") << 1799 << "9.99";
}

void TestEditDialog::gammaScale()
{
    Station s;
    s.AddWork({QSize(300, 200)}, 0x02);
    CImageProcessDialog5* d = s.OpenLoaded();
    auto* pSlider = W<QSlider>(d, "gammaSlider");
    // A slider sends nothing when it is set to the position it already has, and without a gamma it
    // stands at 900. Going elsewhere first makes sure that the second call is a change.
    pSlider->setValue(FETCHED(int, position) == 1 ? 2 : 1);
    pSlider->setValue(FETCHED(int, position));
    QCOMPARE(W<QLineEdit>(d, "gammaEdit")->text(), FETCHED(QString, text));
    QCOMPARE(*static_cast<float*>(s.Record(0)->pIPParam[IP_GAMMA]), FETCHED(QString, text).toFloat());
    QCOMPARE(W(d, "gammaDecreaseButton")->isEnabled(), FETCHED(int, position) != 1);
    QCOMPARE(W(d, "gammaIncreaseButton")->isEnabled(), FETCHED(int, position) != 1799);
    // Typed texts.
    auto* pEdit = W<QLineEdit>(d, "gammaEdit");
    pEdit->setText("0.5");
    QCOMPARE(pSlider->value(), 400);
    QCOMPARE(*static_cast<float*>(s.Record(0)->pIPParam[IP_GAMMA]), 0.5f);
    // Too large a number is cut to the upper limit, in the field as well as in the block.
    pEdit->setText("12");
    QCOMPARE(pEdit->text(), QString("9.99"));
    QCOMPARE(*static_cast<float*>(s.Record(0)->pIPParam[IP_GAMMA]), 9.99f);
    pEdit->setText("");
    // An empty field falls back to the neutral value instead of 0, which would be no usable gamma.
    QCOMPARE(pEdit->text(), QString("1.0"));
    QCOMPARE(*static_cast<float*>(s.Record(0)->pIPParam[IP_GAMMA]), 1.0f);
}

void TestEditDialog::gammaSteps_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QString>("to");
    QTest::newRow("0.98 up") << "0.98" << true << "0.99";
    // A step is 0.01 on both sides of 1, although the slider's scale changes there: from 0.99 to
    // 1.00 it moves ten positions, from 1.00 to 1.01 only one.
    QTest::newRow("0.99 up") << "0.99" << true << "1.00";
    QTest::newRow("1.00 up") << "1.00" << true << "1.01";
    QTest::newRow("1.01 down") << "1.01" << false << "1.00";
    QTest::newRow("1.00 down") << "1.00" << false << "0.99";
    QTest::newRow("2.50 up") << "2.50" << true << "2.51";
    QTest::newRow("0.50 down") << "0.50" << false << "0.49";
    // 1.15 has no exact binary form and lies slightly below its decimal value. Cutting instead of
    // rounding would get stuck at 1.15 here.
    QTest::newRow("1.15 up") << "1.15" << true << "1.16";
}

void TestEditDialog::gammaSteps()
{
    Station s;
    s.AddWork({QSize(300, 200)}, 0x02);
    CImageProcessDialog5* d = s.OpenLoaded();
    auto* pEdit = W<QLineEdit>(d, "gammaEdit");
    pEdit->setText(FETCHED(QString, from));
    W<QPushButton>(d, FETCHED(bool, up) ? "gammaIncreaseButton" : "gammaDecreaseButton")->click();
    QCOMPARE(pEdit->text(), FETCHED(QString, to));
    QCOMPARE(*static_cast<float*>(s.Record(0)->pIPParam[IP_GAMMA]), FETCHED(QString, to).toFloat());
}

void TestEditDialog::colourBalance()
{
    Station s;
    s.AddWork({QSize(300, 200)}, 0x02);
    CImageProcessDialog5* d = s.OpenLoaded();
    MINILAB_IMAGE_INFO* p = s.Record(0);
    QVERIFY(W<QRadioButton>(d, "yRadio")->isChecked());
    // The button belongs to M while Y is checked, so it has to check M first and then step it.
    W<QPushButton>(d, "addYmcd_M")->click();
    QVERIFY(W<QRadioButton>(d, "mRadio")->isChecked());
    QCOMPARE(W<QRadioButton>(d, "mRadio")->text(), QString("1"));
    // Shown as 1 and stored as -1: the block holds the opposite sign of the display.
    QCOMPARE(int(static_cast<KVTBMAP_PARAM*>(p->pIPParam[IP_CHANNEL_LEVEL_2])->nVal), -1);
    QCOMPARE(int(static_cast<KVTBMAP_PARAM*>(p->pIPParam[IP_CHANNEL_LEVEL_2])->nChannel), 1);
    // D: only iD and the brightness block.
    const bool boHadC = p->pIPParam[IP_CHANNEL_LEVEL_1];
    // The buttons with K in their names step the D value.
    W<QPushButton>(d, "subtractYmcd_K")->click();
    QCOMPARE(p->iD, -1);
    QVERIFY(p->pIPParam[IP_BRIGHTNESS]);
    QCOMPARE(bool(p->pIPParam[IP_CHANNEL_LEVEL_1]), boHadC);
    // At 100 a further step keeps 100 and the add button is off.
    d->SetYmcdValue(0, 100);
    // ChangeYmcdValue works on whichever channel is checked, so Y has to be checked before the
    // call.
    W<QRadioButton>(d, "yRadio")->setChecked(true);
    d->ChangeYmcdValue(1);
    QCOMPARE(W<QRadioButton>(d, "yRadio")->text(), QString("100"));
    // The display stays at 100 and the block at -100, the limit with the opposite sign.
    QCOMPARE(int(static_cast<KVTBMAP_PARAM*>(p->pIPParam[IP_CHANNEL_LEVEL_3])->nVal), -100);
    QCOMPARE(int(static_cast<KVTBMAP_PARAM*>(p->pIPParam[IP_CHANNEL_LEVEL_3])->nChannel), 2);
    QVERIFY(!W(d, "addYmcd_Y")->isEnabled());
    QVERIFY(W(d, "subtractYmcd_Y")->isEnabled());
    // The step state of the checked channel: -100, 35.
    d->SetYmcdValue(2, -100);
    W<QRadioButton>(d, "cRadio")->click();
    QVERIFY(!W(d, "subtractYmcd_C")->isEnabled());
    QVERIFY(W(d, "addYmcd_C")->isEnabled());
    d->SetYmcdValue(2, 35);
    // C is checked already, but a click on a checked radio button still sends clicked, which is
    // enough to set the step buttons anew.
    W<QRadioButton>(d, "cRadio")->click();
    QVERIFY(W(d, "subtractYmcd_C")->isEnabled());
    QVERIFY(W(d, "addYmcd_C")->isEnabled());
    // A passed picture: all eight off.
    p->bPass = true;
    W<QRadioButton>(d, "cRadio")->click();
    for (const char* n : {"addYmcd_C", "subtractYmcd_C", "addYmcd_Y", "subtractYmcd_K"})
        QVERIFY2(!W(d, n)->isEnabled(), n);
}

void TestEditDialog::autoColourSwitch()
{
    Station s;
    s.AddWork({QSize(300, 200)}, 0x02);
    CImageProcessDialog5* d = s.OpenLoaded();
    // A value of its own that has to come through the time in which auto colour locks its control.
    W<QSlider>(d, "saturationSlider")->setValue(-60);
    auto* pAuto = W<QPushButton>(d, "autoColorButton");
    pAuto->click();
    MINILAB_IMAGE_INFO* p = s.Record(0);
    QVERIFY(p->pIPParam[IP_LIGHT_ENHANCE]);
    QCOMPARE(int(static_cast<uint8_t*>(p->pIPParam[IP_LIGHT_ENHANCE])[0]), 1);
    QCOMPARE(int(static_cast<uint8_t*>(p->pIPParam[IP_LIGHT_ENHANCE])[1]), 1);
    for (const char* n : {"saturationEdit", "brightnessSlider", "contrastIncreaseButton", "gammaEdit", "mRadio",
                          "addYmcd_K"})
        QVERIFY2(!W(d, n)->isEnabled(), n);
    QVERIFY(W(d, "sharpnessEdit")->isEnabled());
    // Off: the controls come back with their stored values.
    pAuto->click();
    QVERIFY(!p->pIPParam[IP_LIGHT_ENHANCE]);
    QVERIFY(W(d, "saturationEdit")->isEnabled());
    // Switching auto colour on only covers the stored levels; it does not reset them.
    QCOMPARE(W<QLineEdit>(d, "saturationEdit")->text(), QString("-60"));
    QCOMPARE(int(static_cast<KVBIP_PARAM*>(p->pIPParam[IP_SATURATION])->nVal), -60);
    // An existing block survives switching on.
    void* b = SetImageEffectBlock(p, IP_LIGHT_ENHANCE);
    static_cast<uint8_t*>(b)[20] = 99;
    const QByteArray bytes(static_cast<const char*>(b), 128);
    // Called directly with true while a block is there already: it has to be left as it is, mark
    // included.
    QVERIFY(QMetaObject::invokeMethod(d, "slotAutoColor", Q_ARG(bool, true)));
    QCOMPARE(p->pIPParam[IP_LIGHT_ENHANCE], b);
    QCOMPARE(QByteArray(static_cast<const char*>(b), 128), bytes);
}

// ---- Crop, moves, zoom, rotation ----

void TestEditDialog::cropTracking()
{
    Station s;
    s.AddWork({QSize(600, 400)}, 0x02);
    MINILAB_IMAGE_INFO* p = s.MakeRecord(0);
    // As a centre this range is (200, 175). The view speaks of centres and the record of the left
    // and top edges.
    p->rc5x7 = QRectF(100, 100, 200, 150);
    p->szDownScale = QSize(480, 480);
    CImageProcessDialog5* d = s.OpenLoaded();
    CKvMonView5* pView = ViewOf(d);
    // The frame keeps the stored size; only its place comes from the view.
    // The frame stays on the photo: a frame dragged 1.5 past the edge is
    // put back on it.
    pView->SetCropPos(-1.5 + 100, 175, 200, 150, 0);
    // Centre 98.5 less half of 200 is a left edge of -1.5, which is set back to 0.
    QCOMPARE(s.Record(0)->rc5x7, QRectF(0, 100, 200, 150));
    {
        double x = 0, y = 0;
        ViewOf(d)->GetCropPos(&x, &y, nullptr, nullptr, nullptr);
        // The view's frame was corrected as well, not only the record, so what is seen and what is
        // stored agree.
        QCOMPARE(QPointF(x, y), QPointF(100, 175));
    }
    pView->SetCropPos(-2 + 100, 175, 200, 150, 0);
    QCOMPARE(s.Record(0)->rc5x7, QRectF(0, 100, 200, 150));
    double cx = 0, cy = 0, w = 0, h = 0;
    pView->GetCropPos(&cx, &cy, &w, &h, nullptr);
    QCOMPARE(QPointF(cx, cy), QPointF(100, 175));
    pView->SetCropPos(400, 175, 200, 150, 0);
    // Centre 400 would put the right edge on 500. The largest left edge that fits is 480 - 200 =
    // 280.
    QCOMPARE(s.Record(0)->rc5x7, QRectF(280, 100, 200, 150));
    // No checked size: nothing stored, the frame as the view has it.
    W<QRadioButton>(d, "5X7Radio")->group()->setExclusive(false);
    W<QRadioButton>(d, "5X7Radio")->setChecked(false);
    // There is no range to store this in and no size to hold it to, so even another width and
    // height stay as the view has them.
    pView->SetCropPos(50, 60, 70, 80, 0);
    QCOMPARE(s.Record(0)->rc5x7, QRectF(280, 100, 200, 150));
    pView->GetCropPos(&cx, &cy, &w, &h, nullptr);
    QCOMPARE(QRectF(cx, cy, w, h), QRectF(50, 60, 70, 80));
}

void TestEditDialog::layerTracking_data()
{
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("endLeft");
    // With its left edge on -50 the 600 wide layer ends at 550. It is put with its right edge on
    // 480, which gives a left edge of -120.
    QTest::newRow("-50: right edge on 480") << -50.0 << -120.0;
    // From -200 the layer ends at 400 and leaves a gap on the right; it is put with its left edge
    // on 0.
    QTest::newRow("-200: left edge on 0") << -200.0 << 0.0;
}

void TestEditDialog::layerTracking()
{
    Station s;
    s.AddWork({QSize(600, 400)}, 0x02);
    CImageProcessDialog5* d = s.OpenLoaded();
    W<QTabWidget>(d, "FunctionTab")->setCurrentIndex(1);
    auto* pScene = static_cast<CKvMonScene5*>(ViewOf(d)->scene());
    void* pLayer = pScene->GetLayer(1);
    // The position is a centre, so half the width of 600 is added to the left edge given.
    pScene->SetLayerPosInfo(pLayer, FETCHED(double, left) + 300, 240, 600, 400, 0);
    // The layer was moved by code, so the view has not noticed. Calling this by name plays the
    // message it sends after a drag.
    QVERIFY(QMetaObject::invokeMethod(ViewOf(d), "LayerMovedByView"));
    QVERIFY(!d->LayerInBox());
    const MINILAB_IMAGE_REGION& place = s.Record(0)->stImageRegion[1];
    QCOMPARE(place.dCenterX - place.dWidth / 2, FETCHED(double, endLeft));
    double cx = 0, cy = 0, w = 0, h = 0;
    float a = 0;
    pScene->GetLayerPosInfo(pLayer, &cx, &cy, &w, &h, &a);
    // The layer in the scene has to follow the corrected placement, or picture and record would
    // drift apart.
    QCOMPARE(cx, place.dCenterX);
}

void TestEditDialog::moveButtons_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QRectF>("rect"); // page 0: the range; page 1: the placement's left, top, width, height
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("enabled");
    // Upwards there has to be room of about one unit: 0.7 is too little and 1.0 is enough.
    // Downwards the button goes off only when the range ends on 480 itself, as 329.9 + 150 = 479.9
    // still leaves it on.
    QTest::newRow("top 0.7") << 0 << QRectF(50, 0.7, 200, 150) << "moveTopButton" << false;
    QTest::newRow("top 1.0") << 0 << QRectF(50, 1.0, 200, 150) << "moveTopButton" << true;
    QTest::newRow("bottom 479.9") << 0 << QRectF(50, 329.9, 200, 150) << "moveBottomButton" << true;
    QTest::newRow("bottom 480") << 0 << QRectF(50, 330, 200, 150) << "moveBottomButton" << false;
    // Below a width of 100 the range cannot be made smaller.
    QTest::newRow("99.5 wide") << 0 << QRectF(50, 50, 99.5, 150) << "RectReduceButton" << false;
    QTest::newRow("100 wide") << 0 << QRectF(50, 50, 100, 150) << "RectReduceButton" << true;
    // On page 1 the rectangle is the picture's placement. Touching the left edge switches off both
    // the move to the left and the enlarging.
    QTest::newRow("touching left: left") << 1 << QRectF(0, 50, 200, 150) << "moveLeftButton" << false;
    QTest::newRow("touching left: zoom in") << 1 << QRectF(0, 50, 200, 150) << "ImageZoomInButton" << false;
    QTest::newRow("inside: zoom in") << 1 << QRectF(10, 50, 200, 150) << "ImageZoomInButton" << true;
    // A picture that does not cover the range can be zoomed in until it does.
    QTest::newRow("not covering the range: zoom in") << 2 << QRectF(0, 50, 200, 150) << "ImageZoomInButton"
                                                      << true;
}

void TestEditDialog::moveButtons()
{
    QFETCH(QRectF, rect);
    Station s;
    s.AddWork({QSize(600, 400)}, 0x02);
    CImageProcessDialog5* d = s.OpenLoaded();
    MINILAB_IMAGE_INFO* p = s.Record(0);
    // Page "2" in the rows is page 1 with another range, not the red-eye page, hence the limit to
    // 1.
    W<QTabWidget>(d, "FunctionTab")->setCurrentIndex(std::min(FETCHED(int, page), 1));
    if (FETCHED(int, page) == 0) {
        p->rc5x7 = rect;
    } else {
        p->stImageRegion[1] = {rect.center().x(), rect.center().y(), rect.width(), rect.height(), 0.0f};
        // Page 1: a range on the picture (page "2": the range as it was,
        // larger than the picture).
        if (FETCHED(int, page) == 1)
            p->rc5x7 = rect.adjusted(20, 20, -20, -20);
    }
    // The record was changed behind the dialog's back; this call is what makes the buttons look at
    // it.
    d->UpdateMoveButtons();
    QCOMPARE(W(d, FETCHED(QString, button).toLatin1())->isEnabled(), FETCHED(bool, enabled));
    // A size whose range was never made gets its default first.
    W<QTabWidget>(d, "FunctionTab")->setCurrentIndex(0);
    // An empty range stands for a size that was never laid out. Updating the buttons has to fill
    // it in rather than work with a width of 0.
    p->rc5x7 = QRectF();
    d->UpdateMoveButtons();
    QVERIFY(p->rc5x7.width() > 0 && p->rc5x7.height() > 0);
}

void TestEditDialog::movesAndZooms()
{
    Station s;
    s.AddWork({QSize(400, 400)}, 0x02); // a square thumbnail
    MINILAB_IMAGE_INFO* p = s.MakeRecord(0);
    p->szDownScale = QSize(480, 480);
    p->rc5x7 = QRectF(1, 50, 200, 150);
    CImageProcessDialog5* d = s.OpenLoaded();
    p = s.Record(0);
    auto* pTab = W<QTabWidget>(d, "FunctionTab");
    // A step is 2 units, which would end on -1 from 1; the range stops at 0 and the button goes
    // off.
    W<QPushButton>(d, "moveLeftButton")->click();
    QCOMPARE(p->rc5x7.left(), 0.0);
    QVERIFY(!W(d, "moveLeftButton")->isEnabled());
    p->rc5x7 = QRectF(179, 50, 300, 150);
    // Step 2 in direction 1, to the right: the right edge would go from 479 to 481 and is held at
    // 480, so the left edge is 180.
    d->MoveCropOrImage(2, 1, false);
    QCOMPARE(p->rc5x7.left(), 180.0);
    // Reduce about the centre.
    p->rc5x7 = QRectF(100, 50, 200, 300);
    // One percent off each side length, about the centre (200, 200): 198 by 297, which starts at
    // (101, 51.5).
    W<QPushButton>(d, "RectReduceButton")->click();
    QCOMPARE(p->rc5x7.width(), 198.0);
    QCOMPARE(p->rc5x7.height(), 297.0);
    QCOMPARE(p->rc5x7.left(), 101.0);
    QCOMPARE(p->rc5x7.top(), 51.5);
    // The picture: sticking out 10 on the left moves 10 right.
    pTab->setCurrentIndex(1);
    // Centre 190 and width 400 put the left edge on -10. The arrow does not go further left but
    // brings the edge back to 0, so the centre becomes 200.
    p->stImageRegion[1] = {190, 240, 400, 300, 0.0f};
    W<QPushButton>(d, "moveLeftButton")->setEnabled(true);
    W<QPushButton>(d, "moveLeftButton")->click();
    QCOMPARE(p->stImageRegion[1].dCenterX, 200.0);
    // Zoom out on a 102-wide square placement: 100 (button on), then 98 (off).
    p->stImageRegion[1] = {240, 240, 102, 102, 0.0f};
    // The picture changes by 2 units of width per click, unlike the range with its one percent.
    W<QPushButton>(d, "ImageZoomOutButton")->click();
    QCOMPARE(p->stImageRegion[1].dWidth, 100.0);
    QCOMPARE(p->stImageRegion[1].dHeight, 100.0);
    QVERIFY(W(d, "ImageZoomOutButton")->isEnabled());
    W<QPushButton>(d, "ImageZoomOutButton")->click();
    QCOMPARE(p->stImageRegion[1].dWidth, 98.0);
    // Below a width of 100 it can go no smaller; at exactly 100 one more click was still allowed.
    QVERIFY(!W(d, "ImageZoomOutButton")->isEnabled());
    // On the red-eye page a move changes nothing.
    pTab->setCurrentIndex(2);
    const MINILAB_IMAGE_REGION before = p->stImageRegion[1];
    const QRectF range = p->rc5x7;
    QVERIFY(QMetaObject::invokeMethod(d, "slotMoveCropRect"));
    W<QPushButton>(d, "moveLeftButton")->click();
    QCOMPARE(p->stImageRegion[1].dCenterX, before.dCenterX);
    QCOMPARE(p->rc5x7, range);
}

void TestEditDialog::otherBoxRescaledWhole()
{
    Station s;
    s.AddWork({QSize(600, 400)}, 0x7f);
    // 2 makes the dialog open at 5x7, the slot the last check looks at.
    s.iEditCounter = 2;
    CImageProcessDialog5* d = s.OpenLoaded();
    MINILAB_IMAGE_INFO* p = s.Record(0);
    // A record as the work dialog measures it, in a 240 box.
    for (int k = 0; k < 7; ++k) {
        CropRect(*p, k) = QRectF(30, 50, 100, 80);
        p->stImageRegion[k] = {120, 120, 200, 150, 0.0f};
    }
    // Says that all numbers above are measured in a box of 240, half the dialog's own.
    p->szDownScale = QSize(240, 240);
    // Step 2 in direction 3, downwards. The first move has to bring the whole record into the 480
    // box, all slots and not only the checked one, since they share a single box size. The top
    // goes from 50 to 100 and then to 102.
    d->MoveCropOrImage(2, 3, false);
    QCOMPARE(p->szDownScale, QSize(480, 480));
    for (int k = 0; k < 7; ++k) {
        QCOMPARE(CropRect(*p, k).width(), 200.0);
        QCOMPARE(p->stImageRegion[k].dWidth, 400.0);
    }
    QCOMPARE(p->rc5x7.top(), 102.0);
}

void TestEditDialog::rotation_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<float>("turn");
    // The quarter buttons go to the next multiple of 90 and not by 90: from 45 back to 0, from 359
    // on to 0. The last column is what is added to the stored angle, so 0 to 270 counts as +270
    // while 359 to 0 is only +1.
    QTest::newRow("-90 at 0") << "RotateLeft90Button" << 0 << 270 << 270.0f;
    QTest::newRow("-90 at 90") << "RotateLeft90Button" << 90 << 0 << -90.0f;
    QTest::newRow("-90 at 45") << "RotateLeft90Button" << 45 << 0 << -45.0f;
    QTest::newRow("90 at 270") << "RotateRight90Button" << 270 << 0 << 90.0f;
    QTest::newRow("90 at 359") << "RotateRight90Button" << 359 << 0 << 1.0f;
    QTest::newRow("right at 359") << "RotateRightButton" << 359 << 0 << 1.0f;
    QTest::newRow("left at 0") << "RotateLeftButton" << 0 << 359 << -1.0f;
}

void TestEditDialog::rotation()
{
    Station s;
    s.AddWork({QSize(300, 200)}, 0x02);
    CImageProcessDialog5* d = s.OpenLoaded();
    W<QTabWidget>(d, "FunctionTab")->setCurrentIndex(1);
    auto* pEdit = W<QLineEdit>(d, "RotateEdit");
    pEdit->setText(QString::number(FETCHED(int, from)));
    auto* pScene = static_cast<CKvMonScene5*>(ViewOf(d)->scene());
    double cx = 0, cy = 0, w = 0, h = 0;
    float a0 = 0;
    // The angle before the click is read from the layer, because the check compares the turn made
    // and not the final angle.
    pScene->GetLayerPosInfo(pScene->GetLayer(1), &cx, &cy, &w, &h, &a0);
    W<QPushButton>(d, FETCHED(QString, button).toLatin1())->click();
    QCOMPARE(pEdit->text(), QString::number(FETCHED(int, to)));
    QCOMPARE(s.Record(0)->stImageRegion[1].fAngle, a0 + FETCHED(float, turn));
}

void TestEditDialog::redEye()
{
    Station s;
    s.AddWork({QSize(960, 640)}, 0x02);
    CImageProcessDialog5* d = s.OpenLoaded();
    W<QTabWidget>(d, "FunctionTab")->setCurrentIndex(2);
    CKvMonView5* pView = ViewOf(d);
    MINILAB_IMAGE_INFO* p = s.Record(0);
    auto* pApply = W<QPushButton>(d, "applyRedEyeButton");
    auto* pUndo = W<QPushButton>(d, "undoButton");
    auto* pDefault = W<QPushButton>(d, "originButton");
    QVERIFY(pApply->isEnabled());
    QVERIFY(!pUndo->isEnabled());
    // The picture fills the box's width (480 of 960 pixels): the circle
    // doubles into picture pixels.
    pView->SetRedEyeCircle(100.25, 200, 10);
    const QImage before = SceneImage(d);
    // Applying twice at one place adds two equal entries; the second is not dropped as a
    // duplicate. The byte comparison also needs the unused fields to be filled alike.
    pApply->click();
    pApply->click();
    QCOMPARE(int(p->bRedEyeCount), 2);
    QCOMPARE(std::memcmp(&p->pRedEyePara[0], &p->pRedEyePara[1], sizeof(KV_RedEyePara)), 0);
    QCOMPARE(p->pRedEyePara[0].lVersion, 1u);
    QCOMPARE(p->pRedEyePara[0].lApplyCount, 1u);
    // The 960 pixels of the picture lie on 480 units, so radius 10 becomes 20 and the centre
    // 100.25 becomes 200.5, rounded to 201.
    QCOMPARE(p->pRedEyePara[0].lRedEyeRadius, 20u);
    QCOMPARE(p->pRedEyePara[0].lRedEyeCenterX, 201u); // 200.5 rounds up
    QVERIFY(pUndo->isEnabled() && pDefault->isEnabled());
    // Pixels outside the circle stay.
    const QImage after = SceneImage(d);
    // Far from the circle, where not a single pixel may change.
    QCOMPARE(after.pixel(400, 100), before.pixel(400, 100));
    // Undo drops the second; the circle stays where it was left.
    pView->SetRedEyeCircle(300, 150, 1);
    // The circle was moved before the undo. The undo takes back the last correction and rebuilds
    // the picture, but the circle has to stay where the user left it.
    pUndo->click();
    QCOMPARE(int(s.Record(0)->bRedEyeCount), 1);
    double x = 0, y = 0, r = 0;
    QVERIFY(pView->GetRedEyeCircle(&x, &y, &r) > 0);
    QCOMPARE(QPointF(x, y), QPointF(300, 150));
    QVERIFY(!W(d, "zoomOutButton")->isEnabled());
    QVERIFY(W(d, "zoomInButton")->isEnabled());
    QVERIFY(pUndo->isEnabled());
    pDefault->click();
    QCOMPARE(int(s.Record(0)->bRedEyeCount), 0);
    QVERIFY(!pUndo->isEnabled() && !pDefault->isEnabled());
    pView->GetRedEyeCircle(&x, &y, &r);
    QCOMPARE(QPointF(x, y), QPointF(300, 150));
    // Empty list: both off, nothing reloaded.
    const int builds = d->PreviewBuildCount();
    // Switched on by hand, as the dialog keeps it off with an empty list.
    pUndo->setEnabled(true);
    pUndo->click();
    QVERIFY(!pUndo->isEnabled() && !pDefault->isEnabled());
    QCOMPARE(d->PreviewBuildCount(), builds);
    // At 255 circles Apply is off and adds nothing.
    AllocImageRedEyes(s.Record(0), 254);
    // 254 entries plus this one make 255, the most a picture may have.
    pApply->click();
    QCOMPARE(int(s.Record(0)->bRedEyeCount), 255);
    QVERIFY(!pApply->isEnabled());
    // Called past the disabled button, so the limit has to be in the slot as well and not only in
    // the button's state.
    QVERIFY(QMetaObject::invokeMethod(d, "slotApplyRedEye"));
    QCOMPARE(int(s.Record(0)->bRedEyeCount), 255);
}

// ---- Copies and the size choice ----

void TestEditDialog::copiesAndSizeChoice()
{
    Station s;
    s.AddWork({QSize(600, 400)}, 0x03, 2);
    s.iEditCounter = 2;
    CImageProcessDialog5* d = s.OpenLoaded();
    auto* pAdd = W<QPushButton>(d, "addCopyButton");
    auto* pSub = W<QPushButton>(d, "subtractCopyButton");
    MINILAB_IMAGE_INFO* p = s.Record(0);
    pAdd->click();
    QCOMPARE(p->iPrintCount[1], 3);
    QCOMPARE(W<QLabel>(d, "5X7Label")->text(), QString("3"));
    QCOMPARE(W<QLabel>(d, "count5X7Label")->text(), QString("3"));
    // Three copies of 5x7 and the two default ones of 4x6.
    QCOMPARE(W<QLabel>(d, "printCountLabel")->text(), QString("5"));
    // One click more than there are copies. The last one meets a disabled button, and the count
    // stays at 0.
    for (int i = 0; i < 4; ++i)
        pSub->click();
    QCOMPARE(p->iPrintCount[1], 0);
    QVERIFY(!pSub->isEnabled());
    // Matte: the matte count from the record, never the glossy label's.
    p->iPrintCount[1] = 6;
    // From here on the buttons count matte copies. They have to start from the record's 0 and not
    // from a number left in the label by the glossy count of 3.
    W<QPushButton>(d, "PaperFinishButton")->click();
    pAdd->click();
    QCOMPARE(p->iMattePrintCount[1], 1);
    QCOMPARE(p->iPrintCount[1], 6);
    QCOMPARE(W<QLabel>(d, "5X7Label")->text(), QString("1"));
    // The size choice is remembered at once and shows that size's frame.
    W<QRadioButton>(d, "4X6Radio")->click();
    // Stored with the click and not only when the dialog is left.
    QCOMPARE(s.iEditCounter, 1);
    QCOMPARE(W<QLineEdit>(d, "RotateEdit")->text(), QString("0"));
    QVERIFY(!W(d, "subtractCopyButton")->isEnabled()); // no matte 4x6 copies
    W<QPushButton>(d, "PaperFinishButton")->click();
    W<QRadioButton>(d, "5X7Radio")->click();
    QVERIFY(W(d, "subtractCopyButton")->isEnabled()); // six glossy 5x7 copies
    W<QRadioButton>(d, "4X6Radio")->click();
    // No size: no count changes.
    W<QRadioButton>(d, "4X6Radio")->group()->setExclusive(false);
    W<QRadioButton>(d, "4X6Radio")->setChecked(false);
    // With no size checked there is no slot to count in, so 4x6 keeps its two default copies.
    pAdd->click();
    QCOMPARE(p->iPrintCount[0], 2);
    QVERIFY(!pSub->isEnabled());
}

// ---- The pass menu and the marks ----

void TestEditDialog::passMenuAndMarks()
{
    Station s;
    s.AddWork({QSize(600, 400), QSize(600, 400)}, 0x02, 2);
    CImageProcessDialog5* d = s.OpenLoaded();
    d->show();
    QWidget* pViewport = ViewOf(d)->viewport();
    // The script below reads this by reference, so each click can choose another entry with the
    // same script in place.
    QString strChoice;
    QStringList shown;
    bool boBlackWhiteDefault = false;
    // Runs in place of the menu's own event loop. It notes the entries with "*" for a checked one
    // and returns the entry to take, or null for a menu closed without a choice.
    tessel::ScopedPromptMenuScript script([&](QMenu* pMenu) -> QAction* {
        shown.clear();
        QAction* pChosen = nullptr;
        for (QAction* a : pMenu->actions()) {
            shown << a->text() + (a->isChecked() ? "*" : "");
            if (a->text() == strChoice)
                pChosen = a;
        }
        boBlackWhiteDefault = pMenu->defaultAction() && pMenu->defaultAction()->text() == "Black/White";
        return pChosen;
    });
    // A left click offers no menu.
    QTest::mousePress(pViewport, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseRelease(pViewport, Qt::LeftButton, {}, QPoint(100, 100));
    QCOMPARE(script.menus(), 0);
    // Pass: left out of the totals, editing locked, the pass picture shown.
    strChoice = "Pass";
    QTest::mousePress(pViewport, Qt::RightButton, {}, QPoint(100, 100));
    QCOMPARE(script.menus(), 1);
    QCOMPARE(shown, QStringList({"Pass", "Black/White"}));
    QVERIFY(boBlackWhiteDefault);
    QVERIFY(s.Record(0)->bPass);
    // Two pictures with two copies each make 4; the passed one is left out.
    QCOMPARE(W<QLabel>(d, "printCountLabel")->text(), QString("2"));
    QLabel* pPass = W<QLabel>(d, "passLabel");
    QVERIFY(pPass && pPass->isVisible());
    QVERIFY(!pPass->pixmap().isNull());
    // The label covers the view exactly, so the passed picture cannot be worked on through it.
    QCOMPARE(pPass->geometry(), ViewOf(d)->geometry());
    for (const char* n : {"FunctionTab", "defaultSettingButton", "addCopyButton", "5X7Label", "saturationEdit",
                          "addYmcd_M", "sharpnessSlider"})
        QVERIFY2(!W(d, n)->isEnabled(), n);
    // Pass again: all back.
    QTest::mousePress(pViewport, Qt::RightButton, {}, QPoint(100, 100));
    QCOMPARE(shown.first(), QString("Pass*"));
    QVERIFY(!s.Record(0)->bPass);
    QVERIFY(!pPass->isVisible());
    for (const char* n : {"FunctionTab", "defaultSettingButton", "addCopyButton", "saturationEdit", "addYmcd_M"})
        QVERIFY2(W(d, n)->isEnabled(), n);
    QCOMPARE(W<QLabel>(d, "printCountLabel")->text(), QString("4"));
    // Black/White: the effect-2 block on, then off and kept; the preview grey.
    strChoice = "Black/White";
    QTest::mousePress(pViewport, Qt::RightButton, {}, QPoint(100, 100));
    // The block is read byte by byte with memcpy, as no type for it is used here: four bytes
    // first, then a 16-bit switch at offset 4.
    auto* b = static_cast<const uint8_t*>(s.Record(0)->pIPParam[IP_BLACK_EFFECT]);
    QVERIFY(b);
    uint32_t v = 0;
    uint16_t t = 0;
    std::memcpy(&v, b, 4);
    std::memcpy(&t, b + 4, 2);
    QCOMPARE(v, 1000u);
    QCOMPARE(t, uint16_t(1));
    QTest::mousePress(pViewport, Qt::RightButton, {}, QPoint(100, 100));
    QCOMPARE(shown.last(), QString("Black/White*"));
    // Switching off sets only the switch to 0; the block stays at the same address, as the pointer
    // b is still read afterwards.
    QCOMPARE(static_cast<const uint8_t*>(s.Record(0)->pIPParam[IP_BLACK_EFFECT]), b);
    std::memcpy(&t, b + 4, 2);
    QCOMPARE(t, uint16_t(0));
    // A script that picks nothing changes nothing.
    strChoice.clear();
    QTest::mousePress(pViewport, Qt::RightButton, {}, QPoint(100, 100));
    QVERIFY(!s.Record(0)->bPass);
    // The marks change only from the menu.
    QVERIFY(QMetaObject::invokeMethod(d, "slotPassAction", Q_ARG(bool, true)));
    QVERIFY(!s.Record(0)->bPass);
}

// ---- Printing and closing ----

void TestEditDialog::printAndClose()
{
    Station s;
    s.AddWork({QSize(300, 200), QSize(300, 200)}, 0x02, 1);
    // The middle work has no copies, so the dialog must refuse to hand it over by itself.
    s.AddWork({QSize(200, 300)}, 0x02, 0);
    s.AddWork({QSize(250, 250), QSize(250, 250), QSize(250, 250)}, 0x02, 2);
    MINILAB_WORK_INFO* w0 = s.works[0];
    MINILAB_WORK_INFO* w1 = s.works[1];
    MINILAB_WORK_INFO* w2 = s.works[2];
    s.iCurrentWork = 0;
    CImageProcessDialog5* d = s.OpenLoaded();
    QList<MINILAB_WORK_INFO*> taken;
    bool boAccept = false;
    // Plays the main window: taking a work is told to the dialog by setting its state to 2 while
    // the signal is still being sent. The dialog looks at the state right after.
    QObject::connect(d, &CImageProcessDialog5::Print, d, [&](bool, MINILAB_WORK_INFO* pWork) {
        if (boAccept) {
            pWork->iState = 2;
            taken << pWork;
        }
    });
    QSignalSpy printed(d, SIGNAL(Print(bool, MINILAB_WORK_INFO*)));
    QSignalSpy closed(d, SIGNAL(CloseWorkImageDialog()));
    // Refused: the work stays open where it was and is shown again.
    QVERIFY(QMetaObject::invokeMethod(d, "slotPrint"));
    QCOMPARE(printed.count(), 1);
    // The refused work is back at its old place in the list, not at the end.
    QCOMPARE(s.works, QList<MINILAB_WORK_INFO*>({w0, w1, w2}));
    QCOMPARE(s.iCurrentWork, 0);
    QCOMPARE(W<QLabel>(d, "itemIndexLabel")->text(), QString("1/2"));
    // Taken: the next work is shown.
    boAccept = true;
    QVERIFY(QMetaObject::invokeMethod(d, "slotPriorityPrint"));
    QCOMPARE(taken, QList<MINILAB_WORK_INFO*>({w0}));
    QCOMPARE(s.works, QList<MINILAB_WORK_INFO*>({w1, w2}));
    QCOMPARE(W<QLabel>(d, "itemIndexLabel")->text(), QString("1/1"));
    // A work without copies is not handed over.
    QVERIFY(QMetaObject::invokeMethod(d, "slotPrint"));
    // Still two: no signal was sent for the work without copies, and it stays in the list.
    QCOMPARE(printed.count(), 2);
    QCOMPARE(s.works.size(), 2);
    // Closing asks; No keeps the work, Yes destroys it.
    {
        tessel::ScopedPromptScript no([](QDialog* p) {
            static_cast<QMessageBox*>(p)->button(QMessageBox::No)->click();
        });
        QVERIFY(QMetaObject::invokeMethod(d, "slotClose"));
        QCOMPARE(no.prompts(), 1);
        QCOMPARE(s.works.size(), 2);
    }
    {
        tessel::ScopedPromptScript yes([](QDialog* p) {
            static_cast<QMessageBox*>(p)->button(QMessageBox::Yes)->click();
        });
        QVERIFY(QMetaObject::invokeMethod(d, "slotClose"));
        // The dialog has destroyed w1 itself, so the pointer must not be used any more. The next
        // work moves up and is shown.
        QCOMPARE(s.works, QList<MINILAB_WORK_INFO*>({w2}));
        QCOMPARE(W<QLabel>(d, "itemIndexLabel")->text(), QString("1/3"));
    }
    // The last work taken: the dialog asks to be closed.
    QVERIFY(QMetaObject::invokeMethod(d, "slotPrint"));
    QVERIFY(s.works.isEmpty());
    QCOMPARE(closed.count(), 1);
    QCOMPARE(s.iCurrentWork, 0);
    // The dialog goes first, then the taken works, which nobody else deletes now that they are out
    // of the list.
    s.dialog.reset();
    qDeleteAll(taken);
}

// The current picture printed alone, as a work of one picture that takes
// its copies along only when the main window takes it.
void TestEditDialog::printCurrentPicture_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("handedOver");
    QTest::addColumn<int>("copiesAfter"); // the picture's 4x6 count afterwards
    QTest::newRow("taken") << "take" << 1 << 0;
    QTest::newRow("refused: the copies stay") << "refuse" << 1 << 2;
    QTest::newRow("passed") << "passed" << 0 << 2;
    QTest::newRow("no copies") << "nocopies" << 0 << 0;
}

void TestEditDialog::printCurrentPicture()
{
    QFETCH(QString, mode);
    QFETCH(int, handedOver);
    QFETCH(int, copiesAfter);
    Station s;
    // 0x41 prints slots 0 and 6, the two in which picture 1 gets copies below.
    MINILAB_WORK_INFO* pWork = s.AddWork({QSize(300, 200), QSize(200, 300)}, 0x41, 0);
    pWork->iPaperCode = 17;
    // Time stamp, run mode and client folder belong to the whole order. They are filled in here to
    // show that the work made for a single picture does not take them over.
    pWork->strTimeStamp = "260101101010000";
    pWork->iRunMode = 1;
    pWork->strClientRecordFolder = s.dir.path();
    {
        MINILAB_IMAGE_INFO* p = s.MakeRecord(1);
        p->iPrintCount[0] = mode == "nocopies" ? 0 : 2;
        p->iMattePrintCount[6] = mode == "nocopies" ? 0 : 1;
        p->bPass = mode == "passed";
    }
    CImageProcessDialog5* d = s.OpenLoaded(1);
    // Set after the loading: the dialog reads no template from them.
    pWork->lstFunTemplates = {{0, "a.kvs"}, {1, "b.kvs"}};
    auto* p0 = new MINILAB_ORDER_PAPER_INFO;
    // The end is exclusive here: the first paper covers picture 0 and the second picture 1. The
    // templates above name their last picture instead, so "b.kvs" is the one for picture 1.
    p0->iEndItem = 1;
    auto* p1 = new MINILAB_ORDER_PAPER_INFO;
    p1->iEndItem = 2;
    p1->iApplicationId = 7;
    pWork->lstOrderPapers = {p0, p1};

    int iHanded = 0;
    std::unique_ptr<MINILAB_WORK_INFO> taken;
    // The QVERIFY calls return from the lambda only. A failed check in it skips the taking, and
    // the test goes on after the signal.
    QObject::connect(d, &CImageProcessDialog5::Print, d, [&](bool bPriority, MINILAB_WORK_INFO* pNew) {
        ++iHanded;
        QVERIFY(!bPriority);
        QVERIFY(pNew != pWork);
        QCOMPARE(pNew->pItemList->GetItemCnt(), 1);
        void* pData = nullptr;
        QVERIFY(pNew->pItemList->GetItemData(0, &pData) && pData);
        auto* pCopy = static_cast<MINILAB_IMAGE_INFO*>(pData);
        // The new work has a record of its own; otherwise clearing the copies of the original
        // would empty the new work too.
        QVERIFY(pCopy != s.Record(1));
        QCOMPARE(pCopy->iPrintCount[0], 2);
        QCOMPARE(pCopy->iMattePrintCount[6], 1);
        QCOMPARE(pNew->iPaperCode, 17);
        QVERIFY(pNew->strTimeStamp.isEmpty());
        QCOMPARE(pNew->iRunMode, 0);
        QVERIFY(pNew->strClientRecordFolder.isEmpty());
        QCOMPARE(pNew->iHoldImageIndex, -1);
        QCOMPARE(pNew->lstFunTemplates.size(), 1);
        // Cut down to the one picture and counted from 0 again: template "b.kvs" ends at item 0
        // now, and the paper at 1.
        QCOMPARE(pNew->lstFunTemplates[0].iLastItem, 0);
        QCOMPARE(pNew->lstFunTemplates[0].strTemplatePath, QString("b.kvs"));
        QCOMPARE(pNew->lstOrderPapers.size(), 1);
        QVERIFY(pNew->lstOrderPapers[0] != p1);
        QCOMPARE(pNew->lstOrderPapers[0]->iApplicationId, 7);
        QCOMPARE(pNew->lstOrderPapers[0]->iEndItem, 1);
        QCOMPARE(pNew->boSize[6], true);
        if (mode == "take") {
            pNew->iState = 2;
            // The test owns a work it has taken and frees it through this pointer. A refused one
            // is left to the dialog.
            taken.reset(pNew);
        }
    });
    QVERIFY(QMetaObject::invokeMethod(d, "slotPrintCurImage"));
    QCOMPARE(iHanded, handedOver);
    QCOMPARE(s.works.size(), 1);
    QCOMPARE(W<QLabel>(d, "itemIndexLabel")->text(), QString("2/2"));
    MINILAB_IMAGE_INFO* p = s.Record(1);
    QVERIFY(p);
    // The copies go to 0 only when the work was taken. A refused print must not cost the user the
    // numbers entered.
    QCOMPARE(p->iPrintCount[0], copiesAfter);
    if (mode == "take") {
        // Shown at once: the next +1 starts from 0, and a work without prints
        // cannot be handed over.
        QCOMPARE(p->iMattePrintCount[6], 0);
        QCOMPARE(W<QLabel>(d, "4X6Label")->text(), QString("0"));
        QVERIFY(!W<QPushButton>(d, "printButton")->isEnabled());
        QVERIFY(!W<QPushButton>(d, "PrintCurImageButton")->isEnabled());
        QVERIFY(!W<QPushButton>(d, "subtractCopyButton")->isEnabled());
    }
}

// The save dialog's size rows and the code it gives.
void TestEditDialog::saveDialog_data()
{
    QTest::addColumn<int>("mask"); // bit k: size code k + 1 offered
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("choose");
    QTest::addColumn<int>("code");
    // The code is the slot plus one: 0x30 offers slots 4 and 5, and the second row gives code 6.
    QTest::newRow("8x10 and 8x12, the second") << 0x30 << QStringList{"8x10", "8x12"} << 1 << 6;
    QTest::newRow("untouched: the first") << 0x30 << QStringList{"8x10", "8x12"} << -1 << 5;
    QTest::newRow("one size") << 0x04 << QStringList{"6x8"} << -1 << 3;
    // With no size there is no row to choose, and the code is 0.
    QTest::newRow("none") << 0 << QStringList{} << -1 << 0;
    QTest::newRow("all in code order") << 0x7f << QStringList{"4x6", "5x7", "6x8", "6x9", "8x10", "8x12", "6xN"}
                                       << 6 << 7;
}

void TestEditDialog::saveDialog()
{
    QFETCH(int, mask);
    QFETCH(QStringList, rows);
    QFETCH(int, choose);
    QFETCH(int, code);
    tessel::test::TemporaryPlaces places;
    SaveSizeFlags flags;
    for (int k = 0; k < 7; ++k)
        flags.bSize[k] = (mask >> k) & 1;
    CFileSaveDlg dlg(flags, nullptr, Qt::WindowCloseButtonHint);
    auto* pCombo = dlg.findChild<QComboBox*>("SaveSizeComboBox");
    QVERIFY(pCombo);
    QStringList shown;
    for (int i = 0; i < pCombo->count(); ++i)
        shown << pCombo->itemText(i);
    QCOMPARE(shown, rows);
    // With one row or none there is nothing to choose, so the box is off but still shows the size.
    QCOMPARE(pCombo->isEnabled(), rows.size() >= 2);
    QCOMPARE(dlg.findChild<QLabel*>("SaveSizeLabel")->text(), QString("Save Size :"));
    QCOMPARE(dlg.windowTitle(), QString("Save image"));
    // The size row sits below the file dialog, all inside the dialog.
    QVERIFY(pCombo->geometry().top() >= dlg.m_pFileDialog->geometry().bottom());
    // Together with the check above: the row must neither lie under the file dialog nor be cut
    // off.
    QVERIFY(dlg.rect().contains(pCombo->geometry()));
    tessel::ScopedPromptScript answer(AnswerSave(places.root(), "x.jpg", choose));
    QCOMPARE(tessel::RunModalDialog(&dlg), int(QDialog::Accepted));
    QCOMPARE(dlg.m_iSaveSizeCode, code);
    QCOMPARE(dlg.m_strSaveFile, places.root() + "/x.jpg");
}

// The confirmed folder is offered next time, from the per-user settings
// file; cancelling writes nothing.
void TestEditDialog::saveFolderRemembered()
{
    // Gives the test user folders of its own, so the settings file checked below is not that of
    // the person running it.
    tessel::test::TemporaryPlaces places;
    const QString strFolder = places.root() + "/chosen";
    QVERIFY(QDir().mkpath(strFolder));
    SaveSizeFlags flags;
    flags.bSize[0] = true;
    {
        CFileSaveDlg first(flags);
        // Building the dialog alone writes no settings; only a confirmed choice does.
        QVERIFY(!QFile::exists(CFileSaveDlg::SettingFile()));
        tessel::ScopedPromptScript answer(AnswerSave(strFolder, "a.jpg", -1));
        QCOMPARE(tessel::RunModalDialog(&first), int(QDialog::Accepted));
    }
    QCOMPARE(CFileSaveDlg::SettingFile(), tessel::UserDataFolder() + "/ImageSave.xml");
    QVERIFY(QFile::exists(CFileSaveDlg::SettingFile()));
    QFile f(CFileSaveDlg::SettingFile());
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The whole content is kept, so that any rewriting by the cancelled dialog would show, even
    // one with the same folder.
    const QByteArray before = f.readAll();
    f.close();
    CFileSaveDlg next(flags);
    QCOMPARE(next.m_strSaveFolder, strFolder);
    QCOMPARE(next.m_pFileDialog->directory().absolutePath(), strFolder);
    {
        tessel::ScopedPromptScript cancel([](QDialog* p) {
            QMetaObject::invokeMethod(p->findChild<QFileDialog*>(), "reject");
        });
        QCOMPARE(tessel::RunModalDialog(&next), int(QDialog::Rejected));
    }
    // An empty file name is how the caller can tell that nothing was chosen.
    QVERIFY(next.m_strSaveFile.isEmpty());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
}

// Saving the current picture at 8x12 as it would print.
void TestEditDialog::savePicture_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QString>("folder"); // below the test folder
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("written"); // below the test folder, empty for none
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("message");
    const QSize landscape(600, 400), portrait(400, 600);
    QTest::newRow("landscape crop") << landscape << "out" << "pic.jpg" << "" << "out/pic.jpg" << QSize(3636, 2464)
                                    << "";
    QTest::newRow("portrait crop") << portrait << "out" << "pic.jpg" << "" << "out/pic.jpg" << QSize(2464, 3636) << "";
    QTest::newRow("no suffix: .jpg") << landscape << "out" << "pic" << "" << "out/pic.jpg" << QSize(3636, 2464) << "";
    QTest::newRow("a full stop in the folder only") << landscape << "my.dir" << "pic" << "" << "my.dir/pic.jpg"
                                                    << QSize(3636, 2464) << "";
    QTest::newRow("a suffix without a format") << landscape << "out" << "pic.xyz" << "" << "" << QSize()
                                               << "The picture could not be saved.";
    QTest::newRow("unreadable picture") << landscape << "out" << "pic.jpg" << "unreadable" << "" << QSize()
                                        << "The picture cannot be read.";
    // The write fails (the tests run with rights a read-only folder does
    // not stop): the file's name taken by a folder; the disk full halfway.
    QTest::newRow("the name taken by a folder") << landscape << "out" << "pic" << "folder taken" << "" << QSize()
                                                << "The picture could not be saved.";
    QTest::newRow("the disk full while writing") << landscape << "out" << "pic.jpg" << "disk full" << "" << QSize()
                                                 << "The picture could not be saved.";
    QTest::newRow("work-wide template: no dialog") << landscape << "out" << "pic.jpg" << "template" << "" << QSize()
                                                   << "";
}

void TestEditDialog::savePicture()
{
    QFETCH(QSize, picture);
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QString, mode);
    QFETCH(QString, written);
    QFETCH(QSize, size);
    QFETCH(QString, message);
    tessel::test::TemporaryPlaces places;
    tessel::test::MessageRecorderScope messages;
    Station s;
    // 8x12 and 6xN: 6xN cannot be saved and is never offered.
    MINILAB_WORK_INFO* pWork = s.AddWork({picture}, 0x60, 1);
    // Loaded before the modes below change anything, so each failure meets a dialog in its normal
    // state.
    CImageProcessDialog5* d = s.OpenLoaded();
    const QString strOut = s.dir.path() + "/" + folder;
    QVERIFY(QDir().mkpath(strOut));
    if (mode == "template")
        pWork->strIDTemplate = s.dir.path() + "/whole.kvs";
    if (mode == "unreadable") {
        QVariant v;
        pWork->pItemList->GetItemAttribute(0, 4, &v);
        QVERIFY(QFile::remove(v.toString()));
    }
    if (mode == "folder taken")
        QVERIFY(QDir().mkpath(strOut + "/pic.jpg"));
    QStringList rows;
    {
        // The script stays in place for the whole block and counts its calls, which is how the
        // template row shows that no dialog came up at all.
        tessel::ScopedPromptScript answer(AnswerSave(strOut, name, -1, &rows));
        std::unique_ptr<tessel::test::FileSizeLimit> pLimit;
        if (mode == "disk full") {
            // The limit holds for the whole process, so it is set only around the save and lifted
            // right after it. Left on, it would stop every later write of the test.
            pLimit = std::make_unique<tessel::test::FileSizeLimit>(rlim_t(16 * 1024));
            QVERIFY(pLimit->isSet());
        }
        QVERIFY(QMetaObject::invokeMethod(d, "slotSaveImage"));
        pLimit.reset();
        QCOMPARE(answer.prompts(), mode == "template" ? 0 : 1);
    }
    if (mode != "template")
        QCOMPARE(rows, QStringList{"8x12"});
    // The work's own print size is left as it was.
    QCOMPARE(pWork->iPrintWidth, -1);
    QCOMPARE(pWork->iPrintHeight, -1);
    QCOMPARE(messages.count(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty())
        QVERIFY(messages.texts().first().startsWith(message));
    // After a failure the folder has to hold no file at all, not even a half-written one.
    const QStringList files = QDir(strOut).entryList(QDir::Files);
    if (written.isEmpty()) {
        QVERIFY2(files.isEmpty(), qPrintable(files.join(',')));
        return;
    }
    QCOMPARE(files.size(), 1);
    QImageReader reader(s.dir.path() + "/" + written);
    // Read from the content and not from the name, so a wrong format under the right suffix would
    // be seen.
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    const QImage saved = reader.read();
    QCOMPARE(saved.size(), size);
    // The picture is in it: its colours, not a blank page.
    QSet<QRgb> colours;
    // Samples a coarse grid of the large image. The mask drops the lower half of each channel, so
    // JPEG noise on a blank page does not pass for different colours.
    for (int y = 0; y < saved.height(); y += saved.height() / 8)
        for (int x = 0; x < saved.width(); x += saved.width() / 8)
            colours.insert(saved.pixel(x, y) & 0xf0f0f0);
    QVERIFY(colours.size() > 4);
    // A second save writes the same picture and changes nothing of the record.
    MINILAB_IMAGE_INFO before;
    InitImageProcessParam(&before);
    // Source first: a deep copy of the record as it is between the two saves.
    d->CopyImageProcessParam(s.Record(0), &before);
    {
        tessel::ScopedPromptScript again(AnswerSave(strOut, "second.jpg", -1));
        QVERIFY(QMetaObject::invokeMethod(d, "slotSaveImage"));
    }
    QVERIFY(SameGeometry(before, *s.Record(0)));
    ClearImageRecord(&before);
    const QImage second(strOut + "/second.jpg");
    QCOMPARE(second.size(), saved.size());
    // Equal in every pixel after decoding, which can only be when the second save started from an
    // unchanged record.
    QCOMPARE(second, saved);
}

// A kiosk picture is shown at its order's size, framed in that size's colour;
// a 6xN order has no frame.
void TestEditDialog::kioskSizeChoice_data()
{
    QTest::addColumn<int>("paperId");
    QTest::addColumn<QString>("radio"); // checked afterwards, empty for none
    QTest::addColumn<QColor>("frame");  // invalid: none of the long-size colour
    // Paper id 5 is slot 4, the same counting from one as in the remembered size.
    QTest::newRow("8x10 order") << 5 << "8X10Radio" << QColor(248, 10, 194);
    QTest::newRow("4x6 order") << 1 << "4X6Radio" << QColor(45, 177, 249);
    QTest::newRow("6xN order: no frame") << 7 << "" << QColor();
}

void TestEditDialog::kioskSizeChoice()
{
    QFETCH(int, paperId);
    QFETCH(QString, radio);
    QFETCH(QColor, frame);
    Station s;
    tessel::test::KioskJob job;
    job.iPaperId = paperId;
    job.pictures << tessel::test::KioskPicture{"k1.jpg", 2, {}};
    QVERIFY(s.AddKioskWork({job}));
    CImageProcessDialog5* d = s.OpenLoaded();
    d->show();
    QString checked;
    for (QRadioButton* r : d->findChildren<QRadioButton*>())
        if (r->isChecked() && r->objectName().endsWith("Radio"))
            checked = r->objectName();
    if (!radio.isEmpty())
        QCOMPARE(checked, radio);
    if (frame.isValid())
        QVERIFY(FramePixels(ViewOf(d), frame) > 100);
    else
        QCOMPARE(FramePixels(ViewOf(d), QColor(248, 10, 194)), 0);
}

// A kiosk picture shown after a picture of another checked size keeps the
// other size's range: its frame goes into its own size.
void TestEditDialog::kioskCropStaysInItsSize()
{
    Station s;
    tessel::test::KioskJob small, large;
    small.iPaperId = 1;
    small.pictures << tessel::test::KioskPicture{"a1.jpg", 1, {}};
    large.iPaperId = 5;
    large.pictures << tessel::test::KioskPicture{"b1.jpg", 1, {}};
    QVERIFY(s.AddKioskWork({small, large}));
    MINILAB_IMAGE_INFO* p = s.Record(1);
    QVERIFY(p);
    // Kept from before the dialog is opened, since the load itself is the step that could
    // overwrite it.
    const QRectF rcOther = CropRect(*p, 0);
    CImageProcessDialog5* d = s.OpenLoaded(0);
    QVERIFY(W<QRadioButton>(d, "4X6Radio")->isChecked());
    W<QPushButton>(d, "nextItemButton")->click();
    QCOMPARE(W<QLabel>(d, "itemIndexLabel")->text(), QString("2/2"));
    QVERIFY(W<QRadioButton>(d, "8X10Radio")->isChecked());
    // The frame moved a little, as the operator's drag would store it.
    QVERIFY(QMetaObject::invokeMethod(d, "slotMoveCropPos"));
    QCOMPARE(CropRect(*s.Record(1), 0), rcOther);
    QVERIFY(CropRect(*s.Record(1), 4).width() > 0);
}

// A kiosk picture's copies reach its order file with each change.
void TestEditDialog::kioskCopiesReachOrder()
{
    Station s;
    tessel::test::KioskJob job;
    job.iPaperId = 2;
    job.pictures << tessel::test::KioskPicture{"c1.jpg", 2, {}} << tessel::test::KioskPicture{"c2.jpg", 1, {}};
    MINILAB_WORK_INFO* pWork = s.AddKioskWork({job});
    QVERIFY(pWork);
    CImageProcessDialog5* d = s.OpenLoaded(0);
    QString section, copyKey;
    GetOrderItemKeys(pWork, 0, &section, &copyKey);
    QVERIFY(!copyKey.isEmpty());
    // Reads the order file anew at each call, so it gives what is on disk and not what the dialog
    // holds in memory.
    auto stored = [&] {
        QString value;
        CKVTool5().ReadProfile(section, copyKey, value, QString(), pWork->strOrderXml);
        return value;
    };
    QCOMPARE(stored(), QString("2"));
    W<QPushButton>(d, "addCopyButton")->click();
    // The copies are written with a delay; without the flush the file could still hold the old
    // number.
    d->FlushPendingWrites();
    QCOMPARE(stored(), QString("3"));
    W<QPushButton>(d, "subtractCopyButton")->click();
    W<QPushButton>(d, "subtractCopyButton")->click();
    d->FlushPendingWrites();
    // 2 plus 1 less 2.
    QCOMPARE(stored(), QString("1"));
    QCOMPARE(s.Record(0)->iPrintCount[1], 1);
}

// The saved-picture log written once for a run of changes is the file a
// direct write of the final record gives.
void TestEditDialog::savedPictureLogCoalesced()
{
    Station s;
    CSavePicAgent agent;
    QVERIFY(s.LogEditsInto(&agent));
    MINILAB_WORK_INFO* pWork = s.AddWork({QSize(300, 200)}, 0x01, 1);
    CImageProcessDialog5* d = s.OpenLoaded();
    d->FlushPendingWrites();
    // Three quick changes of one value and one of another; only the last brightness, 35, may be in
    // the file.
    for (int v : {10, -20, 35})
        W<QSlider>(d, "brightnessSlider")->setValue(v);
    W<QSlider>(d, "saturationSlider")->setValue(15);
    d->FlushPendingWrites();
    // The file the dialog wrote, before any direct write.
    QDirIterator it(agent.Folder(), {"savePicLog.xml"}, QDir::Files, QDirIterator::Subdirectories);
    QVERIFY(it.hasNext());
    const QString strLog = it.next();
    // One picture gives one log, however often it was changed.
    QVERIFY(!it.hasNext());
    QFile f(strLog);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray coalesced = f.readAll();
    f.close();
    QVERIFY(coalesced.contains("35"));
    // Removed first, so the comparison below reads a file that was certainly made by the direct
    // write.
    QVERIFY(QFile::remove(strLog));
    QString strAgain;
    QVERIFY(WriteSavePicLog(pWork, 0, &agent, strAgain));
    QCOMPARE(strAgain, strLog);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), coalesced);
}

// The circle lands on the picture's own pixels however the picture is
// turned in the box (halves rounded upward).
void TestEditDialog::redEyeOnTurnedPicture_data()
{
    QTest::addColumn<float>("angle");
    QTest::addColumn<QPoint>("centre"); // in the 960 x 960 picture
    QTest::newRow("0") << 0.0f << QPoint(201, 400);
    // The circle lies at (-139.75, -40) from the middle of the box. Turned back by 90 degrees that
    // is (-40, 139.75), which is (200, 379.75) in the box and (400, 759.5) in picture pixels,
    // rounded up to 760.
    QTest::newRow("90") << 90.0f << QPoint(400, 760);
    QTest::newRow("180") << 180.0f << QPoint(760, 560);
    QTest::newRow("270") << 270.0f << QPoint(560, 201);
}

void TestEditDialog::redEyeOnTurnedPicture()
{
    QFETCH(float, angle);
    QFETCH(QPoint, centre);
    Station s;
    s.AddWork({QSize(960, 960)}, 0x02);
    MINILAB_IMAGE_INFO* p = s.MakeRecord(0);
    p->stImageRegion[1] = {240, 240, 480, 480, angle};
    CropRect(*p, 1) = QRectF(40, 40, 400, 286);
    p->szDownScale = QSize(480, 480);
    CImageProcessDialog5* d = s.OpenLoaded();
    W<QTabWidget>(d, "FunctionTab")->setCurrentIndex(2);
    ViewOf(d)->SetRedEyeCircle(100.25, 200, 10);
    W<QPushButton>(d, "applyRedEyeButton")->click();
    p = s.Record(0);
    QCOMPARE(int(p->bRedEyeCount), 1);
    QCOMPARE(QPoint(int(p->pRedEyePara[0].lRedEyeCenterX), int(p->pRedEyePara[0].lRedEyeCenterY)), centre);
    // A turn changes the place but not the size: radius 10 is 20 pixels at every angle.
    QCOMPARE(p->pRedEyePara[0].lRedEyeRadius, 20u);
    QCOMPARE(p->stImageRegion[1].fAngle, angle);
}

// ---- Stored writes, the move cross on the red-eye page, the order move
// and the saved picture against the print road ----

// A drag of 100 steps stores the same files whether each step is written at
// once or the writes are coalesced: the saved-picture log of a plain work,
// the order's scene file and copies of a kiosk work.
void TestEditDialog::coalescedWritesEqualOneByOne_data()
{
    QTest::addColumn<bool>("kiosk");
    QTest::newRow("plain work: the saved-picture log") << false;
    QTest::newRow("kiosk work: scene file and copies") << true;
}

void TestEditDialog::coalescedWritesEqualOneByOne()
{
    QFETCH(bool, kiosk);
    Station s;
    CSavePicAgent agent;
    QVERIFY(s.LogEditsInto(&agent));
    MINILAB_WORK_INFO* pWork = nullptr;
    if (kiosk) {
        tessel::test::KioskJob job;
        job.iPaperId = 2;
        // The third value names the scene file in the order. AddKioskWork makes the file only for
        // pictures that have such a name.
        job.pictures << tessel::test::KioskPicture{"w1.jpg", 2, "w1.kvs"};
        pWork = s.AddKioskWork({job}, 300, true);
    } else {
        pWork = s.AddWork({QSize(300, 200)}, 0x03, 1);
    }
    QVERIFY(pWork);
    // The record and the files as the drag finds them.
    s.OpenLoaded();
    // A first opening adds its own defaults to the record and the files. Doing that before the
    // snapshot keeps it out of both drags.
    s.dialog->FlushPendingWrites();
    s.dialog.reset();
    MINILAB_IMAGE_INFO start;
    InitImageProcessParam(&start);
    CopyImageRecord(s.Record(0), &start);
    const QMap<QString, QByteArray> before = StoredFiles(s.dir.path());

    // Saturation and brightness slider steps, frame moves and copies.
    auto drag = [&](bool boOneByOne, int* piWrites, double* pdMs) {
        CImageProcessDialog5* d = s.OpenLoaded();
        // What the load itself has to write goes out first, so the counter and the clock start
        // with the drag.
        d->FlushPendingWrites();
        const int w0 = d->StoredWriteCount();
        auto* pView = ViewOf(d);
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < 100; ++i) {
            // Four kinds of change take turns, 25 of each, so each file the dialog writes is
            // touched again and again and in mixed order.
            switch (i % 4) {
            case 0: W<QSlider>(d, "saturationSlider")->setValue(-40 + i); break;
            case 1: pView->SetCropPos(200 + i % 40, 190 + i % 30, 300, 200, 0.0f); break;
            case 2: W<QPushButton>(d, "addCopyButton")->click(); break;
            default: W<QSlider>(d, "brightnessSlider")->setValue(50 - i); break;
            }
            // The flush makes each step a write of its own. In the other run the event loop gets
            // its turn after each step, so the timer that gathers the writes can fire as it would
            // in use.
            if (boOneByOne)
                d->FlushPendingWrites();
            else
                QCoreApplication::processEvents();
        }
        d->FlushPendingWrites();
        *piWrites = d->StoredWriteCount() - w0;
        *pdMs = double(clock.elapsed());
        s.dialog.reset();
    };
    int iOneByOne = 0, iCoalesced = 0;
    double dMs = 0;
    drag(true, &iOneByOne, &dMs);
    const QMap<QString, QByteArray> oneByOne = StoredFiles(s.dir.path());
    MINILAB_IMAGE_INFO end;
    InitImageProcessParam(&end);
    CopyImageRecord(s.Record(0), &end);
    // The same drag from the same start, coalesced.
    QVERIFY(PutBackFiles(s.dir.path(), before));
    // The record is emptied before it is set up again, as setting it up over the old pointers
    // would lose the blocks they hold. The record itself stays in the list.
    ClearImageRecord(s.Record(0));
    InitImageProcessParam(s.Record(0));
    CopyImageRecord(&start, s.Record(0));
    drag(false, &iCoalesced, &dMs);
    const QMap<QString, QByteArray> coalesced = StoredFiles(s.dir.path());
    // Both drags have to end in the same record, or equal files would prove nothing about the
    // writing.
    QVERIFY(SameGeometry(end, *s.Record(0)));
    QCOMPARE(s.Record(0)->iPrintCount[1], end.iPrintCount[1]);
    ClearImageRecord(&start);
    ClearImageRecord(&end);
    // Something was stored, the same files with the same bytes.
    QVERIFY(oneByOne != before);
    QCOMPARE(coalesced.keys(), oneByOne.keys());
    for (const QString& strName : oneByOne.keys())
        QVERIFY2(coalesced.value(strName) == oneByOne.value(strName), qPrintable(strName));
    // At most one write per 250 ms of the drag and one at its end.
    QVERIFY(iOneByOne >= 100);
    // The time is that of the second drag, as each call overwrites it. A drag of 1000 ms may write
    // 1000 / 250 + 1 = 5 times.
    QVERIFY2(iCoalesced <= int(dMs / 250) + 1, qPrintable(QString::number(iCoalesced)));
}

// On the red-eye page the move cross stays shown, and its clicks move
// nothing: not the range, the picture, nor the red circle; no preview, no
// write.
void TestEditDialog::moveCrossOnRedEyePageDoesNothing()
{
    Station s;
    s.AddWork({QSize(400, 300)}, 0x02);
    MINILAB_IMAGE_INFO* p = s.MakeRecord(0);
    p->szDownScale = QSize(480, 480);
    p->rc5x7 = QRectF(100, 60, 200, 150);
    p->stImageRegion[1] = {240, 240, 400, 300, 0.0f};
    CImageProcessDialog5* d = s.OpenLoaded();
    d->show();
    W<QTabWidget>(d, "FunctionTab")->setCurrentIndex(2);
    CKvMonView5* pView = ViewOf(d);
    // The circle moved by its own buttons first, away from the centre.
    W<QPushButton>(d, "leftButton")->click();
    // The circle is no longer in the middle, so a page set-up that put it back would be noticed.
    W<QPushButton>(d, "upButton")->click();
    d->FlushPendingWrites();
    MINILAB_IMAGE_INFO before;
    InitImageProcessParam(&before);
    CopyImageRecord(s.Record(0), &before);
    unsigned char bMode = 0, bSub = 0;
    pView->GetEditMode(&bMode, &bSub, nullptr, nullptr, nullptr);
    double cx = 0, cy = 0, cw = 0, ch = 0;
    pView->GetCropPos(&cx, &cy, &cw, &ch, nullptr);
    // Both counters are taken after the flush, so any later build or write comes from the arrows.
    const int iBuilds = d->PreviewBuildCount();
    const int iWrites = d->StoredWriteCount();
    for (const char* name : {"moveTopButton", "moveLeftButton", "moveBottomButton", "moveRightButton"}) {
        auto* pButton = W<QPushButton>(d, name);
        QVERIFY2(pButton->isVisible(), name);
        // Real mouse clicks at the shown button and not click(), so the way through the event
        // system is covered as well. Two each, in case only the first is ignored.
        QTest::mouseClick(pButton, Qt::LeftButton);
        QTest::mouseClick(pButton, Qt::LeftButton);
    }
    d->FlushPendingWrites();
    QVERIFY(SameGeometry(before, *s.Record(0)));
    QCOMPARE(s.Record(0)->szDownScale, before.szDownScale);
    unsigned char bModeAfter = 0, bSubAfter = 0;
    pView->GetEditMode(&bModeAfter, &bSubAfter, nullptr, nullptr, nullptr);
    QCOMPARE(int(bModeAfter), int(bMode));
    QCOMPARE(int(bSubAfter), int(bSub));
    double ax = 0, ay = 0, aw = 0, ah = 0;
    pView->GetCropPos(&ax, &ay, &aw, &ah, nullptr);
    // The frame in the view is compared apart from the record, since a click could move the one
    // without storing the other.
    QCOMPARE(QRectF(ax, ay, aw, ah), QRectF(cx, cy, cw, ch));
    QCOMPARE(d->PreviewBuildCount(), iBuilds);
    QCOMPARE(d->StoredWriteCount(), iWrites);
    ClearImageRecord(&before);
}

// The main window's clean-up of finished works, through its console or,
// without one, its own: a kiosk order two works share moves to the printed
// backup only with the last of them.
void TestEditDialog::mainWindowMovesSharedOrderLast_data()
{
    QTest::addColumn<bool>("console");
    QTest::newRow("through the console") << true;
    QTest::newRow("without a console") << false;
}

void TestEditDialog::mainWindowMovesSharedOrderLast()
{
    QFETCH(bool, console);
    tessel::test::MessageRecorderScope messages;
    Station pictures;
    tessel::test::KioskJob job;
    job.iPaperId = 1;
    job.pictures << tessel::test::KioskPicture{"m1.jpg", 1, "m1.kvs"} << tessel::test::KioskPicture{"m2.jpg", 2, "m2.kvs"};
    MINILAB_WORK_INFO* pWork = pictures.AddKioskWork({job});
    QVERIFY(pWork);
    pictures.works.clear();
    const QString strXml = pWork->strOrderXml;
    auto moveTo = [&] {
        QString strValue;
        CKVTool5().ReadProfile("MinilabKiosk", "MoveTo", strValue, QString(), strXml);
        return strValue;
    };
    EditStation window;
    // The console has to be there, for one row works through it and the other sets it aside on
    // purpose.
    QVERIFY(window.MainCtrlDialog());
    window.AddWork(pWork);
    // One picture printed alone: its work is finished first, the order's
    // other picture still open.
    MINILAB_WORK_INFO* pPicture = NewPartWork(pWork, nullptr);
    // The part work refers to the same order file. That is what the clean-up has to notice before
    // it moves the file away.
    QCOMPARE(pPicture->strOrderXml, strXml);
    window.SendWork(pPicture);
    window.CleanUpFinishedWorks(console);
    QVERIFY(window.PrintWorks().isEmpty());
    QVERIFY(QFileInfo::exists(strXml));
    // An empty MoveTo value means that not even the intention to move has been written into the
    // order.
    QCOMPARE(moveTo(), QString());
    if (!console) {
        // The same while the rest prints (a job it holds, never read here).
        MINILAB_WORK_INFO* pAgain = NewPartWork(pWork, nullptr);
        window.SendWork(pAgain);
        window.SendWork(pWork);
        // Any pointer that is not null marks the work as still having a job. This one points to
        // something else entirely, so it may only be compared with null and has to be cleared
        // before the work ends.
        pWork->pJobs[0] = reinterpret_cast<MINILAB_JOB_INFO*>(pWork);
        window.CleanUpFinishedWorks(console);
        // The finished part is gone from the list, and the work with the job stays.
        QCOMPARE(window.PrintWorks(), QList<MINILAB_WORK_INFO*>{pWork});
        QCOMPARE(moveTo(), QString());
        pWork->pJobs[0] = nullptr;
    }
    // The rest finishes: the order moves.
    window.SendWork(pWork);
    window.CleanUpFinishedWorks(console);
    QVERIFY(window.PrintWorks().isEmpty());
    // The file is waited for instead of checked at once, with up to 20 seconds for the move to be
    // done.
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(strXml), 20000);
    const QString strBackup = window.Setting().m_strProcessImgFolder + "/BackupJobPrinted/xml/"
                              + QFileInfo(strXml).fileName();
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(strBackup), 20000);
}

// The saved picture is the print road's own unit of the same picture at the
// same size, within what JPEG changes; a portrait crop of a work without a
// print size fills the page's short side in both.
void TestEditDialog::savedPictureMatchesPrintUnit_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("page");
    QTest::newRow("landscape") << QSize(600, 400) << QSize(3636, 2464);
    QTest::newRow("portrait") << QSize(400, 600) << QSize(2464, 3636);
}

void TestEditDialog::savedPictureMatchesPrintUnit()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, page);
    tessel::test::TemporaryPlaces places;
    tessel::test::MessageRecorderScope messages;
    Station s;
    MINILAB_WORK_INFO* pWork = s.AddWork({picture}, 0x60, 1);
    CImageProcessDialog5* d = s.OpenLoaded();
    // Edits on the 8x12 range and picture.
    W<QRadioButton>(d, "8X12Radio")->click();
    W<QSlider>(d, "saturationSlider")->setValue(-40);
    W<QSlider>(d, "contrastSlider")->setValue(25);
    W<QLineEdit>(d, "gammaEdit")->setText("1.3");
    // Range, place, two levels and gamma are all changed, so each part of the record has to reach
    // both ways of drawing.
    for (int i = 0; i < 5; ++i)
        W<QPushButton>(d, "RectReduceButton")->click();
    W<QPushButton>(d, "moveLeftButton")->click();
    d->FlushPendingWrites();
    const QString strOut = s.dir.path() + "/out";
    QVERIFY(QDir().mkpath(strOut));
    {
        // The size row is left alone: with 8x12 as the only row there is nothing to choose.
        tessel::ScopedPromptScript answer(AnswerSave(strOut, "saved.jpg", -1));
        QVERIFY(QMetaObject::invokeMethod(d, "slotSaveImage"));
    }
    QCOMPARE(messages.count(), 0);
    const QImage saved = QImage(strOut + "/saved.jpg").convertToFormat(QImage::Format_RGB32);
    QCOMPARE(saved.size(), page);

    // The print unit of an 8x12 job of the same picture.
    EditStation window;
    MINILAB_PRINTER_SLOT& slot = window.PrinterSlot(0);
    slot.pMonScene = Create<CKvMonScene5>(BuiltProgramFolder(), "CKvMonScene5");
    QVERIFY(slot.pMonScene);
    slot.pMonScene->InitialMont(300.0f, 0, 100.0, 100.0, 0, 0);
    MINILAB_JOB_INFO job;
    job.iPrinterIndex = 0;
    // Here the size is given as a bit, 1 << 5 = 32 for slot 5, and not as the slot plus one that
    // the save dialog uses.
    job.iSizeCode = 32;
    job.iImageIndex = 0;
    job.pWork = pWork;
    KELV_JOB_PROPERTY5 property{};
    MINILAB_PRINT_CURSOR cursor;
    cursor.pJob = &job;
    cursor.pWork = pWork;
    cursor.pItemList = pWork->pItemList;
    cursor.pJobProperty = &property;
    QCOMPARE(window.ComposePrintUnit(&cursor), 1);
    window.DropPages();
    // The scene is given back before the window ends, because the test made it. The image taken
    // from the cursor below is independent of it.
    CKVTool5().ReleaseRZ7Class(&slot.pMonScene);
    const QImage unit = cursor.imgUnit.convertToFormat(QImage::Format_RGB32);
    QCOMPARE(unit.size(), saved.size());
    // Pixel by pixel: the mean difference of JPEG at quality 90, and no
    // region far off.
    qint64 llSum = 0;
    int iWorst = 0;
    for (int y = 0; y < unit.height(); ++y) {
        // Both images were converted to RGB32 before, so a line can be read as an array of QRgb.
        const QRgb* a = reinterpret_cast<const QRgb*>(unit.constScanLine(y));
        const QRgb* b = reinterpret_cast<const QRgb*>(saved.constScanLine(y));
        for (int x = 0; x < unit.width(); ++x) {
            const int diff = std::abs(qRed(a[x]) - qRed(b[x])) + std::abs(qGreen(a[x]) - qGreen(b[x]))
                             + std::abs(qBlue(a[x]) - qBlue(b[x]));
            llSum += diff;
            iWorst = std::max(iWorst, diff);
        }
    }
    // The sum runs over three channels per pixel, hence the 3: the mean is per channel, while the
    // worst value is the sum of a pixel's three differences.
    const double dMean = double(llSum) / (3.0 * unit.width() * unit.height());
    QVERIFY2(dMean < 2.0, qPrintable(QString::number(dMean)));
    QVERIFY2(iWorst < 3 * 40, qPrintable(QString::number(iWorst)));
    // An 8x8 block average shows no region displaced or recoloured.
    const QImage a8 = unit.scaled(unit.width() / 8, unit.height() / 8, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage b8 = saved.scaled(a8.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    int iBlockWorst = 0;
    for (int y = 0; y < a8.height(); ++y)
        for (int x = 0; x < a8.width(); ++x) {
            const QRgb u = a8.pixel(x, y), v = b8.pixel(x, y);
            iBlockWorst = std::max({iBlockWorst, std::abs(qRed(u) - qRed(v)), std::abs(qGreen(u) - qGreen(v)),
                                    std::abs(qBlue(u) - qBlue(v))});
        }
    QVERIFY2(iBlockWorst <= 6, qPrintable(QString::number(iBlockWorst)));
}

// The slots defined below this line still belong to the test: the class is declared above, and the
// included moc file knows them all from there.
QTEST_MAIN(TestEditDialog)
#include "tst_editdialog.moc"

// The key bindings on the default table and on an operator's table, through
// the dialog itself and through the filter of a child.
void TestEditDialog::keyboard_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("mods");
    QTest::addColumn<bool>("passed");
    QTest::addColumn<int>("userF5"); // the operator's table: binding given F5
    QTest::addColumn<QString>("expect");

    const int none = Qt::NoModifier;
    QTest::newRow("F6 checks M") << int(Qt::Key_F6) << none << false << 0 << "M";
    QTest::newRow("Shift+F5 bound to nothing") << int(Qt::Key_F5) << int(Qt::ShiftModifier) << false << 0 << "Y";
    // Binding 40 gets F5 as well. When two bindings share a key the one tested first wins, and Y
    // stands before M.
    QTest::newRow("F5 given to M too: Y tested first") << int(Qt::Key_F5) << none << false << 40 << "Y";
    QTest::newRow("F5 given to Switch Tab: Y tested first") << int(Qt::Key_F5) << none << false << 45 << "Y";
    // Four steps with one key, so the Y channel goes from 0 to 4.
    QTest::newRow("F10 four more of the channel") << int(Qt::Key_F10) << none << false << 0 << "Y+4";
    QTest::newRow("Up moves the range up") << int(Qt::Key_Up) << none << false << 0 << "up";
    QTest::newRow("Ctrl+Up the same") << int(Qt::Key_Up) << int(Qt::ControlModifier) << false << 0 << "up";
    QTest::newRow("keypad + one more copy") << int(Qt::Key_Plus) << int(Qt::KeypadModifier) << false << 0 << "copies+1";
    QTest::newRow("Ctrl+F1 next tab") << int(Qt::Key_F1) << int(Qt::ControlModifier) << false << 0 << "tab1";
    QTest::newRow("Ctrl+R the red-eye page") << int(Qt::Key_R) << int(Qt::ControlModifier) << false << 0 << "tab2";
    QTest::newRow("Alt+W focus on saturation") << int(Qt::Key_W) << int(Qt::AltModifier) << false << 0 << "focus";
    QTest::newRow("Escape keeps the dialog") << int(Qt::Key_Escape) << none << false << 0 << "Y";
    QTest::newRow("passed: F6 ignored") << int(Qt::Key_F6) << none << true << 0 << "Y";
    QTest::newRow("passed: keypad + ignored") << int(Qt::Key_Plus) << int(Qt::KeypadModifier) << true << 0 << "Y";
    QTest::newRow("passed: Escape keeps the dialog") << int(Qt::Key_Escape) << none << true << 0 << "Y";
}

void TestEditDialog::keyboard()
{
    QFETCH(int, key);
    QFETCH(int, mods);
    QFETCH(bool, passed);
    QFETCH(int, userF5);
    QFETCH(QString, expect);

    // The same key once at the dialog and once at a child, where the dialog's event filter has to
    // catch it. Each round has its own station, so the first leaves no change for the second.
    for (bool boThroughChild : {false, true}) {
        Station s;
        s.AddWork({QSize(400, 400)}, 0x02, 2);
        MINILAB_IMAGE_INFO* p = s.MakeRecord(0);
        p->szDownScale = QSize(480, 480);
        p->rc5x7 = QRectF(100, 100, 200, 150);
        p->bPass = passed;
        // Only this one entry is replaced; 0 in the row leaves the default table as it is.
        if (userF5)
            s.info.lKeyMap[userF5] = uint32_t(Qt::Key_F5);
        CImageProcessDialog5* d = s.OpenLoaded();
        d->show();
        p = s.Record(0);
        QSignalSpy rejected(d, &QDialog::rejected);
        const QString copiesBefore = W<QLabel>(d, "printCountLabel")->text();
        // With a passed picture the tab is disabled, so the label over the view is taken as the
        // child that gets the key.
        QWidget* pTarget = boThroughChild ? W(d, passed ? "passLabel" : "FunctionTab") : static_cast<QWidget*>(d);
        QVERIFY(pTarget);
        QTest::keyClick(pTarget, Qt::Key(key), Qt::KeyboardModifiers(mods));
        const QString where = boThroughChild ? "child" : "dialog";
        // Escape closes a plain QDialog by rejecting it; here it must neither hide the dialog nor
        // send that signal.
        QVERIFY2(d->isVisible() && rejected.isEmpty(), qPrintable(where));
        QCOMPARE(W<QRadioButton>(d, "yRadio")->isChecked(), expect != "M");
        QCOMPARE(W<QRadioButton>(d, "mRadio")->isChecked(), expect == "M");
        QCOMPARE(W<QRadioButton>(d, "yRadio")->text(), QString(expect == "Y+4" ? "4" : "0"));
        // One press of the arrow moves the range by 2 units.
        QCOMPARE(p->rc5x7.top(), expect == "up" ? 98.0 : 100.0);
        QCOMPARE(W<QLabel>(d, "printCountLabel")->text() != copiesBefore, expect == "copies+1");
        const int tab = expect == "tab1" ? 1 : expect == "tab2" ? 2 : 0;
        QCOMPARE(W<QTabWidget>(d, "FunctionTab")->currentIndex(), tab);
        QCOMPARE(d->focusWidget() == W(d, "saturationEdit"), expect == "focus");
        // The shortcut also selects the old number, so that typing replaces it.
        QCOMPARE(W<QLineEdit>(d, "saturationEdit")->hasSelectedText(), expect == "focus");
        QCOMPARE(p->bPass, passed);
        if (expect == "focus" && boThroughChild) {
            // Typing into the focused edit passes the filter, "-" included;
            // a letter goes to the bindings and not into the field.
            d->activateWindow();
            QTRY_VERIFY(d->isActiveWindow());
            auto* pEdit = W<QLineEdit>(d, "saturationEdit");
            // The "5" replaces the selected 0, and the "x" never reaches the field. With the
            // cursor at the front, the minus then makes it "-5".
            QTest::keyClicks(pEdit, "5x");
            pEdit->setCursorPosition(0);
            QTest::keyClick(pEdit, Qt::Key_Minus);
            QCOMPARE(pEdit->text(), QString("-5"));
        }
    }
}

// ---- Builds in progress, the text document, edit-mode copies ----

// A missing effect plug-in's message box runs an event loop inside the scene
// build. The first-load timer firing there (the test fires it from the box)
// waits until the build is over instead of clearing the scene under it.
void TestEditDialog::loadWaitsForBuildInProgress()
{
    const QString strBuilt = BuiltProgramFolder();
    tessel::test::TemporaryPlaces places(true);
    // Every plug-in is linked except the one for saturation, so only a picture with a saturation
    // block needs something that is not there.
    QVERIFY(LinkProgramFolder(strBuilt, places.programFolder(), {"CKVBIP5"}));
    Station s;
    s.info.strAppFolder = places.programFolder();
    s.AddWork({QSize(600, 400)}, 0x02);
    MINILAB_IMAGE_INFO* pSaturated = s.MakeRecord(0);
    SetLevel(pSaturated, IP_SATURATION, -100);
    // A second record without any effect, which is put in place of the first while the message is
    // open.
    auto* pPlain = new MINILAB_IMAGE_INFO;
    InitImageProcessParam(pPlain);
    CImageProcessDialog5* d = s.Open();
    int iMessages = 0, iBuildsInBox = -1;
    tessel::SetMessageRecorder([&](tessel::MessageKind, const QString&, const QString&) {
        // Only the first message plays the timer. Later ones would start the load again and again.
        if (iMessages++ != 0)
            return;
        // What the picture holds by the time the timer fires needs no
        // missing plug-in, so the load there would run to its end.
        s.works[0]->pItemList->SetItemData(0, pPlain);
        const int n = d->PreviewBuildCount();
        // Called directly inside the message, and so in the middle of the scene build, just as a
        // timer would fire from the box's event loop.
        QMetaObject::invokeMethod(d, "slotInitItem", Qt::DirectConnection);
        iBuildsInBox = d->PreviewBuildCount() - n;
    });
    Invoke(d, "slotInitItem");
    QVERIFY(iMessages >= 1);
    // The load asked for in the box must not have built anything there: clearing the scene under
    // the running build would leave it drawing into released layers.
    QCOMPARE(iBuildsInBox, 0);
    // The load runs once the build is over.
    const int n = d->PreviewBuildCount();
    // The load was put off and not dropped; it comes by itself through the event loop.
    QTRY_VERIFY(d->PreviewBuildCount() > n);
    QVERIFY(W(d, "saturationEdit")->isEnabled());
    QVERIFY(!SceneImage(d).isNull());
    s.dialog.reset();
    // The recorder is taken out because it refers to locals of this test. The dialog is gone by
    // then and can report nothing more.
    tessel::SetMessageRecorder({});
    ClearImageRecord(pSaturated);
    // Out of the list since the swap, so the test has to free it. The plain record that took its
    // place stays with the item.
    delete pSaturated;
}

// A program folder without the plug-in of the picture's effects: while its
// message box is open, a press on a slider's track and a held +/- button's
// repeat step the adjusters. No build starts inside the running one (so
// the scene it draws into stays whole), the steps reach one more build
// after it, and the missing plug-in is reported once for the dialog,
// however many builds follow.
void TestEditDialog::missingEffectWithHeldControls()
{
    const QString strBuilt = BuiltProgramFolder();
    tessel::test::TemporaryPlaces places(true);
    QVERIFY(LinkProgramFolder(strBuilt, places.programFolder(), {"CKVBIP5"}));
    Station s;
    s.info.strAppFolder = places.programFolder();
    s.AddWork({QSize(600, 400), QSize(600, 400)}, 0x02);
    SetLevel(s.MakeRecord(0), IP_SATURATION, 20);
    CImageProcessDialog5* d = s.Open();
    auto* pSlider = W<QSlider>(d, "saturationSlider");
    auto* pPlus = W<QPushButton>(d, "saturationIncreaseButton");
    auto* pSharper = W<QPushButton>(d, "sharpnessIncreaseButton");
    QVERIFY(pSlider && pPlus && pSharper);
    QVERIFY(pPlus->autoRepeat());
    QStringList messages;
    int iBuildsInBox = -1;
    tessel::SetMessageRecorder([&](tessel::MessageKind, const QString& strTitle, const QString& strText) {
        messages << strTitle + ": " + strText;
        if (messages.size() != 1)
            return;
        // What the box's event loop delivers: the track press's first step,
        // then repeats of the held buttons.
        const int n = d->PreviewBuildCount();
        // Near the right end of the track, away from the handle, so the press moves the slider by
        // one page step and not straight to the mouse.
        QTest::mousePress(pSlider, Qt::LeftButton, Qt::NoModifier, QPoint(pSlider->width() - 3, pSlider->height() / 2));
        QTest::mouseRelease(pSlider, Qt::LeftButton, Qt::NoModifier, QPoint(pSlider->width() - 3, pSlider->height() / 2));
        pPlus->click();
        pSharper->click();
        iBuildsInBox = d->PreviewBuildCount() - n;
    });
    // Takes the recorder out also when a failed check leaves the test early; it refers to locals
    // that are gone then.
    const auto noRecorder = qScopeGuard([] { tessel::SetMessageRecorder({}); });
    Invoke(d, "slotInitItem");
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().startsWith("Error: "), qPrintable(messages.first()));
    QCOMPARE(iBuildsInBox, 0);
    // The steps made in the box (a page up the track, then one, from the 0
    // the slider shows before the picture's values are) reach the record
    // and one build after it.
    const int iExpected = pSlider->pageStep() + 1;
    // The steps made during the load have to win over the 20 that the record held when the load
    // began.
    QCOMPARE(pSlider->value(), iExpected);
    const auto saturation = [&s] {
        const void* b = s.Record(0)->pIPParam[IP_SATURATION];
        return b ? int(static_cast<const KVBIP_PARAM*>(b)->nVal) : -1000;
    };
    QCOMPARE(saturation(), iExpected);
    const int n = d->PreviewBuildCount();
    // Both held buttons and the slider changed something in the box, but a single build afterwards
    // has to cover them all.
    QTRY_COMPARE(d->PreviewBuildCount(), n + 1);
    QVERIFY(!SceneImage(d).isNull());
    // Later builds, each with the blocks of the missing plug-in, report
    // nothing more.
    for (int v : {-30, 40, 0})
        pSlider->setValue(v);
    pPlus->click();
    pSharper->click();
    // The slider ends at 0 and the button adds 1.
    QCOMPARE(saturation(), 1);
    // Three slider values and two clicks, each with a build of its own.
    QVERIFY(d->PreviewBuildCount() >= n + 5);
    W<QPushButton>(d, "nextItemButton")->click();
    W<QPushButton>(d, "previousItemButton")->click();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(d->PreviewBuildCount() > n + 5, true);
    // The record keeps its blocks whatever the preview left out.
    QVERIFY(s.Record(0)->pIPParam[IP_SHARPEN]);
    // A new dialog reports it again, once.
    s.OpenLoaded();
    // Whether the plug-in was reported is remembered by the dialog and not for the whole program,
    // so a new dialog says it once more.
    QCOMPARE(messages.size(), 2);
}

// Without the text document a kiosk picture's preview changes nothing and
// writes no log; the document is looked for again on the next call.
void TestEditDialog::textDocumentRetried()
{
    const QString strBuilt = BuiltProgramFolder();
    tessel::test::TemporaryPlaces places(true);
    const QString strProgram = places.programFolder();
    QVERIFY(LinkProgramFolder(strBuilt, strProgram, {"CKvTextDoc5"}));
    Station s;
    CSavePicAgent agent;
    QVERIFY(s.LogEditsInto(&agent));
    s.info.strAppFolder = strProgram;
    tessel::test::KioskJob job;
    job.iPaperId = 5;
    job.pictures << tessel::test::KioskPicture{"t1.jpg", 1, {}};
    QVERIFY(s.AddKioskWork({job}));
    tessel::test::MessageRecorderScope messages;
    CImageProcessDialog5* d = s.OpenLoaded();
    const QImage before = SceneImage(d);
    const KV_CROP_PARAM frame = CropOf(ViewOf(d));
    const int iBuilds = d->PreviewBuildCount();
    // How often the load itself reported the absent document is not fixed; only the change from
    // here on is checked.
    const int iAsked = messages.count();
    QVERIFY(iAsked >= 1);
    d->UpdatePreview();
    d->FlushPendingWrites();
    // One more message shows that the document was looked for again and the first failure was not
    // taken as final.
    QCOMPARE(messages.count(), iAsked + 1);
    QCOMPARE(d->PreviewBuildCount(), iBuilds);
    QCOMPARE(SceneImage(d), before);
    QCOMPARE(CropOf(ViewOf(d)).dWidth, frame.dWidth);
    QDirIterator none(agent.Folder(), {"savePicLog.xml"}, QDir::Files, QDirIterator::Subdirectories);
    QVERIFY(!none.hasNext());
    // The document back in the program folder: the next call finds it.
    const QDir built(strBuilt);
    // Linked while the dialog is open. The library has to be found without opening a new dialog.
    for (const QFileInfo& entry : built.entryInfoList({"*CKvTextDoc5*"}, QDir::Files))
        QVERIFY(QFile::link(entry.absoluteFilePath(), strProgram + "/" + entry.fileName()));
    d->UpdatePreview();
    d->FlushPendingWrites();
    QCOMPARE(messages.count(), iAsked + 1);
    QCOMPARE(d->PreviewBuildCount(), iBuilds + 1);
    // The large-size colour, as paper id 5 is the 8x10 order.
    QVERIFY(FramePixels(ViewOf(d), QColor(248, 10, 194)) > 100);
}

// An edit-mode work's first record takes the picture's copies from the
// order's client records, in the slot of the work's print size.
void TestEditDialog::editModeCopiesFromClientRecords()
{
    Station s;
    MINILAB_WORK_INFO* pWork = s.AddWork({QSize(300, 200), QSize(300, 200)}, 0x02, 9);
    const QString strFolder = s.dir.path() + "/order";
    QVERIFY(QDir().mkpath(strFolder));
    {
        // The connection lives in this block only, so the database is closed when the dialog reads
        // it.
        tessel::records::ScopedConnection c("editdialog_fixture", strFolder + "/ClientRecord.sqlite",
                                            tessel::records::ConnectionSettings::None);
        QVERIFY(c.isOpen());
        QSqlQuery q(c.db());
        QVERIFY(q.exec("CREATE TABLE ImageTable (ImageId INTEGER PRIMARY KEY, Copy INTEGER)"));
        // The ids count from 1, so picture 1 of the list is row 2 with its 6 copies.
        QVERIFY(q.exec("INSERT INTO ImageTable VALUES (1, 4), (2, 6)"));
    }
    pWork->iRunMode = 1;
    pWork->iPaperCode = 2; // 5x7
    pWork->strClientRecordFolder = strFolder;
    CImageProcessDialog5* d = s.OpenLoaded(1);
    QVERIFY(s.Record(1));
    // 6 from the order's record and not the 9 that the work gives as its default.
    QCOMPARE(s.Record(1)->iPrintCount[1], 6);
    QCOMPARE(s.Record(1)->iPrintCount[0], 0);
    QCOMPARE(W<QLabel>(d, "5X7Label")->text(), QString("6"));
    // Only the picture shown gets a record; the other stays without one until its turn.
    QVERIFY(!s.Record(0));
}

// ---- Pixels of the preview ----

// With auto colour the preview ignores contrast, brightness, the colour
// channels, saturation and gamma.
void TestEditDialog::autoColourIgnoresBlocksInPixels()
{
    Station s;
    s.AddWork({QSize(600, 400)}, 0x02);
    CImageProcessDialog5* d = s.OpenLoaded();
    W<QPushButton>(d, "autoColorButton")->click();
    MINILAB_IMAGE_INFO* p = s.Record(0);
    QVERIFY(p->pIPParam[IP_LIGHT_ENHANCE]);
    d->UpdatePreview();
    // The picture with auto colour alone, against which the next one is compared.
    const QImage autoOnly = SceneImage(d);
    SetLevel(p, IP_CONTRAST, 60);
    SetLevel(p, IP_BRIGHTNESS, 50);
    SetLevel(p, IP_CHANNEL_LEVEL_1, -40);
    SetLevel(p, IP_CHANNEL_LEVEL_2, 30);
    SetLevel(p, IP_CHANNEL_LEVEL_3, 20);
    SetLevel(p, IP_SATURATION, -100);
    SetGamma(p, 2.5f);
    d->UpdatePreview();
    // Seven blocks with strong values were added and not a single pixel may differ.
    QCOMPARE(SceneImage(d), autoOnly);
    // The same blocks do change the picture without auto colour.
    W<QPushButton>(d, "autoColorButton")->click();
    QVERIFY(!s.Record(0)->pIPParam[IP_LIGHT_ENHANCE]);
    d->UpdatePreview();
    // The counter-check: without it the test would also pass if these blocks never had any effect.
    QVERIFY(SceneImage(d) != autoOnly);
}

namespace {

// A grey picture with a red pupil of radius 12 at (200, 400).
QString RedEyePicture(const QString& strFolder)
{
    QImage image(960, 640, QImage::Format_RGB32);
    image.fill(QColor(128, 128, 128));
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(230, 20, 20));
    painter.drawEllipse(QPointF(200, 400), 12, 12);
    painter.end();
    const QString strPath = strFolder + "/eye.jpg";
    tessel::test::WriteBytes(strPath, tessel::test::EncodeJpeg(image, 95));
    return strPath;
}

} // namespace

// Apply on a picture without a record gives it one with the work's copies;
// the correction changes the pixels of its circle only; the log names it.
void TestEditDialog::redEyePixelsAndLog()
{
    Station s;
    CSavePicAgent agent;
    QVERIFY(s.LogEditsInto(&agent));
    // Started without pictures, so the one with the red pupil is the only item.
    MINILAB_WORK_INFO* pWork = s.AddWork({}, 0x02, 3);
    pWork->pItemList->AddFile(RedEyePicture(s.dir.path()));
    QCOMPARE(pWork->pItemList->GetItemCnt(), 1);
    CImageProcessDialog5* d = s.OpenLoaded();
    // The record the first show made goes, as a picture without one.
    MINILAB_IMAGE_INFO* pShown = s.Record(0);
    QVERIFY(pShown);
    // Taken out of the list before it is freed, so Apply finds a picture without a record and has
    // to make one.
    pWork->pItemList->SetItemData(0, nullptr);
    ClearImageRecord(pShown);
    delete pShown;
    W<QTabWidget>(d, "FunctionTab")->setCurrentIndex(2);
    const QImage before = SceneImage(d);
    // The picture's 960 pixels fill the 480 box, 80 pixels down.
    ViewOf(d)->SetRedEyeCircle(100, 280, 10);
    // The 640 rows take 320 units in the 480 box, which leaves 80 above. The pupil at (200, 400)
    // thus lies at (100, 200 + 80 = 280).
    W<QPushButton>(d, "applyRedEyeButton")->click();
    MINILAB_IMAGE_INFO* p = s.Record(0);
    QVERIFY(p);
    QCOMPARE(p->iPrintCount[1], 3);
    QCOMPARE(int(p->bRedEyeCount), 1);
    QCOMPARE(p->pRedEyePara[0].lRedEyeCenterX, 200u);
    QCOMPARE(p->pRedEyePara[0].lRedEyeCenterY, 400u);
    const QImage after = SceneImage(d);
    const QColor pupilBefore = before.pixelColor(100, 280);
    const QColor pupilAfter = after.pixelColor(100, 280);
    QVERIFY2(pupilBefore.red() > 150, qPrintable(pupilBefore.name()));
    QVERIFY2(pupilAfter.red() < pupilBefore.red() - 60, qPrintable(pupilAfter.name()));
    // Points above, beside and far from the circle of radius 10 around (100, 280); all of them
    // have to keep their pixels exactly.
    for (const QPoint& pt : {QPoint(100, 250), QPoint(60, 280), QPoint(300, 300), QPoint(10, 90)})
        QCOMPARE(after.pixel(pt), before.pixel(pt));
    d->FlushPendingWrites();
    QDirIterator it(agent.Folder(), {"savePicLog.xml"}, QDir::Files, QDirIterator::Subdirectories);
    QVERIFY(it.hasNext());
    QFile f(it.next());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString strLog = QString::fromUtf8(f.readAll());
    QVERIFY2(strLog.contains("data=\"1\">RedEyeCount<"), qPrintable(strLog));
    // Centre and radius in picture pixels come first, so a log in box units would be noticed.
    QVERIFY2(strLog.contains("data=\"200,400,20,0,1\">RedEyeInfo<"), qPrintable(strLog));
}

// ---- Cancel, the template's range overlay ----

// Cancel puts back the opening record block by block, the copies and red
// eyes included, selects the picture and stores the size before ToPrevious.
void TestEditDialog::cancelRestoresBlockByBlock()
{
    Station s;
    s.AddWork({QSize(600, 400), QSize(300, 300)}, 0x03, 2);
    MINILAB_IMAGE_INFO* p = s.MakeRecord(1);
    p->iPrintCount[1] = 2;
    p->iMattePrintCount[0] = 1;
    SetLevel(p, IP_SATURATION, 15);
    SetLevel(p, IP_SHARPEN, 30);
    SetGamma(p, 1.3f);
    AllocImageRedEyes(p, 1);
    p->pRedEyePara[0] = {1, 30, 40, 5, 0, 1, 0, {}, {}};
    // 2 opens the dialog at 5x7, and Cancel has to leave the same value behind.
    s.iEditCounter = 2;
    MINILAB_IMAGE_INFO opening;
    InitImageProcessParam(&opening);
    // A deep copy made before the dialog opens; the record in the list is changed and replaced in
    // the meantime.
    CopyImageRecord(p, &opening);
    CImageProcessDialog5* d = s.OpenLoaded(1);
    // Changes of copies, effects, red eyes and colour balance.
    W<QPushButton>(d, "addCopyButton")->click();
    W<QSlider>(d, "saturationSlider")->setValue(-40);
    W<QSlider>(d, "contrastSlider")->setValue(25);
    W<QPushButton>(d, "autoColorButton")->click();
    W<QTabWidget>(d, "FunctionTab")->setCurrentIndex(2);
    W<QPushButton>(d, "applyRedEyeButton")->click();
    // Makes sure the changes were really made before they are cancelled.
    QVERIFY(s.Record(1)->iPrintCount[1] == 3 && s.Record(1)->bRedEyeCount == 2);
    bool boRestoredFirst = false;
    // The lambda runs while the signal is being sent, so it sees exactly the state that the main
    // window would find. Restoring after the signal would be too late.
    connect(d, &CImageProcessDialog5::ToPrevious, this, [&] {
        MINILAB_IMAGE_INFO* r = s.Record(1);
        QVariant selected;
        s.works[0]->pItemList->GetItemAttribute(1, ITEM_ATTRI_SELECT, &selected);
        boRestoredFirst = r && r->iPrintCount[1] == 2 && r->bRedEyeCount == 1 && selected.toBool()
                          && s.iEditCounter == 2;
    });
    W<QPushButton>(d, "CancelButton")->click();
    QVERIFY(boRestoredFirst);
    MINILAB_IMAGE_INFO* r = s.Record(1);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(r->iPrintCount), sizeof r->iPrintCount),
             QByteArray(reinterpret_cast<const char*>(opening.iPrintCount), sizeof opening.iPrintCount));
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(r->iMattePrintCount), sizeof r->iMattePrintCount),
             QByteArray(reinterpret_cast<const char*>(opening.iMattePrintCount), sizeof opening.iMattePrintCount));
    for (int id = 0; id < MINILAB_EFFECT_SLOTS; ++id) {
        const QString what = QString("block %1").arg(id);
        QVERIFY2(bool(r->pIPParam[id]) == bool(opening.pIPParam[id]), qPrintable(what));
        if (r->pIPParam[id]) {
            // The blocks must not be shared with the copy, and their bytes have to be the same
            // over the full size of each kind.
            QVERIFY2(r->pIPParam[id] != opening.pIPParam[id], qPrintable(what));
            const int n = ImageEffectBlockSize(id);
            QVERIFY2(std::memcmp(r->pIPParam[id], opening.pIPParam[id], size_t(n)) == 0, qPrintable(what));
        }
    }
    QCOMPARE(int(r->bRedEyeCount), 1);
    QCOMPARE(std::memcmp(r->pRedEyePara, opening.pRedEyePara, sizeof(KV_RedEyePara)), 0);
    QCOMPARE(r->iBrightness, opening.iBrightness);
    QCOMPARE(r->iD, opening.iD);
    ClearImageRecord(&opening);
}

// A range move lays the overlay of the template that covers the picture
// over the range, where the range now is.
void TestEditDialog::rangeMoveLaysTemplateOverlay()
{
    Station s;
    MINILAB_WORK_INFO* pWork = s.AddWork({QSize(600, 400)}, 0x02);
    const QString strTemplate = s.dir.path() + "/frames/border.kvs";
    QVERIFY(QDir().mkpath(s.dir.path() + "/frames/small"));
    // The overlay: a blue border 12 pixels wide, clear inside.
    QImage overlay(700, 500, QImage::Format_ARGB32);
    overlay.fill(Qt::transparent);
    {
        QPainter painter(&overlay);
        // The pen runs along the edge of the image, so half of its width falls outside and only
        // the other half is seen.
        painter.setPen(QPen(QColor(0, 0, 255), 48));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(overlay.rect());
    }
    QVERIFY(overlay.save(SmallPrintPath(strTemplate, "b5x7")));
    // The 0 is the last picture the template covers, so it covers the only one there is.
    pWork->lstFunTemplates.append({0, strTemplate});
    MINILAB_IMAGE_INFO* p = s.MakeRecord(0);
    p->rc5x7 = QRectF(100, 100, 280, 200);
    p->szDownScale = QSize(480, 480);
    CImageProcessDialog5* d = s.OpenLoaded();
    auto isBlue = [](QColor c) { return c.blue() > 200 && c.red() < 60 && c.green() < 60; };
    for (int i = 0; i < 10; ++i)
        W<QPushButton>(d, "moveLeftButton")->click();
    // Ten clicks of 2 units: from 100 to 80.
    QCOMPARE(s.Record(0)->rc5x7, QRectF(80, 100, 280, 200));
    const QImage shown = SceneImage(d);
    // The range now runs from 80 to 360. 82 and 357 lie inside its border and 370 outside it, so
    // an overlay left at the old place would put blue at 370.
    QVERIFY2(isBlue(shown.pixelColor(82, 200)), qPrintable(shown.pixelColor(82, 200).name()));
    QVERIFY2(isBlue(shown.pixelColor(357, 200)), qPrintable(shown.pixelColor(357, 200).name()));
    QVERIFY2(!isBlue(shown.pixelColor(370, 200)), qPrintable(shown.pixelColor(370, 200).name()));
    QVERIFY(!isBlue(shown.pixelColor(220, 200)));
}

// ---- Kiosk orders: restore data, the default from the order, saving ----

// Bit 0x11 on a kiosk picture makes the restore scene once and writes the
// scene file with the picture's settings and the order's keys; 0x10 alone
// writes the copies and makes no scene.
void TestEditDialog::kioskRestoreDataWritesBoth()
{
    Station s;
    tessel::test::KioskJob job;
    job.iPaperId = 2;
    job.pictures << tessel::test::KioskPicture{"r1.jpg", 2, "r1.kvs"};
    MINILAB_WORK_INFO* pWork = s.AddKioskWork({job}, 300, true);
    QVERIFY(pWork);
    QVariant v;
    QVERIFY(pWork->pItemList->GetItemUserData(0, ITEM_UDATA_ORDER_FILE, &v));
    const QString strScene = v.toString();
    QString section, copyKey;
    GetOrderItemKeys(pWork, 0, &section, &copyKey);
    auto stored = [&](const QString& key) {
        QString value;
        CKVTool5().ReadProfile(section, key, value, QString(), pWork->strOrderXml);
        return value;
    };
    MINILAB_IMAGE_INFO* p = s.Record(0);
    CImageProcessDialog5* d = s.Open();
    p->iPrintCount[1] = 5;
    // Asked for before any picture is loaded: writing the copies needs only the record and the
    // order's keys.
    d->SaveRestoreData(0x10);
    d->FlushPendingWrites();
    QCOMPARE(stored(copyKey), QString("5"));
    QVERIFY(!d->HasRestoreScene());
    Invoke(d, "slotInitItem");
    // The load's own writes go out first, so the scene file read next is the state before the
    // change.
    d->FlushPendingWrites();
    p = s.Record(0);
    const QByteArray sceneBefore = FileBytes(strScene);
    SetLevel(p, IP_SATURATION, -35);
    p->iPrintCount[1] = 4;
    d->SaveRestoreData(0x11);
    d->FlushPendingWrites();
    QVERIFY(d->HasRestoreScene());
    QCOMPARE(stored(copyKey), QString("4"));
    QVERIFY(!stored("SaveKVS1").isEmpty());
    const QByteArray sceneAfter = FileBytes(strScene);
    QVERIFY(!sceneAfter.isEmpty());
    // The file was really written anew; that the content is right is shown by reading it back
    // below.
    QVERIFY(sceneAfter != sceneBefore);
    // The scene file carries the saturation block back into a record.
    MINILAB_IMAGE_INFO back;
    InitImageProcessParam(&back);
    CKvMonScene5* pScene = Create<CKvMonScene5>(BuiltProgramFolder(), "CKvMonScene5");
    double w = 0, h = 0;
    // Reads the file the way a restart would, into a fresh record and with a scene of its own.
    LoadKvsIntoItemRecord(strScene, true, &back, pScene, &w, &h);
    CKVTool5().ReleaseRZ7Class(&pScene);
    QVERIFY(back.pIPParam[IP_SATURATION]);
    QCOMPARE(int(static_cast<KVBIP_PARAM*>(back.pIPParam[IP_SATURATION])->nVal), -35);
    ClearImageRecord(&back);
    // A second write reuses the restore scene.
    d->SaveRestoreData(0x11);
    d->FlushPendingWrites();
    QVERIFY(d->HasRestoreScene());
}

// "Default" on a kiosk picture asks the main window to read the order's
// untouched scene file into the record; the copies stay.
void TestEditDialog::kioskDefaultThroughMainWindow()
{
    Station pictures;
    tessel::test::KioskJob job;
    job.iPaperId = 2;
    job.pictures << tessel::test::KioskPicture{"f1.jpg", 3, "f1.kvs"};
    MINILAB_WORK_INFO* pWork = pictures.AddKioskWork({job}, 300, true);
    QVERIFY(pWork);
    pictures.works.clear();
    EditStation window;
    window.AddWork(pWork);
    // Opened through the main window, which answers the dialog's request for the order's values. A
    // dialog of the station alone would have nobody to answer.
    window.nextWorkImageDialog(0);
    CImageProcessDialog5* d = window.Dialog();
    QVERIFY(d);
    Invoke(d, "slotInitItem");
    MINILAB_IMAGE_INFO* p = nullptr;
    {
        void* pData = nullptr;
        pWork->pItemList->GetItemData(0, &pData);
        p = static_cast<MINILAB_IMAGE_INFO*>(pData);
    }
    QVERIFY(p);
    // Both are changed by hand. The saturation has to go and the copies have to stay.
    SetLevel(p, IP_SATURATION, 70);
    p->iPrintCount[1] = 6;
    QSignalSpy fill(d, SIGNAL(fillStruct(int)));
    W<QPushButton>(d, "defaultSettingButton")->click();
    QCOMPARE(fill.count(), 1);
    // The signal carries the index of the picture, counted from 0.
    QCOMPARE(fill.at(0).at(0).toInt(), 0);
    // The main window read the untouched scene file (which holds no
    // saturation) into the record.
    {
        void* pData = nullptr;
        pWork->pItemList->GetItemData(0, &pData);
        p = static_cast<MINILAB_IMAGE_INFO*>(pData);
    }
    QVERIFY(!p->pIPParam[IP_SATURATION]);
    QCOMPARE(p->iPrintCount[1], 6);
    QVERIFY(p->rc5x7.width() > 0);
    QCOMPARE(W<QLineEdit>(d, "saturationEdit")->text(), QString("0"));
}

// Saving a kiosk picture: the whole-picture crop writes the order scene's
// own rendering; without the order's scene file it cannot be read; another
// crop writes the placement at the print size.
void TestEditDialog::kioskSavePaths_data()
{
    QTest::addColumn<bool>("sceneFile");
    QTest::addColumn<bool>("wholeCrop");
    QTest::addColumn<QString>("message");
    QTest::newRow("whole crop: the order's scene") << true << true << "";
    QTest::newRow("whole crop, the scene file gone") << false << true << "The picture cannot be read.";
    QTest::newRow("a crop: the placement at 5x7") << true << false << "";
}

void TestEditDialog::kioskSavePaths()
{
    QFETCH(bool, sceneFile);
    QFETCH(bool, wholeCrop);
    QFETCH(QString, message);
    tessel::test::TemporaryPlaces places;
    tessel::test::MessageRecorderScope messages;
    Station s;
    tessel::test::KioskJob job;
    job.iPaperId = 2;
    job.pictures << tessel::test::KioskPicture{"s1.jpg", 1, "s1.kvs"};
    // 600 wide and with scene files, so the order's own rendering is there to be saved.
    MINILAB_WORK_INFO* pWork = s.AddKioskWork({job}, 600, true);
    QVERIFY(pWork);
    QVariant v;
    pWork->pItemList->GetItemUserData(0, ITEM_UDATA_ORDER_FILE, &v);
    const QString strScene = v.toString();
    CImageProcessDialog5* d = s.OpenLoaded();
    MINILAB_IMAGE_INFO* p = s.Record(0);
    QVERIFY(p);
    if (wholeCrop)
        p->rc5x7 = QRectF(0, 0, 1, 1);
    if (!sceneFile)
        QVERIFY(QFile::remove(strScene));
    // Whatever the load reported is dropped, so only messages of the save are counted.
    messages.clear();
    const QString strOut = s.dir.path() + "/out";
    QVERIFY(QDir().mkpath(strOut));
    {
        tessel::ScopedPromptScript answer(AnswerSave(strOut, "kiosk", -1));
        QVERIFY(QMetaObject::invokeMethod(d, "slotSaveImage"));
        QCOMPARE(answer.prompts(), 1);
    }
    QCOMPARE(messages.count(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty()) {
        QCOMPARE(messages.messages().first().strText, message);
        // A refused save leaves no file behind.
        QVERIFY(!QFile::exists(strOut + "/kiosk.jpg"));
        return;
    }
    const QImage saved(strOut + "/kiosk.jpg");
    QVERIFY(!saved.isNull());
    if (wholeCrop) {
        // The order's scene is drawn here a second time, apart from the dialog. The size comes
        // from the scene file alone, not from a print size.
        CKvMonScene5* pScene = Create<CKvMonScene5>(BuiltProgramFolder(), "CKvMonScene5");
        pScene->InitialMont(300.0f, 0, 100.0, 100.0, 0, 0);
        pScene->SetFileRelativeFolder(strScene.left(strScene.lastIndexOf('/')));
        pScene->LoadFile(strScene, 0);
        const QImage own = pScene->GetMonImage();
        CKVTool5().ReleaseRZ7Class(&pScene);
        QCOMPARE(saved.size(), own.size());
    } else {
        // 5x7 at the station's resolution, the long side as the crop's.
        const QSize page = SizeSlotPixelSize(1);
        // Long and short side are compared apart, since the page is turned the way the crop lies.
        QCOMPARE(qMax(saved.width(), saved.height()), page.width());
        QCOMPARE(qMin(saved.width(), saved.height()), page.height());
    }
}

// ---- Keys not covered by the binding table ----

// A locked kiosk picture (no scene file of its order) obeys only finishing,
// cancelling, the default, the copies and the red-eye commands.
void TestEditDialog::lockedKioskKeys()
{
    Station s;
    tessel::test::KioskJob job;
    job.iPaperId = 2;
    job.pictures << tessel::test::KioskPicture{"l1.jpg", 2, {}};
    MINILAB_WORK_INFO* pWork = s.AddKioskWork({job});
    QVERIFY(pWork);
    CImageProcessDialog5* d = s.OpenLoaded();
    d->show();
    MINILAB_IMAGE_INFO* p = s.Record(0);
    QVERIFY(p);
    const QRectF rc = p->rc5x7;
    auto* pTab = W<QTabWidget>(d, "FunctionTab");
    // Sent to the tab, so the keys come in through the filter as in use, although the tab itself
    // is locked.
    auto key = [&](Qt::Key k, Qt::KeyboardModifiers m) { QTest::keyClick(pTab, k, m); };
    // Ignored: moves, zooms, pages, colour channels, auto colour, the edits.
    key(Qt::Key_Up, Qt::NoModifier);
    key(Qt::Key_Left, Qt::ControlModifier);
    key(Qt::Key_I, Qt::ControlModifier);
    key(Qt::Key_F1, Qt::ControlModifier);
    key(Qt::Key_R, Qt::ControlModifier);
    key(Qt::Key_F6, Qt::NoModifier);
    key(Qt::Key_F10, Qt::NoModifier);
    key(Qt::Key_A, Qt::AltModifier);
    key(Qt::Key_Q, Qt::AltModifier);
    // Compared with the range from after the load; the arrow keys would have moved it by 2 units
    // each.
    QCOMPARE(s.Record(0)->rc5x7, rc);
    QCOMPARE(pTab->currentIndex(), 0);
    QVERIFY(!W<QRadioButton>(d, "mRadio")->isChecked());
    QCOMPARE(W<QRadioButton>(d, "yRadio")->text(), QString("0"));
    QVERIFY(!s.Record(0)->pIPParam[IP_LIGHT_ENHANCE]);
    QVERIFY(d->focusWidget() != W(d, "sharpnessEdit") || !W<QLineEdit>(d, "sharpnessEdit")->hasSelectedText());
    // Obeyed: the copies.
    key(Qt::Key_Plus, Qt::KeypadModifier);
    // Paper id 2 is slot 1, and the order began with 2 copies.
    QCOMPARE(s.Record(0)->iPrintCount[1], 3);
    key(Qt::Key_Minus, Qt::KeypadModifier);
    key(Qt::Key_Minus, Qt::KeypadModifier);
    QCOMPARE(s.Record(0)->iPrintCount[1], 1);
    // The lock keeps the pages and red-eye mode off: the red-eye commands
    // find nothing to act on.
    QVERIFY(!pTab->isEnabled());
    key(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(int(s.Record(0)->bRedEyeCount), 0);
    // Finish.
    QSignalSpy back(d, SIGNAL(ToPrevious()));
    // Finishing is obeyed in spite of the lock, or the operator could not get out by keyboard.
    key(Qt::Key_F, Qt::AltModifier);
    QCOMPARE(back.count(), 1);
}

// The red-eye commands (29 to 31) act in red-eye mode only; the two zoom
// keys (27, 28) follow the page: the range, the picture, the circle.
void TestEditDialog::redEyeAndZoomKeys()
{
    Station s;
    s.AddWork({QSize(600, 400)}, 0x02, 1);
    MINILAB_IMAGE_INFO* p = s.MakeRecord(0);
    p->rc5x7 = QRectF(100, 100, 200, 150);
    p->szDownScale = QSize(480, 480);
    CImageProcessDialog5* d = s.OpenLoaded();
    d->show();
    auto* pTab = W<QTabWidget>(d, "FunctionTab");
    auto key = [&](Qt::Key k) { QTest::keyClick(pTab, k, Qt::ControlModifier); };
    // Page 0: Ctrl+I reduces the range, Ctrl+O enlarges it; no red eyes.
    key(Qt::Key_V);
    QCOMPARE(int(s.Record(0)->bRedEyeCount), 0);
    key(Qt::Key_I);
    // One percent smaller: 200 to 198.
    QCOMPARE(s.Record(0)->rc5x7.width(), 198.0);
    key(Qt::Key_O);
    // One percent of 198 is added, not of 200, so a step down and a step up end at 199.98 and not
    // where they began.
    QCOMPARE(s.Record(0)->rc5x7.width(), 199.98);
    // Page 1: the picture zoomed in and out.
    pTab->setCurrentIndex(1);
    QCOMPARE(s.Record(0)->stImageRegion[1].dWidth, 480.0);
    key(Qt::Key_O);
    // On this page the same key makes the picture smaller, by 2 units of width. The other one
    // brings it back to exactly 480.
    QCOMPARE(s.Record(0)->stImageRegion[1].dWidth, 478.0);
    key(Qt::Key_I);
    QCOMPARE(s.Record(0)->stImageRegion[1].dWidth, 480.0);
    // Page 2: the circle's radius, then apply, undo, default.
    pTab->setCurrentIndex(2);
    double x = 0, y = 0, r = 0;
    ViewOf(d)->GetRedEyeCircle(&x, &y, &r);
    key(Qt::Key_I);
    double r1 = 0;
    ViewOf(d)->GetRedEyeCircle(&x, &y, &r1);
    // And on the red-eye page the first key makes the circle larger by one.
    QCOMPARE(r1, r + 1);
    key(Qt::Key_O);
    ViewOf(d)->GetRedEyeCircle(&x, &y, &r1);
    QCOMPARE(r1, r);
    key(Qt::Key_V);
    key(Qt::Key_V);
    QCOMPARE(int(s.Record(0)->bRedEyeCount), 2);
    key(Qt::Key_Z);
    // Undo takes back one correction; the default after it clears the list.
    QCOMPARE(int(s.Record(0)->bRedEyeCount), 1);
    key(Qt::Key_D);
    QCOMPARE(int(s.Record(0)->bRedEyeCount), 0);
    QVERIFY(!W(d, "undoButton")->isEnabled());
}

// A kiosk picture's texts: each text layer of the preview shows its own
// text with a document of its own, through rebuilds and the dialog's end.
void TestEditDialog::kioskTextsEachTheirOwn()
{
    Station s;
    tessel::test::KioskJob job;
    job.iPaperId = 3;
    job.pictures << tessel::test::KioskPicture{"x1.jpg", 1, "x1.kvs"};
    MINILAB_WORK_INFO* pWork = s.AddKioskWork({job}, 300, true);
    QVERIFY(pWork);
    MINILAB_IMAGE_INFO* p = s.Record(0);
    // The texts are written into the record before the dialog opens, so the first build already
    // has two text layers.
    AllocImageTextLayers(p, 2);
    const char* const texts[2] = {"Summer", "Anna"};
    for (int i = 0; i < 2; ++i) {
        p->pdTextCenterX[i] = 100 + 80 * i;
        p->pdTextCenterY[i] = 60;
        p->pdTextWidth[i] = 120;
        p->pdTextHeight[i] = 40;
        // The flags tell which values of the document are set. Reading back below asks for the
        // text alone with 0x100.
        p->pTextDoc[i].lFlags = 0x100 | 0x2;
        p->pTextDoc[i].strText = QString::fromLatin1(texts[i]);
        p->pTextDoc[i].iPointSize = 20;
    }
    CImageProcessDialog5* d = s.OpenLoaded();
    // The second round looks at the layers of a rebuilt scene, in which the documents have been
    // made anew.
    for (int round = 0; round < 2; ++round) {
        auto* pScene = static_cast<CKvMonScene5*>(ViewOf(d)->scene());
        tagKV_LAYER_INFO* pList = nullptr;
        QStringList shown;
        QSet<void*> docs;
        if (pScene->GetLayersInfo(2, &pList) == 1) {
            for (tagKV_LAYER_INFO* q = pList; q; q = q->pNextKV_LAYER_INFO) {
                KV_TextDoc property;
                property.lFlags = 0x100;
                static_cast<CKVTextDoc5*>(q->pDoc)->getProperty(&property);
                shown << property.strText;
                docs << q->pDoc;
            }
        }
        // The list belongs to the caller and has to be given back to the scene; the documents in
        // it stay with their layers.
        if (pList)
            pScene->ReleaseLayersInfo(pList);
        // The order in which the layers are listed is left open, so the names are sorted before
        // the comparison.
        shown.sort();
        QCOMPARE(shown, (QStringList{"Anna", "Summer"}));
        // Two different addresses: a document shared by both layers would show the same text
        // twice.
        QCOMPARE(docs.size(), 2);
        // A rebuild releases the layers with their documents.
        SetLevel(s.Record(0), IP_CONTRAST, 20 + round);
        d->UpdatePreview();
    }
    // Ended here on purpose, while the layers still hold their documents, so a double release
    // would fall into this test.
    s.dialog.reset();
}
