// Bringing a picture into the edit dialog: the first load, the picture at
// the checked print size with its frame and border lines, the controls from
// the picture's record, moving between pictures, the held and default
// settings, the preview update and the copy totals.

#include "CImageProcessDialog5.h"

#include "CKVBIP5.h"
#include "CKVMultiEffect5.h"
#include "CKVRedEye5.h"
#include "CKVTBMap5.h"
#include "CKVTextDoc5.h"
#include "CKvListItem5.h"
#include "CKvMonScene5.h"
#include "CKvMonView5.h"
#include "CropGeometry.h"
#include "FrameOnPicture.h"
#include "ImageRecordParts.h"
#include "ItemCropRect.h"
#include "ItemPreview.h"
#include "KVTool5.h"
#include "KvsItemScene.h"
#include "MinilabDialogs.h"
#include "MinilabWork.h"
#include "OrderItemWriteBack.h"
#include "PageComposition.h"
#include "PaperCodes.h"
#include "SavePicLog.h"
#include "TemplateLines.h"
#include "TemplatePaths.h"
#include "TranslateLookups.h"
#include "WorkPrintCounts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QVariant>

#include <cmath>
#include <cstring>
#include <optional>

namespace {

// Side, in preview pixels, of the square box in which ranges and placements are worked on. The
// methods here set szDownScale to kBox by kBox once a record's geometry lies in it, so that field
// tells which box the numbers belong to.
constexpr int kBox = 480;

// The frame colour of a print size (1 to 7); invalid for no size.
QColor SizeColour(int id)
{
    // Sizes 4 to 7 share one colour. With no size checked the id falls through to an invalid
    // QColor, which callers hand to the view together with an empty or unused range.
    switch (id) {
    case 1: return QColor(45, 177, 249, 255);
    case 2: return QColor(0, 255, 0, 255);
    case 3: return QColor(10, 248, 236, 255);
    case 4: case 5: case 6: case 7: return QColor(248, 10, 194, 255);
    default: return QColor();
    }
}

QString SizeKey(int id)
{
    static const char* const keys[MINILAB_SIZE_SLOTS] = {"b4x6", "b5x7", "b6x8", "b6x9", "b8x10", "b8x12", "b6xN"};
    return (id >= 1 && id <= MINILAB_SIZE_SLOTS) ? QString::fromLatin1(keys[id - 1]) : QString();
}

int SharpnessOf(const MINILAB_IMAGE_INFO* p)
{
    // No record and no sharpen block both read as 0, so a picture that was never sharpened shows
    // the same value as one set to 0.
    const void* b = p ? p->pIPParam[IP_SHARPEN] : nullptr;
    return b ? static_cast<const KVSHARPEN_PARAM*>(b)->nVal : 0;
}

int LevelOf(const MINILAB_IMAGE_INFO* p, int id)
{
    const void* b = p ? p->pIPParam[id] : nullptr;
    if (!b)
        return 0;
    // The saturation block is a KVBIP_PARAM, while the contrast and channel blocks are read as
    // KVTBMAP_PARAM. The cast has to match the block's type, so an id with another layout needs
    // its own branch here.
    if (id == IP_SATURATION)
        return static_cast<const KVBIP_PARAM*>(b)->nVal;
    return static_cast<const KVTBMAP_PARAM*>(b)->nVal;
}

float GammaOf(const MINILAB_IMAGE_INFO* p)
{
    const void* b = p ? p->pIPParam[IP_GAMMA] : nullptr;
    // Without a block the gamma is the neutral 1.0. The value is copied out of the untyped block
    // byte by byte, so the read asks nothing of its type or alignment.
    float g = 1.0f;
    if (b)
        std::memcpy(&g, b, sizeof g);
    return g;
}

int GammaPosition(double d)
{
    // The slider has two straight parts that meet at 900: up to 1.0 one position is 0.001, above
    // it 0.01. A gamma of 0.5 gives 400, and 2.5 gives 150 + 900 = 1050. The cast cuts the
    // fraction off, so a value a hair below a step lands one position lower; callers therefore
    // round to two decimals first.
    return d <= 1.0 ? int((d - 0.1) * 1000) : int((d - 1.0) * 100 + 900);
}

// The print's pixel size of a size (1 to 7), long side first; 6xN from the
// picture and the work's paper code.
QSize SizePage(int id, int iImageWidth, int iImageHeight, int iPaperCode)
{
    // Ids count from 1 and the size slots from 0, hence the minus one.
    if (id >= 1 && id <= 6)
        return SizeSlotPixelSize(id - 1);
    // The 6xN length depends on the picture and the paper. An upright result is turned so that the
    // long side comes first, as for the fixed sizes: 1200 x 1800 is returned as 1800 x 1200.
    if (id == 7) {
        const QSize s = PrintPixelSize(iImageWidth, iImageHeight, iPaperCode);
        return s.width() >= s.height() ? s : s.transposed();
    }
    // An empty QSize has -1 for width and height, which is what the callers pass on when no size
    // is checked.
    return QSize();
}

void ClearSelection(CKvListItem5* pList)
{
    const int n = pList->GetItemCnt();
    for (int i = 0; i < n; ++i)
        pList->SetItemAttribute(i, ITEM_ATTRI_SELECT, false);
}

// Appends the object's raw memory, so it suits plain numbers and pointers. A struct with padding
// could differ in its unused bytes and make equal inputs compare as different, and a container
// would add its handle instead of its contents.
template <class T>
void AppendBytes(QByteArray& ba, const T& v)
{
    ba.append(reinterpret_cast<const char*>(&v), int(sizeof v));
}

} // namespace

// ---- First load ----

CImageProcessDialog5::SceneBuild::~SceneBuild()
{
    // Builds nest: LoadCurrentImage holds one while ShowPrintSizePreview opens another, and just
    // the end of the outermost brings the count to 0. An initialisation put off by slotInitItem is
    // queued, not called, so it starts from the event loop after the function that owned this
    // object has returned.
    if (--m_p->m_iSceneBuilds == 0 && m_p->m_boInitDeferred) {
        m_p->m_boInitDeferred = false;
        QMetaObject::invokeMethod(m_p, &CImageProcessDialog5::slotInitItem, Qt::QueuedConnection);
    }
}

// ---- Builds that never overlap ----

namespace {

// The effect plug-ins a preview may need, and the blocks each one applies
// (the bitmap document's own grouping).
const char* const kEffectPlugin[4] = {"CKVBIP5", "CKVTBMap5", "CKVMultiEffect5", "CKVRedEye5"};

// Gives the index into kEffectPlugin for an effect slot, or -1 for a slot that none of them
// applies. The range tests rely on the order of the IP_ values, so a value inserted between them
// changes its group. Index 3 is not returned here, because red-eye marks are counted in
// bRedEyeCount instead of filling a slot; PluginCall tests them on their own.
int EffectPluginOfBlock(int id)
{
    if (id == IP_SHARPEN || id == IP_SATURATION || id == IP_LIGHT_ENHANCE)
        return 0;
    if (id == IP_GAMMA || (id >= IP_AUTO_COLOR && id <= IP_CHANNEL_LEVEL_3))
        return 1;
    if (id >= IP_OLD_EFFECT && id <= IP_SKIN_EFFECT)
        return 2;
    return -1;
}

// Finds out whether a plug-in can be made by creating one object and releasing it at once. T has
// to be the class which the library at that path creates, since the pointer is cast without a
// check.
template <class T>
bool TryPlugin(const QString& strPath)
{
    CKVTool5 tool;
    T* p = static_cast<T*>(tool.CreateRZ7Class(strPath));
    const bool boFound = p != nullptr;
    tool.ReleaseRZ7Class(&p);
    return boFound;
}

} // namespace

bool CImageProcessDialog5::EffectPluginPresent(int k)
{
    // An index outside the table counts as present, so a block that belongs to no plug-in is not
    // held back on its account.
    if (k < 0 || k >= 4)
        return true;
    // The entry has three states: 0 not tried yet, 1 present, -1 absent. After the first try the
    // stored answer is used, so a library that cannot be loaded is asked for once per dialog
    // object and not at each build. During the try itself a nested call reads 1 and goes on
    // without a second attempt.
    if (m_cEffectPlugin[k] == 0) {
        // Noted first: the framework's message box about a missing library
        // runs an event loop.
        m_cEffectPlugin[k] = 1;
        const QString strPath = m_strAppPath + QLatin1Char('/') + QLatin1String(kEffectPlugin[k]);
        bool boFound = false;
        switch (k) {
        case 0: boFound = TryPlugin<CKVBIP5>(strPath); break;
        case 1: boFound = TryPlugin<CKVTBMap5>(strPath); break;
        case 2: boFound = TryPlugin<CKVMultiEffect5>(strPath); break;
        default: boFound = TryPlugin<CKVRedEye5>(strPath); break;
        }
        m_cEffectPlugin[k] = boFound ? 1 : -1;
    }
    return m_cEffectPlugin[k] > 0;
}

// Marks a stretch of code that may run plug-ins. While one of these objects exists, BuildRunning
// turns new builds away. Given a record, it also takes out the effects whose plug-in is absent, so
// the build goes through without them; the destructor puts them back. A null record gives the
// counting alone, for calls that apply no picture effects.
CImageProcessDialog5::PluginCall::PluginCall(CImageProcessDialog5* p, MINILAB_IMAGE_INFO* pRecord)
    : m_p(p), m_pRecord(pRecord)
{
    ++m_p->m_iPluginCalls;
    if (!m_pRecord)
        return;
    // The plug-ins are looked for first: a missing one's message box may
    // let a held control add a block meanwhile, which the pass below then
    // leaves out too.
    for (bool boTried = true; boTried;) {
        // Each pass looks for plug-ins not tried yet, and the loop ends with a pass that finds
        // none. Each try moves one of the four entries away from 0, so there are at most four
        // passes that try something and one that does not.
        boTried = false;
        for (int id = 0; id < MINILAB_EFFECT_SLOTS; ++id) {
            const int k = EffectPluginOfBlock(id);
            if (m_pRecord->pIPParam[id] && k >= 0 && m_p->m_cEffectPlugin[k] == 0) {
                m_p->EffectPluginPresent(k);
                boTried = true;
            }
        }
        if (m_pRecord->bRedEyeCount && m_p->m_cEffectPlugin[3] == 0) {
            m_p->EffectPluginPresent(3);
            boTried = true;
        }
    }
    for (int id = 0; id < MINILAB_EFFECT_SLOTS; ++id) {
        const int k = EffectPluginOfBlock(id);
        if (m_pRecord->pIPParam[id] && k >= 0 && !m_p->EffectPluginPresent(k)) {
            // The block is moved and not copied: until the destructor runs, this object holds the
            // only pointer kept here. The record must therefore outlive the call, and code that
            // reads the effects, such as PreviewInputs, has to wait until the call has ended.
            m_pHeld[id] = m_pRecord->pIPParam[id];
            m_pRecord->pIPParam[id] = nullptr;
        }
    }
    if (m_pRecord->bRedEyeCount && !m_p->EffectPluginPresent(3)) {
        // A count of 0 is enough to leave the red-eye marks out. The marks themselves stay in the
        // record, so just the number has to be remembered.
        m_boHeldRedEye = true;
        m_bRedEyeCount = m_pRecord->bRedEyeCount;
        m_pRecord->bRedEyeCount = 0;
    }
}

CImageProcessDialog5::PluginCall::~PluginCall()
{
    // The record is made whole before the counter drops, so a build let in afterwards finds all
    // its blocks. Slots that held nothing back are left as they are, which keeps a block added to
    // them in the meantime.
    if (m_pRecord) {
        for (int id = 0; id < MINILAB_EFFECT_SLOTS; ++id)
            if (m_pHeld[id])
                m_pRecord->pIPParam[id] = m_pHeld[id];
        if (m_boHeldRedEye)
            m_pRecord->bRedEyeCount = m_bRedEyeCount;
    }
    // Requests turned away during the call are carried out once the last nested call is over. The
    // call is queued because this destructor often runs in the middle of a function still working
    // on the scene. With the dialog as context object, Qt drops the queued call if the dialog is
    // destroyed first.
    if (--m_p->m_iPluginCalls == 0 && (m_p->m_boBuildWanted || m_p->m_boLoadWanted))
        QMetaObject::invokeMethod(m_p, [p = m_p] { p->RunMergedBuild(); }, Qt::QueuedConnection);
}

// Called at the top of each method that rebuilds the scene. True means that a plug-in call is
// under way and the caller has to return at once; its wish is kept as a flag. Ten requests during
// one message box thus end in one build, run by RunMergedBuild.
bool CImageProcessDialog5::BuildRunning(bool boLoad)
{
    if (m_iPluginCalls == 0)
        return false;
    (boLoad ? m_boLoadWanted : m_boBuildWanted) = true;
    return true;
}

void CImageProcessDialog5::RunMergedBuild()
{
    if (m_iPluginCalls > 0)
        return; // the build running now runs it when it ends
    // Both flags are read and cleared before any work starts, because the build below can itself
    // enter an event loop and collect new requests; clearing them afterwards would lose those. A
    // wanted load takes the place of a wanted build, since loading also shows the preview.
    const bool boLoad = m_boLoadWanted;
    const bool boBuild = m_boBuildWanted;
    m_boLoadWanted = false;
    m_boBuildWanted = false;
    if (boLoad) {
        LoadCurrentImage();
    } else if (boBuild) {
        // UpdatePreview skips a build whose inputs equal those of the last one, so the stale mark
        // comes first.
        MarkPreviewStale();
        UpdatePreview();
    }
}

// Runs the first load. If it arrives while a scene build is on the stack, it notes itself in
// m_boInitDeferred and leaves; the end of the outermost SceneBuild queues it again. Starting it at
// once would load a picture into a scene that is half built.
void CImageProcessDialog5::slotInitItem()
{
    m_tmInit.stop();
    if (m_iSceneBuilds > 0) {
        m_boInitDeferred = true;
        return;
    }
    // Without the view nothing can be shown or edited.
    if (!m_pMonView)
        return;
    setContorlEnable(true);
    InitImageView();
}

// Creates the two scenes the first time and reuses them afterwards. m_pMonScene is the one
// attached to the view; m_pWorkScene is not attached and serves for working out default print
// ranges. Without the first scene or the list the controls are switched off, while an absent work
// scene does not stop the load.
void CImageProcessDialog5::InitImageView()
{
    CKVTool5 tool;
    // 1
    if (!m_pMonScene) {
        m_pMonScene = static_cast<CKvMonScene5*>(tool.CreateRZ7Class(m_strAppPath + QStringLiteral("/CKvMonScene5")));
        if (m_pMonScene) {
            m_pMonScene->SetWorkingFolder(m_strAppPath);
            if (m_pMonView)
                m_pMonView->SetMonScene(m_pMonScene, 1, 1, 0);
        }
    }
    // 2
    if (!m_pWorkScene)
        m_pWorkScene = static_cast<CKvMonScene5*>(tool.CreateRZ7Class(m_strAppPath + QStringLiteral("/CKvMonScene5")));
    if (!m_pMonScene || !m_pListItem) {
        setContorlEnable(false);
        return;
    }
    // 3
    ClearSelection(m_pListItem);
    // 4
    itemIndexLabel->setText(QStringLiteral("%1/%2").arg(m_iItemIndex + 1).arg(m_iItemCount));
    // 5
    if (m_iItemCount > 0)
        LoadCurrentImage();
}

void CImageProcessDialog5::LoadCurrentImage()
{
    MINILAB_WORK_INFO* pWork = CurrentWork();
    if (!pWork || !m_pListItem || !m_pMonScene || m_iItemIndex < 0 || m_iItemIndex >= m_iItemCount)
        return;
    // Asked before the SceneBuild below is made and before anything is read, so a request that is
    // put off leaves the dialog's state as it was.
    if (BuildRunning(true))
        return;
    const SceneBuild build(this);
    // Writes still pending are carried out before the record is read and the preview rebuilt.
    FlushPendingWrites();
    // 1
    MINILAB_IMAGE_INFO local;
    InitImageProcessParam(&local);
    // The pointer starts at the local record, and GetItemImageInfo can turn it to the record the
    // list keeps. The end of the method clears the local one and not rec, so a record belonging to
    // the list is left alone. The other methods here that use a local record follow the same
    // pattern.
    MINILAB_IMAGE_INFO* rec = &local;
    GetItemImageInfo(&rec, pWork, m_iItemIndex);
    bool boShown = false;
    if (!pWork->strKioskName.isEmpty()) {
        // 2
        if (!m_pTextDoc) {
            CKVTool5 tool;
            m_pTextDoc = static_cast<CKVTextDoc5*>(tool.CreateRZ7Class(m_strAppPath + QStringLiteral("/CKvTextDoc5")));
        }
        if (m_pTextDoc) {
            {
                // The inner block ends the plug-in call right after rendering. Effects held back
                // for an absent plug-in are then in the record again when ShowImageParam reads
                // them for the controls.
                const PluginCall call(this, CurrentRecord(false));
                RenderItemPreview(m_pMonScene, kBox, kBox, pWork, m_iItemIndex, true, m_pTextDoc, -1, QImage());
            }
            ++m_iPreviewBuilds;
            MarkPreviewStale();
            m_pListItem->GetItemImageSize(m_iItemIndex, &m_iImageWidth, &m_iImageHeight, false);
            // In kiosk work the picture's print size is not chosen in the dialog but found from
            // its ranges: the first of slots 0 to 5 whose range has a width or a height. A range
            // in slot 2 alone gives size 3. If none has one, boShown stays false and the controls
            // are not loaded.
            int id = 0;
            for (int k = 0; k < 6 && !id; ++k) {
                const QRectF& rc = CropRect(*rec, k);
                if (rc.width() != 0 || rc.height() != 0)
                    id = k + 1;
            }
            if (id) {
                m_iCurPrintSize = id;
                // The frame's size is checked first, so the frame is stored
                // into this size's range and no other.
                {
                    // The size button is set by the program here, so the group's signals are held
                    // back; otherwise whatever is connected to a click would run in the middle of
                    // the load.
                    const QSignalBlocker block(m_pSizeButtonGroup);
                    m_pSizeRadio[id - 1]->setChecked(true);
                }
                const QRectF rc = CropRect(*rec, id - 1);
                if (m_pMonView)
                    m_pMonView->SetCropPos(rc.left() + 0.5 * rc.width(), rc.top() + 0.5 * rc.height(), rc.width(),
                                           rc.height(), 0.0f, SizeColour(id));
                boShown = true;
            }
        }
    } else {
        // 3
        const QPixmap pix = m_pListItem->GetItemImage(m_iItemIndex, QSize(kBox, kBox));
        if (!pix.isNull()) {
            m_pListItem->GetItemImageSize(m_iItemIndex, &m_iImageWidth, &m_iImageHeight, false);
            ShowPrintSizePreview(rec);
            boShown = true;
        }
    }
    if (boShown) {
        // 4: the file name, shortened to 21 characters.
        QVariant v;
        m_pListItem->GetItemAttribute(m_iItemIndex, ITEM_ATTRI_PATH, &v);
        // With KeepEmptyParts the split returns at least one part even for an empty path, so
        // last() has something to return.
        QString strName = v.toString().split(QLatin1Char('/'), Qt::KeepEmptyParts).last();
        // Longer names keep their first 17 and last 3 characters with "~." between them, so a
        // three-letter suffix stays readable.
        if (strName.size() > 21)
            strName = strName.left(17) + QStringLiteral("~.") + strName.right(3);
        FileNameLabel->setText(strName);
        FileNameLabel->hide();
        ShowImageParam(rec);
        // Runs the current page again, because its edit mode, button states and range belong to
        // the picture just loaded.
        TabWidgetChanged(m_iCurrentTab);
    }
    // 5
    ClearImageRecord(&local);
}

// Fills the controls from pParam and then brings the picture's own record up to date with what the
// scene shows. The two can differ: pParam may be a caller's local record when the list has none.
// The picture must already be in the scene, because the placement is read back from its layer.
void CImageProcessDialog5::ShowImageParam(MINILAB_IMAGE_INFO* pParam)
{
    MINILAB_WORK_INFO* pWork = CurrentWork();
    if (!pParam || !pWork || !m_pListItem)
        return;
    // 1
    previousItemButton->setEnabled(m_iItemIndex != 0);
    // The buttons go off at the ends of the list, the first picture having no predecessor and the
    // last no successor.
    nextItemButton->setEnabled(m_iItemIndex != m_iItemCount - 1);
    // 2
    yRadio->setText(QString::number(-LevelOf(pParam, IP_CHANNEL_LEVEL_3)));
    // The channel levels are stored with the opposite sign to the one shown: a stored 10 appears
    // as -10. Yellow, magenta and cyan read levels 3, 2 and 1, in that order, while the density
    // comes straight from iD.
    mRadio->setText(QString::number(-LevelOf(pParam, IP_CHANNEL_LEVEL_2)));
    cRadio->setText(QString::number(-LevelOf(pParam, IP_CHANNEL_LEVEL_1)));
    dRadio->setText(QString::number(pParam->iD));
    // 3
    brightnessEdit->setText(QString::number(pParam->iBrightness));
    sharpnessEdit->setText(QString::number(SharpnessOf(pParam)));
    saturationEdit->setText(QString::number(LevelOf(pParam, IP_SATURATION)));
    contrastEdit->setText(QString::number(LevelOf(pParam, IP_CONTRAST)));
    // 4
    const float g = GammaOf(pParam);
    const QString strGamma = QString::number(double(g), 'g', 6);
    gammaEdit->setText(strGamma);
    // The position of the two-decimal value: a stored 1.40 is a float just
    // below it, whose own position (939) would write 1.39 back through the
    // slider's signal.
    gammaSlider->setValue(GammaPosition(std::round(double(g) * 100.0) / 100.0));
    // Called outright, since a slider already standing at the new position sends no change signal.
    slotSetGamma(strGamma);
    // 5: the picture's own record.
    MINILAB_IMAGE_INFO local;
    InitImageProcessParam(&local);
    MINILAB_IMAGE_INFO* pOwn = &local;
    if (!GetItemImageInfo(&pOwn, pWork, m_iItemIndex)) {
        // The picture has no record yet. The new one takes just the print counts from the local
        // record and is handed to the list, so it is not deleted here; pOwn then points at it for
        // the steps below.
        auto* pNew = new MINILAB_IMAGE_INFO;
        InitImageProcessParam(pNew);
        CopyPrintCounts(pNew, &local);
        m_pListItem->SetItemData(m_iItemIndex, pNew);
        pOwn = pNew;
    } else {
        const int s = CheckedSize();
        if (s >= 1 && s <= MINILAB_SIZE_SLOTS) {
            QRectF& rc = CropRect(*pOwn, s - 1);
            // A range without area gets the default range of the checked size, so that the stored
            // record matches the frame which the preview shows.
            if (rc.width() <= 0 || rc.height() <= 0) {
                int w = 0, h = 0;
                m_pListItem->GetItemImageSize(m_iItemIndex, &w, &h, false);
                const QSize page = SizePage(s, w, h, pWork->iPaperCode);
                rc = GetItemCropRect(m_pWorkScene, pWork, m_iItemIndex, true, kBox, kBox, page.width(),
                                     page.height(), QImage());
            }
        }
    }
    // 6: the placement of the shown size, from the scene.
    MINILAB_IMAGE_REGION* pPlace = nullptr;
    // Kiosk work goes by the size found from the ranges, other work by the checked button. If
    // neither gives a slot, pPlace stays null and the placement, the copies and the pass mark are
    // all left untouched.
    if (!pWork->strKioskName.isEmpty()) {
        if (m_iCurPrintSize >= 1 && m_iCurPrintSize <= MINILAB_SIZE_SLOTS)
            pPlace = &pOwn->stImageRegion[m_iCurPrintSize - 1];
    } else {
        pPlace = GetCheckedSizePos(pOwn);
    }
    if (pPlace) {
        // Layer 1 holds the picture. Its position is written back into the record because the
        // scene may have placed the picture itself, and later moves, zooms and turns start from
        // the stored values.
        if (m_pMonScene) {
            if (void* pLayer = m_pMonScene->GetLayer(1))
                m_pMonScene->GetLayerPosInfo(pLayer, &pPlace->dCenterX, &pPlace->dCenterY, &pPlace->dWidth,
                                             &pPlace->dHeight, &pPlace->fAngle);
        }
        RotateEdit->setText(QString::number(double(pPlace->fAngle), 'g', 6));
        // 7: the copies of the finish the button selects.
        if (pWork->strKioskName.isEmpty()) {
            // With one button for both finishes, the labels show one of two counts per size.
            // Labels of sizes that the work does not offer are not written.
            const bool boMatte = PaperFinishButton->isChecked();
            for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k)
                if (pWork->boSize[k])
                    m_pSizeCopiesLabel[k]->setText(
                        QString::number(boMatte ? pParam->iMattePrintCount[k] : pParam->iPrintCount[k]));
        } else {
            ShowCurrentSizeOnly();
        }
        // 8: the pass mark; the auto-colour button follows the stored block
        // without running its slot, which would replace the block.
        {
            const QSignalBlocker block(autoColorButton);
            autoColorButton->setChecked(pOwn->pIPParam[IP_LIGHT_ENHANCE] != nullptr);
        }
        slotPassAction(pParam->bPass);
    }
    // 9
    ClearImageRecord(&local);
}

// ---- Navigation, held and default settings ----

void CImageProcessDialog5::slotSetItem()
{
    auto* pButton = qobject_cast<QPushButton*>(sender());
    if (!pButton)
        return;
    const int iOld = m_iItemIndex;
    if (pButton == previousItemButton && m_iItemIndex > 0)
        --m_iItemIndex;
    else if (pButton == nextItemButton && m_iItemIndex < m_iItemCount - 1)
        ++m_iItemIndex;
    // While the pending writes are carried out, the index is set back to the picture being left,
    // so code that reads m_iItemIndex on the way still finds that picture. Only then does the new
    // index count for TakeOpeningCopy and the load. At either end of the list the index does not
    // change and this part is skipped.
    if (m_iItemIndex != iOld) {
        // The writes of the picture left are carried out first.
        const int iNew = m_iItemIndex;
        m_iItemIndex = iOld;
        FlushPendingWrites();
        m_iItemIndex = iNew;
        TakeOpeningCopy();
    }
    itemIndexLabel->setText(QStringLiteral("%1/%2").arg(m_iItemIndex + 1).arg(m_iItemCount));
    LoadCurrentImage();
}

void CImageProcessDialog5::slotApplySetting()
{
    MINILAB_WORK_INFO* pWork = CurrentWork();
    // 1
    if (!pWork || !pWork->pHoldParam)
        return;
    // 2
    double x = 0, y = 0, r = 0;
    // The red-eye circle is remembered because the preview is rebuilt before step 6 puts it back.
    // A true boCircle also implies that the view exists, so it is not tested again there. A
    // negative result from the view means that there is no circle to keep.
    const bool boCircle = m_boRedEyeState && m_pMonView && m_pMonView->GetRedEyeCircle(&x, &y, &r) >= 0;
    // 3
    MINILAB_IMAGE_INFO* pRecord = CurrentRecord(true);
    if (!pRecord)
        return;
    // 4
    CopyEffectSettings(pRecord, pWork->pHoldParam);
    // 5
    UpdatePreview();
    // Comes after UpdatePreview, because it reads the placement from the scene's layer; the other
    // way round it would store the position from before the rebuild.
    ShowImageParam(pRecord);
    UpdatePrintTotals();
    // 6
    if (boCircle) {
        m_pMonView->SetRedEyeCircle(x, y, r);
        UpdateRedEyeRadiusButtons(r);
    }
    // 7
    SaveRestoreData(0x11);
}

void CImageProcessDialog5::slotDefaultSetting()
{
    MINILAB_WORK_INFO* pWork = CurrentWork();
    if (!pWork || !m_pListItem || !m_pMonScene || m_iItemIndex < 0 || m_iItemIndex >= m_iItemCount)
        return;
    // The defaults are put in by the load that follows the build running.
    if (BuildRunning(true))
        return;
    const SceneBuild build(this);
    // 1
    double x = 0, y = 0, r = 0;
    const bool boCircle = m_boRedEyeState && m_pMonView && m_pMonView->GetRedEyeCircle(&x, &y, &r) >= 0;
    MINILAB_IMAGE_INFO local;
    InitImageProcessParam(&local);
    bool boDone = false;
    if (!pWork->strKioskName.isEmpty()) {
        // 2
        if (!m_pTextDoc) {
            CKVTool5 tool;
            m_pTextDoc = static_cast<CKVTextDoc5*>(tool.CreateRZ7Class(m_strAppPath + QStringLiteral("/CKvTextDoc5")));
        }
        MINILAB_IMAGE_INFO* pRecord = m_pTextDoc ? CurrentRecord(false) : nullptr;
        if (pRecord) {
            // The counts of both finishes and the print ranges are copied to the stack before
            // fillStruct is emitted, since its receivers may fill the record anew. These are the
            // order's own choices and survive a return to the default settings.
            int32_t counts[MINILAB_SIZE_SLOTS], matte[MINILAB_SIZE_SLOTS];
            QRectF crops[MINILAB_SIZE_SLOTS];
            std::memcpy(counts, pRecord->iPrintCount, sizeof counts);
            std::memcpy(matte, pRecord->iMattePrintCount, sizeof matte);
            for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k)
                crops[k] = CropRect(*pRecord, k);
            emit fillStruct(m_iItemIndex);
            // The record is fetched again, because the receivers of the signal may have replaced
            // it and the old pointer might no longer be valid.
            pRecord = CurrentRecord(false);
            if (pRecord) {
                std::memcpy(pRecord->iPrintCount, counts, sizeof counts);
                std::memcpy(pRecord->iMattePrintCount, matte, sizeof matte);
                for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k)
                    CropRect(*pRecord, k) = crops[k];
                ShowImageParam(pRecord);
                {
                    // Limited to its own block so that the held effects are back in the record
                    // before the steps that follow.
                    const PluginCall call(this, pRecord);
                    RenderItemPreview(m_pMonScene, kBox, kBox, pWork, m_iItemIndex, true, m_pTextDoc, -1, QImage());
                }
                ++m_iPreviewBuilds;
                MarkPreviewStale();
                boDone = true;
            }
        }
    } else {
        // 3
        QPixmap pix = m_pListItem->GetItemImage(m_iItemIndex, QSize(kBox, kBox));
        if (!pix.isNull()) {
            {
                const PluginCall call(this, nullptr);
                // Puts the bare picture back into the scene at 480 x 480. No record is given to
                // the plug-in call, since no effects are applied in this step.
                m_pMonScene->ChangeMontWidthHeight(kBox, kBox, 0, 0, true, 3);
                QImage image = pix.toImage();
                m_pMonScene->CreateImageFromQImage(nullptr, &image, 4, 0, 1, 0.0f, 63, QString(), 0);
            }
            MarkPreviewStale();
            MINILAB_IMAGE_INFO* pRecord = CurrentRecord(false);
            if (pRecord) {
                // Outside kiosk work just the two count arrays are carried over the clearing of
                // the record; the ranges are not saved as they are in the branch above.
                int32_t counts[MINILAB_SIZE_SLOTS], matte[MINILAB_SIZE_SLOTS];
                std::memcpy(counts, pRecord->iPrintCount, sizeof counts);
                std::memcpy(matte, pRecord->iMattePrintCount, sizeof matte);
                ClearImageRecord(pRecord);
                std::memcpy(pRecord->iPrintCount, counts, sizeof counts);
                std::memcpy(pRecord->iMattePrintCount, matte, sizeof matte);
            } else {
                MINILAB_IMAGE_INFO* p = &local;
                GetItemImageInfo(&p, pWork, m_iItemIndex);
            }
            // Order matters here: ShowImageParam gives the checked size a default range if it has
            // none, ShowPrintSizeFrame then draws the frame from that range, and UpdatePreview
            // builds the whole picture last.
            ShowImageParam(pRecord ? pRecord : &local);
            ShowPrintSizeFrame();
            UpdatePreview();
            boDone = true;
        }
    }
    // 4
    if (boDone) {
        if (boCircle) {
            m_pMonView->SetRedEyeCircle(x, y, r);
            UpdateRedEyeRadiusButtons(r);
        }
        SaveRestoreData(0x11);
    }
    // 5
    ClearImageRecord(&local);
}

// ---- The picture at the checked size ----

void CImageProcessDialog5::ShowPrintSizePreview(MINILAB_IMAGE_INFO* pParam)
{
    MINILAB_WORK_INFO* pWork = CurrentWork();
    if (!pParam || !m_pMonScene || !m_pListItem)
        return;
    // Asked before the scene or the record is touched. The request is noted as a build, not a
    // load, because the picture itself stays the same.
    if (BuildRunning(false))
        return;
    const SceneBuild build(this);
    // 1
    const int id = CheckedSize();
    const bool boSize = id >= 1 && id <= MINILAB_SIZE_SLOTS;
    const QString strKey = SizeKey(id);
    // A copy, not a reference, as the record's ranges are rescaled further down. Step 6 has to
    // know whether there was a range at the start.
    const QRectF rcStored = boSize ? CropRect(*pParam, id - 1) : QRectF();
    // One bit per size, counted from slot 0: size 3 gives 1 << 2 = 4, and no checked size gives 0.
    const int iSizeBit = boSize ? (1 << (id - 1)) : 0;
    // 2
    QString strOverlay = pWork ? GetItemTemplatePath(pWork, m_iItemIndex) : QString();
    if (!strOverlay.isEmpty())
        strOverlay = SmallPrintPath(strOverlay, strKey);
    // 3
    int w = 0, h = 0;
    m_pListItem->GetItemImageSize(m_iItemIndex, &w, &h, false);
    const QSize page = SizePage(id, w, h, pWork ? pWork->iPaperCode : 0);
    // 4
    const QPixmap pix = m_pListItem->GetItemImage(m_iItemIndex, QSize(kBox, kBox));
    if (pix.isNull())
        return;
    QImage image = pix.toImage();
    // Held in an optional so that it can be ended before the method returns, which step 10 is
    // followed by. On the early returns below its destructor still puts the held blocks back.
    std::optional<PluginCall> call(std::in_place, this, pParam);
    // 5
    m_pMonScene->ChangeMontWidthHeight(kBox, kBox, 0, 0, true, 0);
    m_pMonScene->CreateImageFromQImage(nullptr, &image, 4, 0, 1, 0.0f, 0x3f, QString(), 0);
    m_pMonScene->SetWorkLayer(m_pMonScene->GetLayer(1));
    ++m_iPreviewBuilds;
    MarkPreviewStale();
    // 6: the work scene holds the picture for the default placements.
    if (rcStored.width() <= 0 || rcStored.height() <= 0) {
        // Reached when the size has no stored range yet. The result of GetItemCropRect is not used
        // here; the call is made for what it leaves in the work scene. Without a work the method
        // ends with the plain picture shown.
        if (!pWork)
            return;
        if (m_pWorkScene)
            GetItemCropRect(m_pWorkScene, pWork, m_iItemIndex, true, kBox, kBox, page.width(), page.height(), image);
    }
    // 7: the whole record into the 480 box.
    RescaleImageRecord(pParam, kBox, kBox, iSizeBit);
    // 8
    QRectF rc(page.width(), page.height(), 0, 0);
    // rc goes in with the page's width and height as its left and top and with no size, for
    // instance (1800, 1200, 0, 0). From here on it is read as the print range in preview pixels,
    // so the two meanings must not be mixed.
    ComposeItemImage(m_pMonScene, pParam, m_iImageWidth, m_iImageHeight, strOverlay, &rc, pWork, m_iItemIndex,
                     m_pTextDoc, -1);
    // 9
    if (m_pMonView) {
        // The view takes a centre and a size. A range of whole pixels ends one pixel before left +
        // width: left 10 and width 100 cover pixels 10 to 109, which gives the centre 59.5 and the
        // size 99.
        m_pMonView->SetCropPos(rc.left() + (rc.width() - 1) / 2, rc.top() + (rc.height() - 1) / 2, rc.width() - 1,
                               rc.height() - 1, 0.0f, SizeColour(id));
        // 10
        int iCount = 0;
        const bool boMatte = PaperFinishButton && PaperFinishButton->isChecked();
        tagKV_RefLine* pLines =
            MapTemplateLines(&iCount, pWork, m_iItemIndex, QRectF(-1, -1, rc.width() - 3, rc.height() - 3), boMatte);
        // Without lines the condition is switched off and the count is forced to 0, which also
        // takes away the lines of a size or template shown before.
        m_pMonView->SetUserDefineRefCondition(pLines != nullptr, pLines ? iCount : 0, pLines, QColor(0, 255, 0));
    }
    // The record's own blocks again before its inputs are taken.
    call.reset();
    // 11
    pParam->szDownScale = QSize(kBox, kBox);
    // 12
    m_pMonScene->SetWorkLayer(m_pMonScene->GetLayer(1));
    // Taken last, because the inputs include szDownScale and the effect blocks. Recorded any
    // earlier, they would differ from the finished record and UpdatePreview would build the same
    // picture again. The stale mark further up has to precede this line as well.
    m_baLastBuild = PreviewInputs(pParam);
}

// Renews the template overlay and the frame for the checked size without putting the picture into
// the scene again. It reads the stored range as it is, so a default range has to be filled in
// beforehand, as slotDefaultSetting does through ShowImageParam.
void CImageProcessDialog5::ShowPrintSizeFrame()
{
    MINILAB_WORK_INFO* pWork = CurrentWork();
    if (!pWork || !m_pMonScene)
        return;
    if (BuildRunning(false))
        return;
    // 1
    MINILAB_IMAGE_INFO local;
    InitImageProcessParam(&local);
    MINILAB_IMAGE_INFO* p = &local;
    GetItemImageInfo(&p, pWork, m_iItemIndex);
    QString strPath = GetItemTemplatePath(pWork, m_iItemIndex);
    // 2
    const int id = CheckedSize();
    QRectF rc;
    if (id >= 1 && id <= MINILAB_SIZE_SLOTS) {
        if (!strPath.isEmpty())
            strPath = SmallPrintPath(strPath, SizeKey(id));
        rc = CropRect(*p, id - 1);
    }
    // 3: the template's overlay; none without a template.
    if (!strPath.isEmpty()) {
        // Placing a template counts as a plug-in call, so builds asked for meanwhile wait. There
        // are no effect blocks to hold back.
        const PluginCall call(this, nullptr);
        m_pMonScene->AddGarnishTemplate(strPath, rc.left() + rc.width() / 2, rc.top() + rc.height() / 2, rc.width(),
                                        rc.height(), 0.0f, 0x3f, false);
    }
    // 4
    if (m_pMonView)
        m_pMonView->SetCropPos(rc.left() + (rc.width() - 1) / 2, rc.top() + (rc.height() - 1) / 2, rc.width() - 1,
                               rc.height() - 1, 0.0f, SizeColour(id));
    // 5
    m_pMonScene->SetWorkLayer(m_pMonScene->GetLayer(1));
    // The scene has changed outside ShowPrintSizePreview, so the inputs noted at the last build no
    // longer describe it.
    MarkPreviewStale();
    ClearImageRecord(&local);
}

// Turns the picture by fAngle degrees relative to its present angle and then fits placement and
// range to each other. The caller, slotRotate, has already rescaled the record to the 480 box and
// builds the preview afterwards; this method changes just the record and one button.
void CImageProcessDialog5::RefitCropAfterRotate(float fAngle)
{
    MINILAB_WORK_INFO* pWork = CurrentWork();
    if (!pWork || !m_pListItem || !m_pMonScene)
        return;
    // 1
    int w = 0, h = 0;
    m_pListItem->GetItemImageSize(m_iItemIndex, &w, &h, false);
    // 2
    MINILAB_IMAGE_INFO* pRecord = CurrentRecord(true);
    if (!pRecord)
        return;
    // 3
    const int id = CheckedSize();
    if (id >= 1 && id <= MINILAB_SIZE_SLOTS) {
        QRectF& rc = CropRect(*pRecord, id - 1);
        // The default range is filled in before the turn, while the placement is still the old
        // one.
        if (rc.width() == 0 && rc.height() == 0) {
            const QSize page = SizePage(id, w, h, pWork->iPaperCode);
            rc = GetItemCropRect(m_pWorkScene, pWork, m_iItemIndex, true, kBox, kBox, page.width(), page.height(),
                                 QImage());
        }
    }
    // 4
    MINILAB_IMAGE_REGION* pPlace = GetCheckedSizePos(pRecord);
    if (!pPlace)
        return;
    // The turn is added to the placement on show, so that one is read first. With no picture layer
    // the stored placement is used.
    if (void* pLayer = m_pMonScene->GetLayer(1))
        m_pMonScene->GetLayerPosInfo(pLayer, &pPlace->dCenterX, &pPlace->dCenterY, &pPlace->dWidth,
                                     &pPlace->dHeight, &pPlace->fAngle);
    pRecord->szDownScale = QSize(kBox, kBox);
    // 5
    pPlace->fAngle += fAngle;
    // The angle is changed first, because the room a picture needs depends on it: a 480 x 320
    // picture turned by 90 degrees is 480 high.
    FitPlacementIntoPage(*pPlace, kBox, kBox);
    // The turned picture fills the print range as a newly placed picture
    // does: a range still on it stays, any other becomes the largest range
    // of the print's proportions on the turned picture (its long side along
    // the picture's), so that the paper is filled.
    if (id >= 1 && id <= MINILAB_SIZE_SLOTS) {
        QRectF& rc = CropRect(*pRecord, id - 1);
        const QSizeF box480(kBox, kBox);
        // With a template outside kiosk work, PrintedPart gets -1 in place of the slot number, so
        // the printed part is not tied to a print size.
        const bool boTemplate = pWork->strKioskName.isEmpty() &&
                                (!pWork->strIDTemplate.isEmpty() || !pWork->lstFunTemplates.isEmpty());
        const QRectF printed = PrintedPart(rc, boTemplate ? -1 : id - 1);
        if (rc.width() > 0 && rc.height() > 0 && !FrameOnPicture(printed, *pPlace, box480)) {
            const QSize page = SizePage(id, w, h, pWork->iPaperCode);
            const QRectF fitted = LargestFrameOnPicture(page.width(), page.height(), *pPlace, box480);
            // A result without area leaves the old range in place instead of wiping it out.
            if (fitted.width() > 0 && fitted.height() > 0)
                rc = fitted;
        }
    }
    // The upright box around the turned picture. The range can be enlarged while this box stands
    // clear of the left and top edges and ends at 480 or less on the right and bottom; a picture
    // touching the left edge, at 0, switches the button off.
    const QRectF box = RotateRect(pPlace->dCenterX, pPlace->dCenterY, pPlace->dWidth, pPlace->dHeight, pPlace->fAngle);
    // 6
    RectEnlargeButton->setEnabled(box.left() > 0 && box.left() + box.width() <= kBox && box.top() > 0
                                  && box.top() + box.height() <= kBox);
}

// Gives each of the seven sizes a range and a placement for the current picture, whether or not
// that size is ordered, and then writes the copies and the log. Ranges already set are kept, so
// calling it again does not undo an edit.
void CImageProcessDialog5::CompleteSizeCrops()
{
    MINILAB_WORK_INFO* pWork = CurrentWork();
    if (!pWork || !m_pListItem || m_iItemIndex < 0 || m_iItemIndex >= m_iItemCount)
        return;
    // 1
    if (KioskSceneMissing())
        return;
    // 2
    MINILAB_IMAGE_INFO local;
    InitImageProcessParam(&local);
    MINILAB_IMAGE_INFO* p = &local;
    const bool boOwn = GetItemImageInfo(&p, pWork, m_iItemIndex);
    // A passed picture gets no ranges and nothing is written for it. The local record is cleared
    // on this way out too.
    if (p->bPass) {
        ClearImageRecord(&local);
        return;
    }
    // 3
    int w = 0, h = 0;
    m_pListItem->GetItemImageSize(m_iItemIndex, &w, &h, false);
    // 4
    if (!boOwn) {
        // The new record takes over the local one in full, not just its counts as in
        // ShowImageParam. The list receives the pointer, and p is moved to it so that the loop
        // below fills the stored record.
        auto* pNew = new MINILAB_IMAGE_INFO;
        InitImageProcessParam(pNew);
        CopyImageProcessParam(&local, pNew);
        pNew->szDownScale = QSize(kBox, kBox);
        m_pListItem->SetItemData(m_iItemIndex, pNew);
        p = pNew;
    }
    // 5
    // The cached thumbnail; a list that has read none yet gives its display
    // image instead.
    QImage thumb = m_pListItem->GetItemThumb(m_iItemIndex).toImage();
    if (thumb.isNull())
        thumb = m_pListItem->GetItemImage(m_iItemIndex, QSize(kBox, kBox)).toImage();
    for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k) {
        // Whether the placement is empty is asked before the range is filled in, and acted on
        // afterwards, because the default range has to be worked out first.
        const bool boEmpty = IsSizePosEmpty(p, k);
        QRectF& rc = CropRect(*p, k);
        if (rc.width() == 0 && rc.height() == 0) {
            const QSize page = SizePage(k + 1, w, h, pWork->iPaperCode);
            rc = GetItemCropRect(m_pWorkScene, pWork, m_iItemIndex, false, kBox, kBox, page.width(), page.height(),
                                 thumb);
        }
        if (boEmpty)
            StoreSizePos(p, k);
    }
    // 6
    WriteOrderItemCopies(pWork, m_iItemIndex);
    QString strLog;
    // The copies and the log are written after the loop, so they see a record in which no size is
    // without a range by omission.
    WriteSavePicLog(pWork, m_iItemIndex, m_pDlgInfo ? m_pDlgInfo->pSavePicAgent : nullptr, strLog);
    ClearImageRecord(&local);
}

// Adds up the copies over the whole list, glossy and matte together. Without a work or a list the
// totals stay 0, so the labels show 0 and the print buttons go off.
void CImageProcessDialog5::UpdatePrintTotals()
{
    MINILAB_WORK_INFO* pWork = CurrentWork();
    int totals[MINILAB_SIZE_SLOTS] = {};
    if (pWork && m_pListItem) {
        const bool boKiosk = !pWork->strKioskName.isEmpty();
        for (int i = 0; i < m_iItemCount; ++i) {
            MINILAB_IMAGE_INFO local;
            InitImageProcessParam(&local);
            MINILAB_IMAGE_INFO* p = &local;
            GetItemImageInfo(&p, pWork, i);
            // Passed pictures are not printed, so their copies stay out of the totals although the
            // record still holds them.
            if (!p->bPass) {
                if (!boKiosk) {
                    // Counts left over for a size that the work does not offer are not added.
                    for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k)
                        if (pWork->boSize[k])
                            totals[k] += p->iPrintCount[k] + p->iMattePrintCount[k];
                } else {
                    // A kiosk picture has one print size, the first slot with a range, and the
                    // loop stops there. With ranges in slots 0 and 2, just the copies of slot 0
                    // count.
                    for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k) {
                        const QRectF& rc = CropRect(*p, k);
                        if (rc.width() != 0 || rc.height() != 0) {
                            totals[k] += p->iPrintCount[k] + p->iMattePrintCount[k];
                            break;
                        }
                    }
                }
            }
            ClearImageRecord(&local);
        }
    }
    int iSum = 0;
    for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k) {
        m_pCountLabel[k]->setText(QString::number(totals[k]));
        iSum += totals[k];
    }
    printCountLabel->setText(QString::number(iSum));
    // With nothing to print, all three print buttons are disabled.
    for (QPushButton* p : {PrintCurImageButton, priorityPrintButton, printButton})
        p->setEnabled(iSum != 0);
}

// ---- The preview update ----

QByteArray CImageProcessDialog5::PreviewInputs(const MINILAB_IMAGE_INFO* pParam) const
{
    // Builds a byte string from what the preview depends on; UpdatePreview compares it with the
    // one from the last build and skips the work if they are equal. A new setting that alters the
    // picture has to be added here, or changing it would leave the old preview standing.
    QByteArray ba;
    MINILAB_WORK_INFO* pWork = CurrentWork();
    AppendBytes(ba, pWork);
    AppendBytes(ba, m_iItemIndex);
    AppendBytes(ba, CheckedSize());
    AppendBytes(ba, m_iCurPrintSize);
    AppendBytes(ba, m_iImageWidth);
    AppendBytes(ba, m_iImageHeight);
    const bool boMatte = PaperFinishButton && PaperFinishButton->isChecked();
    AppendBytes(ba, boMatte);
    if (!pParam)
        return ba;
    for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k) {
        AppendBytes(ba, pParam->stImageRegion[k].dCenterX);
        AppendBytes(ba, pParam->stImageRegion[k].dCenterY);
        AppendBytes(ba, pParam->stImageRegion[k].dWidth);
        AppendBytes(ba, pParam->stImageRegion[k].dHeight);
        AppendBytes(ba, pParam->stImageRegion[k].fAngle);
        const QRectF& rc = CropRect(*pParam, k);
        AppendBytes(ba, rc.x());
        AppendBytes(ba, rc.y());
        AppendBytes(ba, rc.width());
        AppendBytes(ba, rc.height());
    }
    AppendBytes(ba, pParam->szDownScale.width());
    AppendBytes(ba, pParam->szDownScale.height());
    AppendBytes(ba, pParam->iD);
    AppendBytes(ba, pParam->iBrightness);
    AppendBytes(ba, pParam->bPass);
    for (int id = 0; id < MINILAB_EFFECT_SLOTS; ++id) {
        // The length goes in front of each block and is -1 for an empty slot, so blocks of
        // different slots cannot run together into the same bytes.
        const int n = pParam->pIPParam[id] ? ImageEffectBlockSize(id) : -1;
        AppendBytes(ba, n);
        if (n > 0)
            ba.append(static_cast<const char*>(pParam->pIPParam[id]), n);
    }
    AppendBytes(ba, pParam->bRedEyeCount);
    // Each mark is taken as 68 bytes, so this number has to follow the size of the red-eye
    // structure. Without the marks themselves, moving one at an unchanged count would go
    // unnoticed.
    if (pParam->pRedEyePara && pParam->bRedEyeCount)
        ba.append(reinterpret_cast<const char*>(pParam->pRedEyePara), 68 * pParam->bRedEyeCount);
    AppendBytes(ba, pParam->bTextCount);
    if (pWork)
        ba.append(GetItemTemplatePath(pWork, m_iItemIndex).toUtf8());
    return ba;
}

// The common end of the edit operations: it rebuilds the preview if its inputs have changed and
// schedules the log entry. If a plug-in call is running, it leaves a note and returns, so callers
// cannot count on the scene being new afterwards.
void CImageProcessDialog5::UpdatePreview()
{
    // 1
    MINILAB_WORK_INFO* pWork = CurrentWork();
    if (!pWork || !m_pListItem || !m_pMonScene || m_iItemIndex < 0 || m_iItemIndex >= m_iItemCount)
        return;
    if (BuildRunning(false))
        return;
    const SceneBuild build(this);
    if (pWork->strKioskName.isEmpty()) {
        // 2: the record, made when missing, shown at the checked size; a
        // build with the inputs of the last one is skipped.
        MINILAB_IMAGE_INFO* pRecord = CurrentRecord(true);
        if (!pRecord)
            return;
        // An empty string means that no build is on record, so the preview is built in any case.
        if (m_baLastBuild.isEmpty() || PreviewInputs(pRecord) != m_baLastBuild)
            ShowPrintSizePreview(pRecord);
    } else {
        // 3
        if (!m_pTextDoc) {
            CKVTool5 tool;
            m_pTextDoc = static_cast<CKVTextDoc5*>(tool.CreateRZ7Class(m_strAppPath + QStringLiteral("/CKvTextDoc5")));
            if (!m_pTextDoc)
                return;
        }
        MINILAB_IMAGE_INFO* pRecord = CurrentRecord(false);
        // A kiosk picture without its own record has no inputs to compare and is rendered at each
        // call.
        if (!pRecord || m_baLastBuild.isEmpty() || PreviewInputs(pRecord) != m_baLastBuild) {
            {
                const PluginCall call(this, pRecord);
                RenderItemPreview(m_pMonScene, kBox, kBox, pWork, m_iItemIndex, true, m_pTextDoc, -1, QImage());
            }
            ++m_iPreviewBuilds;
            MarkPreviewStale();
            MINILAB_IMAGE_INFO local;
            InitImageProcessParam(&local);
            MINILAB_IMAGE_INFO* p = &local;
            GetItemImageInfo(&p, pWork, m_iItemIndex);
            int id = 0;
            for (int k = 0; k < 6 && !id; ++k) {
                const QRectF& rc = CropRect(*p, k);
                if (rc.width() != 0 || rc.height() != 0)
                    id = k + 1;
            }
            // Without a range in the first six slots there is no size to frame. The method ends
            // here, with no inputs noted and no log scheduled, so the next call renders again.
            if (!id) {
                ClearImageRecord(&local);
                return;
            }
            m_iCurPrintSize = id;
            {
                const QSignalBlocker block(m_pSizeButtonGroup);
                m_pSizeRadio[id - 1]->setChecked(true);
            }
            const QRectF rc = CropRect(*p, id - 1);
            if (m_pMonView)
                m_pMonView->SetCropPos(rc.left() + rc.width() / 2, rc.top() + rc.height() / 2, rc.width(),
                                       rc.height(), 0.0f, SizeColour(id));
            ClearImageRecord(&local);
            // Asked for again after rendering, with the held blocks back in place. If the picture
            // has no record, nothing is noted.
            if (MINILAB_IMAGE_INFO* pOwn = CurrentRecord(false))
                m_baLastBuild = PreviewInputs(pOwn);
        }
    }
    // 4: the saved-picture log, coalesced with the restore writes.
    ScheduleLog();
}

void CImageProcessDialog5::ScheduleLog()
{
    MINILAB_WORK_INFO* pWork = CurrentWork();
    if (!pWork)
        return;
    // Pending writes belong to a single work and picture. If those waiting are for another one,
    // they are carried out before the new target replaces it; otherwise they would be written
    // against the wrong picture.
    if ((m_uPendingRestore || m_boPendingLog) && (m_pPendingWork != pWork || m_iPendingIndex != m_iItemIndex))
        FlushPendingWrites();
    m_pPendingWork = pWork;
    m_iPendingIndex = m_iItemIndex;
    m_boPendingLog = true;
    ScheduleWrites();
}

// ---- Pages, paper finish, hold, adjust controls ----

bool CImageProcessDialog5::KioskSceneMissing()
{
    const MINILAB_WORK_INFO* pWork = CurrentWork();
    QVariant v;
    // True for a kiosk picture without order file data; its editing is blocked by the callers.
    // Without a work or a list the answer is false, so callers still have to test those
    // themselves. The value fetched into v is not used, just whether there is one.
    return pWork && m_pListItem && !pWork->strKioskName.isEmpty()
           && !m_pListItem->GetItemUserData(m_iItemIndex, ITEM_UDATA_ORDER_FILE, &v);
}

void CImageProcessDialog5::TabWidgetChanged(int index)
{
    // 1
    FunctionTab->setFocus(Qt::OtherFocusReason);
    // Stored before anything else depends on it: the move buttons and the key handler go by
    // m_iCurrentTab to decide whether the range, the picture or the red-eye circle is meant. The
    // value is also taken for an index that has no page below.
    m_iCurrentTab = index;
    MINILAB_IMAGE_INFO* R = CurrentRecord(true);
    const bool boPassed = R && R->bPass;
    QWidget* const page1[] = {RotateTextLabel,    RotateEdit,          RotateLeftButton, RotateRightButton,
                              RotateLeft90Button, RotateRight90Button, ImageZoomInButton, ImageZoomOutButton};
    QWidget* const page0[] = {RectReduceButton, RectEnlargeButton, tipsTextLabel};
    QWidget* const page2[] = {upButton,   downButton,  leftButton,        rightButton,        zoomInButton,
                              zoomOutButton, undoButton, originButton, applyRedEyeButton, tipsRedEyeTextLabel};
    // The four move buttons stay visible on each page, while the other groups appear on their own
    // page and are hidden on the other two.
    auto show = [&](int iPage) {
        for (QWidget* p : {moveTopButton, moveLeftButton, moveBottomButton, moveRightButton})
            p->show();
        for (QWidget* p : page0)
            p->setVisible(iPage == 0);
        for (QWidget* p : page1)
            p->setVisible(iPage == 1);
        for (QWidget* p : page2)
            p->setVisible(iPage == 2);
    };
    if (index == 1) {
        // 2
        if (m_pMonView && !boPassed) {
            // The picture's layer is made the work layer before the move mode is set, as it is
            // after a move or zoom. A passed picture gets neither, so it cannot be dragged.
            if (m_pMonScene)
                m_pMonScene->SetWorkLayer(m_pMonScene->GetLayer(1));
            m_pMonView->SetEditMode(KV_EDIT_MOVE, 2, 0, 0.0f, nullptr);
        }
        show(1);
        // Switched on without looking at the picture's size. ZoomCropOrImage checks for itself and
        // turns the reduce button off when a smaller picture would no longer cover its range.
        ImageZoomInButton->setEnabled(true);
        ImageZoomOutButton->setEnabled(true);
        slotSetRedEyeState(false);
        UpdateMoveButtons();
    } else if (index == 2) {
        // 3
        if (m_pMonView)
            m_pMonView->SetEditMode(KV_EDIT_NONE, 0, 0, 0.0f, nullptr);
        show(2);
        slotSetRedEyeState(true);
    } else if (index == 0) {
        // 4
        if (m_pMonView && m_boCreated && R && !boPassed) {
            // The crop mode starts from the stored range of the checked size, given as centre and
            // size. A range at (40, 60) of 200 x 100 becomes the centre (140, 110). With no size
            // checked it is empty and has an invalid colour.
            const int id = CheckedSize();
            QRectF rc;
            if (id >= 1 && id <= MINILAB_SIZE_SLOTS)
                rc = CropRect(*R, id - 1);
            KV_CROP_PARAM crop{rc.left() + 0.5 * rc.width(), rc.top() + 0.5 * rc.height(), rc.width(), rc.height(),
                               0.0f, SizeColour(id)};
            m_pMonView->SetEditMode(KV_EDIT_CROP, 0, 0, 0.0f, &crop);
            MarkPreviewStale();
        }
        show(0);
        RectReduceButton->setEnabled(true);
        RectEnlargeButton->setEnabled(true);
        slotSetRedEyeState(false);
        UpdateMoveButtons();
    }
}

void CImageProcessDialog5::OnPaperFinishBtn(bool checked)
{
    PaperFinishButton->setText(checked ? QStringLiteral("Matte") : QStringLiteral("Glossy"));
    ShowSizeCopies();
    // Comes last, once the button has its new English caption; done earlier, the caption set above
    // would replace the translated one.
    TranslateDialog(this, m_bLanguage, m_strAppPath, QStringLiteral("CImageProcessDialog5"));
}

void CImageProcessDialog5::ShowSizeCopies()
{
    MINILAB_WORK_INFO* pWork = CurrentWork();
    if (!pWork || !m_pListItem)
        return;
    // For a kiosk picture without its order file the labels keep what they show.
    if (KioskSceneMissing())
        return;
    MINILAB_IMAGE_INFO local;
    InitImageProcessParam(&local);
    MINILAB_IMAGE_INFO* p = &local;
    GetItemImageInfo(&p, pWork, m_iItemIndex);
    // The counts of the finish the button selects.
    const bool boMatte = PaperFinishButton->isChecked();
    for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k)
        m_pSizeCopiesLabel[k]->setText(QString::number(boMatte ? p->iMattePrintCount[k] : p->iPrintCount[k]));
    ClearImageRecord(&local);
}

void CImageProcessDialog5::slotHoldSetting(bool bHold)
{
    MINILAB_WORK_INFO* pWork = CurrentWork();
    if (!pWork)
        return;
    if (!bHold) {
        // Letting go of the setting ends the held record, which belongs to the work. The pointer
        // is set to null because slotApplySetting takes a non-null pointer to mean that there is
        // something to apply.
        if (pWork->pHoldParam) {
            ClearImageRecord(pWork->pHoldParam);
            delete pWork->pHoldParam;
            pWork->pHoldParam = nullptr;
            holdSettingButton->setText(HoldSettingText(-1));
            pWork->iHoldImageIndex = -1;
            applySettingButton->setEnabled(false);
        }
        return;
    }
    MINILAB_IMAGE_INFO* R = CurrentRecord(false);
    if (!R)
        return;
    // A setting already held is kept: holding again, even from another picture, does not replace
    // it, and the button goes on naming the first one. The record has to be initialised before the
    // effects are copied into it.
    if (!pWork->pHoldParam) {
        auto* pHeld = new MINILAB_IMAGE_INFO;
        InitImageProcessParam(pHeld);
        pWork->pHoldParam = pHeld;
        CopyEffectSettings(pHeld, R);
        holdSettingButton->setText(HoldSettingText(m_iItemIndex));
        pWork->iHoldImageIndex = m_iItemIndex;
    }
    applySettingButton->setEnabled(true);
}

void CImageProcessDialog5::UpdateAdjustControls()
{
    // 1
    MINILAB_IMAGE_INFO* R = CurrentRecord(true);
    // Two locks with different reach: the pass mark closes all the controls here, while automatic
    // light enhancement closes the colour controls and leaves sharpness open.
    const bool boPass = R && R->bPass;
    const bool boAuto = R && R->pIPParam[IP_LIGHT_ENHANCE];
    QPushButton* const pairs[4][2] = {{subtractYmcd_Y, addYmcd_Y},
                                      {subtractYmcd_M, addYmcd_M},
                                      {subtractYmcd_C, addYmcd_C},
                                      {subtractYmcd_K, addYmcd_K}};
    QRadioButton* const channels[4] = {yRadio, mRadio, cRadio, dRadio};
    if (!boPass && !boAuto) {
        // 2
        const int b = R ? R->iBrightness : 0;
        brightnessEdit->setEnabled(true);
        brightnessSlider->setEnabled(true);
        // Each step button goes off at the end of its own direction. At -100 the value can just
        // rise, at 100 just fall; the saturation and contrast buttons below follow the same rule.
        brightnessDecreaseButton->setEnabled(b != -100);
        brightnessIncreaseButton->setEnabled(b != 100);
        const int s = LevelOf(R, IP_SATURATION);
        saturationEdit->setEnabled(true);
        saturationSlider->setEnabled(true);
        saturationDecreaseButton->setEnabled(s != -100);
        saturationIncreaseButton->setEnabled(s != 100);
        const int c = LevelOf(R, IP_CONTRAST);
        contrastEdit->setEnabled(true);
        contrastSlider->setEnabled(true);
        contrastDecreaseButton->setEnabled(c != -100);
        contrastIncreaseButton->setEnabled(c != 100);
        // The position of the two-decimal value (0.10 maps to 0, a float
        // just below 9.99 to 1798): the buttons go off where they could do
        // nothing more.
        const int g = (R && R->pIPParam[IP_GAMMA])
                          ? GammaPosition(std::round(double(GammaOf(R)) * 100.0) / 100.0)
                          : 900;
        gammaEdit->setEnabled(true);
        gammaSlider->setEnabled(true);
        // A gamma of 0.10 stands at position 0 and switches the decrease button off; 9.99 stands
        // at 1799 and switches the increase button off. Without a gamma block the position is 900,
        // where both are on.
        gammaDecreaseButton->setEnabled(g > 1);
        gammaIncreaseButton->setEnabled(g < 1799);
        for (int j = 0; j < 4; ++j) {
            channels[j]->setEnabled(true);
            // The channel values come from the captions of the radio buttons and not from the
            // record, so the captions have to be up to date before this method runs.
            const int v = channels[j]->text().toInt();
            pairs[j][0]->setEnabled(v != -100);
            pairs[j][1]->setEnabled(v != 100);
        }
        slotSetYmcdIncrementState();
    } else {
        // 3: all eight step buttons go with the colour controls.
        for (QWidget* p : {static_cast<QWidget*>(brightnessEdit), static_cast<QWidget*>(brightnessSlider),
                           static_cast<QWidget*>(brightnessDecreaseButton),
                           static_cast<QWidget*>(brightnessIncreaseButton), static_cast<QWidget*>(saturationEdit),
                           static_cast<QWidget*>(saturationSlider), static_cast<QWidget*>(saturationDecreaseButton),
                           static_cast<QWidget*>(saturationIncreaseButton), static_cast<QWidget*>(contrastEdit),
                           static_cast<QWidget*>(contrastSlider), static_cast<QWidget*>(contrastDecreaseButton),
                           static_cast<QWidget*>(contrastIncreaseButton), static_cast<QWidget*>(gammaEdit),
                           static_cast<QWidget*>(gammaSlider), static_cast<QWidget*>(gammaDecreaseButton),
                           static_cast<QWidget*>(gammaIncreaseButton)})
            p->setEnabled(false);
        for (int j = 0; j < 4; ++j) {
            channels[j]->setEnabled(false);
            pairs[j][0]->setEnabled(false);
            pairs[j][1]->setEnabled(false);
        }
    }
    // 4
    if (boPass) {
        for (QWidget* p : {static_cast<QWidget*>(sharpnessEdit), static_cast<QWidget*>(sharpnessSlider),
                           static_cast<QWidget*>(sharpnessIncreaseButton),
                           static_cast<QWidget*>(sharpnessDecreaseButton)})
            p->setEnabled(false);
    } else {
        sharpnessEdit->setEnabled(true);
        sharpnessSlider->setEnabled(true);
        const bool boSharpen = R && R->pIPParam[IP_SHARPEN];
        const int v = SharpnessOf(R);
        // Sharpness runs from 0 to 100, without negative values. Lowering it needs a stored block
        // with a value other than 0; raising it works without one, since a picture with no block
        // reads as 0.
        sharpnessDecreaseButton->setEnabled(boSharpen && v != 0);
        sharpnessIncreaseButton->setEnabled(v != 100);
    }
}
