// The scene object: construction, destruction and the montage geometry.

#include "CKvMonScene5.h"

#include <QBrush>
#include <QRecursiveMutex>

namespace {

// Recursive: ending a graphics scene may end the scenes of its items.
QRecursiveMutex& SceneListMutex()
{
    // Built on first use, so a scene made during static initialisation also finds a ready mutex;
    // C++ makes that first call thread-safe.
    static QRecursiveMutex mutex;
    return mutex;
}

} // namespace

// The mutex counts nested locks per thread, so every Lock needs one Unlock on the same thread
// before another thread can get in.
void CKvSceneListLock::Lock() { SceneListMutex().lock(); }

void CKvSceneListLock::Unlock() { SceneListMutex().unlock(); }

CKvMonScene5::CKvMonScene5(void* hDll)
    : CKvGuardedGraphicsScene(nullptr),
      CKvDllBase5(hDll),
      m_pTopSceneLayer(nullptr),
      m_pWorkSceneLayer(nullptr),
      m_lLayerID(0),
      m_strWorkingFolder(QStringLiteral(".")),
      m_boRefreshSubSceneIndex(true)
{
    // Zeroing the record leaves dMontWidth at 0, which InitialMont takes to mean that the montage
    // was never set up.
    m_stMonDoc = KV_MONTAGE_HEADER_V1{};
    // With the zeroed resolution unit this reads as 300 dots per inch until InitialMont replaces
    // it.
    m_stMonDoc.fResoultion = 300.0f;
    setBackgroundBrush(QBrush(Qt::white, Qt::SolidPattern));
}

CKvMonScene5::~CKvMonScene5()
{
    DeleteAllUserData();
    // Nodes go without their items; the graphics scene deletes the items.
    // The work layer is cleared (and announced) before the list is taken
    // apart, so a slot on that signal only ever sees a whole list.
    if (m_pWorkSceneLayer)
        SetWorkLayer(nullptr);
    // The members are cleared before the nodes are freed, so nothing called during the release can
    // reach a freed node through them.
    tagKV_SCENE_LAYER* pList = m_pTopSceneLayer;
    m_pTopSceneLayer = nullptr;
    m_pWorkSceneLayer = nullptr;
    ReleaseSceneLayer(pList, false);
}

int CKvMonScene5::SetWorkingFolder(QString strWorkingFolder)
{
    // Only stores the folder; items already in the scene are not told of the change.
    m_strWorkingFolder = strWorkingFolder;
    return 1;
}

namespace {

// One length in pixels by its unit and the resolution; 0 for unknown units.
double LengthToPixel(double dLength, unsigned char bLengthUnit, float fResolution, unsigned char bResolutionUnit)
{
    // Tested before the length unit, so even a length in pixels gives 0 when the resolution unit
    // is unknown.
    if (bResolutionUnit > 1)
        return 0.0;
    switch (bLengthUnit) {
    case 0:
        return dLength;
    case 1:
        // An inch is 2.54 cm: 4 inches at 300 per inch give 1200 pixels, 1 inch at 100 per cm
        // gives 254.
        return bResolutionUnit == 0 ? dLength * fResolution : dLength * 2.54 * fResolution;
    case 2:
        // The reverse conversion: 10 cm at 300 per inch give about 1181.1 pixels; the fraction is
        // kept.
        return bResolutionUnit == 0 ? dLength / 2.54 * fResolution : dLength * fResolution;
    default:
        return 0.0;
    }
}

} // namespace

void CKvMonScene5::GetPixeWidthHeight(double* pdWidth, double* pdHeight)
{
    // Either pointer may be null when only one side is wanted. Width and height each have their
    // own unit but share the resolution.
    if (pdWidth)
        *pdWidth = LengthToPixel(m_stMonDoc.dMontWidth, m_stMonDoc.bWidthUnit, m_stMonDoc.fResoultion,
                                 m_stMonDoc.bResolutionUnit);
    if (pdHeight)
        *pdHeight = LengthToPixel(m_stMonDoc.dMontHeight, m_stMonDoc.bHeightUnit, m_stMonDoc.fResoultion,
                                  m_stMonDoc.bResolutionUnit);
}

int CKvMonScene5::InitialMont(float fResoultion, unsigned char bResolutionUnit, double dMontWidth,
                              double dMontHeight, unsigned char bWidthUnit, unsigned char bHeightUnit)
{
    // The negated comparisons also turn away NaN, which a plain "<= 0" test would let through.
    if (!(fResoultion > 0) || !(dMontWidth > 0) || !(dMontHeight > 0) || bResolutionUnit > 1 || bWidthUnit > 2 ||
        bHeightUnit > 2)
        return -2;
    // Set-up works once: later calls return 0 and change nothing, and a new size then goes through
    // ChangeMontWidthHeight.
    if (m_stMonDoc.dMontWidth != 0)
        return 0;
    m_stMonDoc.fResoultion = fResoultion;
    m_stMonDoc.bResolutionUnit = bResolutionUnit;
    m_stMonDoc.dMontWidth = dMontWidth;
    m_stMonDoc.bWidthUnit = bWidthUnit;
    m_stMonDoc.dMontHeight = dMontHeight;
    m_stMonDoc.bHeightUnit = bHeightUnit;
    double dW = 0, dH = 0;
    GetPixeWidthHeight(&dW, &dH);
    setSceneRect(0, 0, dW, dH);
    return 1;
}

int CKvMonScene5::ChangeMontWidthHeight(double dMontWidth, double dMontHeight, unsigned char bWidthUnit,
                                        unsigned char bHeightUnit, bool boClearDoc, unsigned char bResizeMode)
{
    // Modes 1 to 3 are accepted, but only mode 0 moves the layers.
    if (bWidthUnit > 2 || bHeightUnit > 2 || bResizeMode > 3)
        return -2;
    // Runs before the comparison below, so a call with an unchanged size still deletes the layers
    // and then returns 0.
    if (boClearDoc)
        DeleteAllLayer();
    if (dMontWidth == m_stMonDoc.dMontWidth && dMontHeight == m_stMonDoc.dMontHeight &&
        bWidthUnit == m_stMonDoc.bWidthUnit && bHeightUnit == m_stMonDoc.bHeightUnit)
        return 0;
    // The old pixel size must be taken before the record is overwritten, since GetPixeWidthHeight
    // reads it from there.
    double dOldW = 0, dOldH = 0;
    GetPixeWidthHeight(&dOldW, &dOldH);
    m_stMonDoc.dMontWidth = dMontWidth;
    m_stMonDoc.dMontHeight = dMontHeight;
    m_stMonDoc.bWidthUnit = bWidthUnit;
    m_stMonDoc.bHeightUnit = bHeightUnit;
    double dNewW = 0, dNewH = 0;
    GetPixeWidthHeight(&dNewW, &dNewH);
    setSceneRect(0, 0, dNewW, dNewH);
    if (bResizeMode == 0) {
        // Half the growth keeps layers in place relative to the page centre: from 1000 to 1200
        // pixels wide, each moves 100 to the right; a smaller page gives negative offsets.
        const double dX = (dNewW - dOldW) / 2;
        const double dY = (dNewH - dOldH) / 2;
        // Collect first: a slot connected to a change signal may delete layers.
        QList<tagKV_SCENE_LAYER*> layers;
        for (tagKV_SCENE_LAYER* p = m_pTopSceneLayer; p; p = p->pNext)
            layers.append(p);
        for (tagKV_SCENE_LAYER* p : layers)
            MoveLayer(p, dX, dY);
    }
    return 1;
}

int CKvMonScene5::GetMontWidthHeight(double* pdMontWidth, double* pdMontHeight, unsigned char* pbWidthUnit,
                                     unsigned char* pbHeightUnit)
{
    // All four pointers are required; if one is null, none of the values is written.
    if (!pdMontWidth || !pdMontHeight || !pbWidthUnit || !pbHeightUnit)
        return -2;
    *pdMontWidth = m_stMonDoc.dMontWidth;
    *pdMontHeight = m_stMonDoc.dMontHeight;
    *pbWidthUnit = m_stMonDoc.bWidthUnit;
    *pbHeightUnit = m_stMonDoc.bHeightUnit;
    return 1;
}

int CKvMonScene5::GetMontResoultion(float* pfResoultion, unsigned char* pbResolutionUnit)
{
    if (!pfResoultion || !pbResolutionUnit)
        return -2;
    *pfResoultion = m_stMonDoc.fResoultion;
    *pbResolutionUnit = m_stMonDoc.bResolutionUnit;
    return 1;
}

int CKvMonScene5::SetMonName(QString strName)
{
    m_strName = strName;
    return 1;
}

QString CKvMonScene5::GetMonName()
{
    return m_strName;
}
