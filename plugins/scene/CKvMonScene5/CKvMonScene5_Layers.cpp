// The layer tree: nodes, stacking, placement, the work layer and deletion.

#include "CKvMonScene5.h"

#include "CKVBarcode5.h"
#include "CKVTextDoc5.h"
#include "CKvBmpDoc5.h"
#include "CKvMonItem.h"
#include "CMyMonWidget.h"
#include "KVTool5.h"

#include <QGraphicsItem>
#include <QLineF>
#include <QTransform>

#include <cmath>
#include <functional>
#include <new>

namespace {

// The bit of a layer's document type in a filter of document types; frame
// templates have none.
uint32_t DocTypeFilterBit(unsigned char bDocType)
{
    // Callers AND this bit with their filter, and bits can be combined: 0x03 asks for images and
    // texts. A type that yields 0 fails any filter other than 0.
    switch (bDocType) {
    case KV_DOC_IMAGE:
        return 0x01;
    case KV_DOC_TEXT:
        return 0x02;
    case KV_DOC_REDEYE:
        return 0x04;
    case KV_DOC_SUBSCENE:
        return 0x08;
    case KV_DOC_GARNISH:
        return 0x10;
    case KV_DOC_PHOTO:
        return 0x20;
    case KV_DOC_BARCODE:
        return 0x40;
    default:
        return 0;
    }
}

} // namespace

// ---- Node helpers -------------------------------------------------------------------------

tagKV_SCENE_LAYER* CKvMonScene5::NewNode(unsigned char bType, void* pLayer)
{
    // Value initialisation leaves the links and the child list null. On failure the caller still
    // owns pLayer and has to delete it.
    tagKV_SCENE_LAYER* pNode = new (std::nothrow) tagKV_SCENE_LAYER{};
    if (pNode) {
        pNode->bType = bType;
        pNode->pLayer = pLayer;
    }
    return pNode;
}

// pLayer is a void pointer, so it must be cast back to the exact class that was stored before it
// becomes a QGraphicsItem. A direct cast could give a wrong address, as the base part need not lie
// at the start of the object.
QGraphicsItem* CKvMonScene5::NodeItem(tagKV_SCENE_LAYER* pNode)
{
    if (!pNode || !pNode->pLayer)
        return nullptr;
    if (pNode->bType == 0)
        return static_cast<CKvMonItem*>(pNode->pLayer);
    if (pNode->bType == 1)
        return static_cast<CMyMonWidget*>(pNode->pLayer);
    return nullptr;
}

// bType decides what pLayer points to: 0 is a CKvMonItem and 1 a CMyMonWidget that shows a
// sub-scene. Both typed accessors accept a null node and return null for the other kind, so
// callers can try one after the other.
CKvMonItem* CKvMonScene5::NodeMonItem(tagKV_SCENE_LAYER* pNode)
{
    return (pNode && pNode->bType == 0) ? static_cast<CKvMonItem*>(pNode->pLayer) : nullptr;
}

CMyMonWidget* CKvMonScene5::NodeWidget(tagKV_SCENE_LAYER* pNode)
{
    return (pNode && pNode->bType == 1) ? static_cast<CMyMonWidget*>(pNode->pLayer) : nullptr;
}

uint32_t CKvMonScene5::NodeStyle(tagKV_SCENE_LAYER* pNode)
{
    CKvMonItem* pItem = NodeMonItem(pNode);
    // Widgets and null nodes report no style bits, so they never count as foreground, background
    // or above-frame layers.
    return pItem ? pItem->GetLayerStyle() : 0;
}

uint32_t CKvMonScene5::NodeLayerID(tagKV_SCENE_LAYER* pNode)
{
    if (CKvMonItem* pItem = NodeMonItem(pNode))
        return pItem->GetLayerID();
    if (CMyMonWidget* pWidget = NodeWidget(pNode))
        return pWidget->GetLayerID();
    return 0;
}

// What comes back depends on the node: the item's document, or for a widget its sub-scene as a
// CKvMonScene5. The caller has to cast by the type that NodeDocType reports, which is 4 for a
// widget.
void* CKvMonScene5::NodeDoc(tagKV_SCENE_LAYER* pNode)
{
    if (CKvMonItem* pItem = NodeMonItem(pNode))
        return pItem->GetDoc();
    CKvMonScene5* pSub = nullptr;
    if (CMyMonWidget* pWidget = NodeWidget(pNode))
        pWidget->GetSubSceneInfo(nullptr, nullptr, &pSub);
    return pSub;
}

unsigned char CKvMonScene5::NodeDocType(tagKV_SCENE_LAYER* pNode)
{
    if (CKvMonItem* pItem = NodeMonItem(pNode))
        return pItem->GetDocType();
    return pNode && pNode->bType == 1 ? 4 : 0;
}

tagKV_SCENE_LAYER* CKvMonScene5::LastNode()
{
    tagKV_SCENE_LAYER* p = m_pTopSceneLayer;
    while (p && p->pNext)
        p = p->pNext;
    return p;
}

// Only addresses are compared and pLayer is never dereferenced, so a handle whose layer is already
// deleted can be passed. If a new node happens to occupy the same address, the old handle matches
// that one.
bool CKvMonScene5::CheckLayerExist(tagKV_SCENE_LAYER* pList, tagKV_SCENE_LAYER* pLayer)
{
    for (tagKV_SCENE_LAYER* p = pList; p; p = p->pNext) {
        if (p == pLayer)
            return true;
        if (p->pChild && CheckLayerExist(p->pChild, pLayer))
            return true;
    }
    return false;
}

// The gate for handles from callers. Null stands for the work layer, which may itself be null; any
// other handle must be found in the tree or the result is null. The node helpers turn that null
// into a null item, from which the public methods derive their -2.
tagKV_SCENE_LAYER* CKvMonScene5::GetSceneLayer(void* pLayer)
{
    if (!pLayer)
        return m_pWorkSceneLayer;
    tagKV_SCENE_LAYER* p = static_cast<tagKV_SCENE_LAYER*>(pLayer);
    return CheckLayerExist(m_pTopSceneLayer, p) ? p : nullptr;
}

CKvMonItem* CKvMonScene5::GetMonItem(void* pLayer, bool boCheckExist)
{
    // Without boCheckExist the tree walk is skipped and the handle is dereferenced as it is, so it
    // must then belong to a live node.
    tagKV_SCENE_LAYER* p = !pLayer ? m_pWorkSceneLayer
                           : boCheckExist ? GetSceneLayer(pLayer)
                                          : static_cast<tagKV_SCENE_LAYER*>(pLayer);
    return NodeMonItem(p);
}

tagKV_SCENE_LAYER* CKvMonScene5::GetBottomImageLayer()
{
    // GetLayer searches from the top down, so with several photo layers this is the uppermost of
    // them.
    return static_cast<tagKV_SCENE_LAYER*>(GetLayer(1));
}

void CKvMonScene5::RemoveLayerLink(tagKV_SCENE_LAYER* pLayer)
{
    if (!pLayer)
        return;
    if (m_pTopSceneLayer == pLayer)
        m_pTopSceneLayer = pLayer->pNext;
    if (pLayer->pPrevious)
        pLayer->pPrevious->pNext = pLayer->pNext;
    if (pLayer->pNext)
        pLayer->pNext->pPrevious = pLayer->pPrevious;
    // Clearing the links matters for deletion: ReleaseSceneLayer follows pNext and would otherwise
    // free the layers below as well.
    pLayer->pPrevious = nullptr;
    pLayer->pNext = nullptr;
}

// Links pPreLayer directly above pAppendLayer. Z values are not touched, so the caller has to set
// them, as AddLayer does.
void CKvMonScene5::AppendPreLayer(tagKV_SCENE_LAYER* pAppendLayer, tagKV_SCENE_LAYER* pPreLayer)
{
    if (!pAppendLayer || !pPreLayer)
        return;
    pPreLayer->pPrevious = pAppendLayer->pPrevious;
    pPreLayer->pNext = pAppendLayer;
    // The old upper neighbour has to be relinked before pPrevious is overwritten below.
    if (pAppendLayer->pPrevious)
        pAppendLayer->pPrevious->pNext = pPreLayer;
    pAppendLayer->pPrevious = pPreLayer;
    if (m_pTopSceneLayer == pAppendLayer)
        m_pTopSceneLayer = pPreLayer;
}

// Frees the given node, the nodes after it and their children, so a single layer must be unlinked
// first. boDeleteItem is false when the graphics items are already gone, as after clear() in
// DeleteAllLayer.
void CKvMonScene5::ReleaseSceneLayer(tagKV_SCENE_LAYER* pCurrentSceneLayer, bool boDeleteItem)
{
    // Clear the work layer before anything is freed: a slot on the signal
    // must not meet half-freed nodes.
    if (m_pWorkSceneLayer && CheckLayerExist(pCurrentSceneLayer, m_pWorkSceneLayer))
        SetWorkLayer(nullptr);
    tagKV_SCENE_LAYER* p = pCurrentSceneLayer;
    while (p) {
        // The successor is read before the node is freed.
        tagKV_SCENE_LAYER* pNext = p->pNext;
        if (p->pChild)
            ReleaseSceneLayer(p->pChild, boDeleteItem);
        if (p == m_pWorkSceneLayer)
            SetWorkLayer(nullptr);
        // Deleting through a void pointer would run no destructor, so the concrete class is chosen
        // by the node's type.
        if (boDeleteItem) {
            if (p->bType == 0)
                delete static_cast<CKvMonItem*>(p->pLayer);
            else if (p->bType == 1)
                delete static_cast<CMyMonWidget*>(p->pLayer);
        }
        delete p;
        p = pNext;
    }
}

// ---- Stacking ---------------------------------------------------------------------------------

void CKvMonScene5::RaiseZUpFrom(tagKV_SCENE_LAYER* pNode)
{
    // Makes room for one z value by lifting this layer and those above it. With z values 2, 1, 0
    // and a start at the middle layer the result is 3, 2, 0. A null node does nothing.
    for (tagKV_SCENE_LAYER* p = pNode; p; p = p->pPrevious)
        if (QGraphicsItem* pItem = NodeItem(p))
            pItem->setZValue(pItem->zValue() + 1);
}

void CKvMonScene5::InsertOnTop(tagKV_SCENE_LAYER* pNode)
{
    QGraphicsItem* pItem = NodeItem(pNode);
    if (!m_pTopSceneLayer) {
        m_pTopSceneLayer = pNode;
        pNode->pPrevious = pNode->pNext = nullptr;
        if (pItem)
            pItem->setZValue(0);
        return;
    }
    // The head of the list holds the highest z value, so one more puts the new item above the
    // rest. The first layer of an empty scene starts at 0.
    QGraphicsItem* pHead = NodeItem(m_pTopSceneLayer);
    if (pItem)
        pItem->setZValue(pHead ? pHead->zValue() + 1 : 0);
    pNode->pPrevious = nullptr;
    pNode->pNext = m_pTopSceneLayer;
    m_pTopSceneLayer->pPrevious = pNode;
    m_pTopSceneLayer = pNode;
}

// The new layer takes over the z value of pAbove, which is then raised together with everything
// over it. Inserting below the middle of 2, 1, 0 gives 3, 2, new 1, 0. pAbove must not be null.
void CKvMonScene5::InsertBelow(tagKV_SCENE_LAYER* pAbove, tagKV_SCENE_LAYER* pNode)
{
    QGraphicsItem* pItem = NodeItem(pNode);
    QGraphicsItem* pAboveItem = NodeItem(pAbove);
    // The z value has to be read before RaiseZUpFrom changes it.
    if (pItem)
        pItem->setZValue(pAboveItem ? pAboveItem->zValue() : 0);
    RaiseZUpFrom(pAbove);
    pNode->pPrevious = pAbove;
    pNode->pNext = pAbove->pNext;
    if (pAbove->pNext)
        pAbove->pNext->pPrevious = pNode;
    pAbove->pNext = pNode;
}

void CKvMonScene5::InsertBelowFixed(tagKV_SCENE_LAYER* pNode, bool boAboveFrame)
{
    tagKV_SCENE_LAYER* pPassed = nullptr;
    // Passes the leading foreground layers, and frame templates too unless boAboveFrame is set.
    // With foreground, frame, photo from the top, a plain layer lands between frame and photo, and
    // an above-frame layer between foreground and frame.
    for (tagKV_SCENE_LAYER* p = m_pTopSceneLayer; p; p = p->pNext) {
        const bool boPass = (NodeStyle(p) & KV_LAYER_STYLE_FOREGROUND) ||
                            (!boAboveFrame && NodeDocType(p) == KV_DOC_FRAME_TEMPLATE);
        if (!boPass)
            break;
        pPassed = p;
    }
    if (pPassed)
        InsertBelow(pPassed, pNode);
    else
        InsertOnTop(pNode);
}

// ---- Adding layers -------------------------------------------------------------------------------

int CKvMonScene5::NewLayerNode(double dCenterX, double dCenterY, double dWidth, double dHeight, float fAngle,
                               unsigned char bDocType, void* pDoc, uint32_t lLayerUIStyle, uint32_t lLayerStyle,
                               const QString& strLayerName, unsigned char bRibbonType, tagKV_SCENE_LAYER** ppNode)
{
    CKvMonItem* pItem = new (std::nothrow) CKvMonItem(nullptr);
    if (!pItem)
        return -3;
    // Connected before InitialMonLayer, so a pixmap change signalled during initialisation already
    // reaches the scene.
    connect(pItem, SIGNAL(OnPixmapChange()), this, SLOT(LayerPixmapChange()));
    pItem->SetWorkingFolder(m_strWorkingFolder);
    // The number is used up even if initialisation fails, so layer IDs can have gaps.
    m_lLayerID++;
    const int iRet = pItem->InitialMonLayer(dCenterX, dCenterY, dWidth, dHeight, fAngle, bDocType, pDoc,
                                            lLayerUIStyle, lLayerStyle, strLayerName, bRibbonType, m_lLayerID);
    if (iRet != 1) {
        delete pItem;
        return iRet;
    }
    // Naming reads the document type and style from the item, so it has to wait until
    // InitialMonLayer has succeeded. The new item is not in the list yet.
    if (strLayerName.isEmpty())
        AutoSetLayerName(pItem);
    tagKV_SCENE_LAYER* pNode = NewNode(0, pItem);
    if (!pNode) {
        delete pItem;
        return -3;
    }
    *ppNode = pNode;
    return 1;
}

// Creates a layer item and places it by its style: a foreground layer on top, a background layer
// at the bottom, a frame template below the foreground and above-frame layers, and others below
// the fixed ones. Foreground, background and frame layers replace the one found before them.
int CKvMonScene5::AddLayerDoc(double dCenterX, double dCenterY, double dWidth, double dHeight, float fAngle,
                              unsigned char bDocType, void* pDoc, uint32_t lLayerUIStyle, uint32_t lLayerStyle,
                              QString strLayerName, unsigned char bRibbonType)
{
    // The negated comparisons also refuse NaN, which a test for <= 0 would let through. Type 4 is
    // refused because sub-scenes live in widget nodes, not in layer items.
    if (!(dWidth > 0) || !(dHeight > 0) || !pDoc || bDocType == 0 || bDocType == 4 || bDocType > 8 ||
        bRibbonType > 2)
        return -2;
    tagKV_SCENE_LAYER* pNode = nullptr;
    const int iRet = NewLayerNode(dCenterX, dCenterY, dWidth, dHeight, fAngle, bDocType, pDoc, lLayerUIStyle,
                                  lLayerStyle, strLayerName, bRibbonType, &pNode);
    if (iRet != 1)
        return iRet;
    CKvMonItem* pItem = NodeMonItem(pNode);
    if (m_pTopSceneLayer) {
        // If both style bits are set, foreground wins because it is tested first.
        if (lLayerStyle & KV_LAYER_STYLE_FOREGROUND) {
            if (void* pOld = GetLayer(2))
                DeleteLayer(pOld);
            InsertOnTop(pNode);
        } else if (lLayerStyle & KV_LAYER_STYLE_BACKGROUND) {
            if (void* pOld = GetLayer(3))
                DeleteLayer(pOld);
            // Deleting the old background may have emptied the list, in which case there is no
            // last node to insert below.
            if (tagKV_SCENE_LAYER* pLast = LastNode())
                InsertBelow(pLast, pNode);
            else
                InsertOnTop(pNode);
        } else if (bDocType == KV_DOC_FRAME_TEMPLATE) {
            if (void* pOld = GetLayer(4))
                DeleteLayer(pOld);
            tagKV_SCENE_LAYER* pPassed = nullptr;
            // Looks for the last layer in the leading run that belongs over the frame. With
            // foreground, above-frame text and photo from the top, the frame goes between text and
            // photo.
            for (tagKV_SCENE_LAYER* p = m_pTopSceneLayer; p; p = p->pNext) {
                if (!(NodeStyle(p) & (KV_LAYER_STYLE_FOREGROUND | KV_LAYER_STYLE_ABOVE_FRAME)))
                    break;
                pPassed = p;
            }
            if (pPassed)
                InsertBelow(pPassed, pNode);
            else
                InsertOnTop(pNode);
        } else {
            InsertBelowFixed(pNode, (lLayerStyle & KV_LAYER_STYLE_ABOVE_FRAME) != 0);
        }
    } else {
        InsertOnTop(pNode);
    }
    addItem(pItem);
    // SetWorkLayer looks the handle up in the layer tree, so the node must be linked before this
    // call.
    if (lLayerUIStyle & KV_UI_STYLE_SELECTABLE)
        SetWorkLayer(pNode);
    return 1;
}

// Adds a layer directly over a reference layer instead of by style. A null pRefLayer means the
// work layer, and the reference must be a layer item; a widget gives -2.
int CKvMonScene5::AddLayer(tagKV_SCENE_LAYER* pRefLayer, double dCenterX, double dCenterY, double dWidth,
                           double dHeight, float fAngle, unsigned char bDocType, void* pDoc, uint32_t lLayerUIStyle,
                           uint32_t lLayerStyle, QString strLayerName, unsigned char bRibbonType)
{
    if (!(dWidth > 0) || !(dHeight > 0) || !pDoc || bDocType == 0 || bDocType == 4 || bDocType > 7 ||
        bRibbonType > 2)
        return -2;
    tagKV_SCENE_LAYER* pRef = GetSceneLayer(pRefLayer);
    CKvMonItem* pRefItem = NodeMonItem(pRef);
    if (!pRefItem)
        return -2;
    tagKV_SCENE_LAYER* pNode = nullptr;
    const int iRet = NewLayerNode(dCenterX, dCenterY, dWidth, dHeight, fAngle, bDocType, pDoc, lLayerUIStyle,
                                  lLayerStyle, strLayerName, bRibbonType, &pNode);
    if (iRet != 1)
        return iRet;
    CKvMonItem* pItem = NodeMonItem(pNode);
    // A red-eye layer remembers its centre in the coordinates of the layer below.
    // SetRelativeLayerPosition maps that point back to the scene when the image moves, scales or
    // turns.
    if (bDocType == KV_DOC_REDEYE)
        pItem->SetReferencePoint(pRefItem->mapFromScene(pItem->sceneBoundingRect().center()));

    // Directly above the image layer and the red-eye layers already on it.
    tagKV_SCENE_LAYER* pTop = pRef;
    // Skipping the existing red-eye layers keeps them in one unbroken run above their image, which
    // SetRelativeLayerPosition relies on when it walks upward.
    while (pTop->pPrevious && NodeDocType(pTop->pPrevious) == KV_DOC_REDEYE && NodeMonItem(pTop->pPrevious))
        pTop = pTop->pPrevious;
    QGraphicsItem* pTopItem = NodeItem(pTop);
    pItem->setZValue(pTopItem ? pTopItem->zValue() + 1 : 0);
    // Raising must happen before the new node is linked and must start above pTop, or the new
    // layer would be lifted as well. A photo at 0 with a text at 1 becomes photo 0, new layer 1,
    // text 2.
    RaiseZUpFrom(pTop->pPrevious);
    AppendPreLayer(pTop, pNode);
    addItem(pItem);
    if (lLayerUIStyle & KV_UI_STYLE_SELECTABLE)
        SetWorkLayer(pNode);
    return 1;
}

// Builds a default name from the document type and a number one above the highest in use by layers
// of that type. Gaps are not filled: with Text1 and Text4 present the next name is Text5.
void CKvMonScene5::AutoSetLayerName(CKvMonItem* pMonItem)
{
    if (!pMonItem)
        return;
    const unsigned char bType = pMonItem->GetDocType();
    const uint32_t lStyle = pMonItem->GetLayerStyle();
    QString strBase;
    QString strPrefix;
    int iCount = 1;
    switch (bType) {
    case 1:
        strPrefix = QStringLiteral("PIP");
        if (lStyle & KV_LAYER_STYLE_FOREGROUND) {
            strBase = QStringLiteral("Foreground");
            iCount = 0;
        } else if (lStyle & KV_LAYER_STYLE_BACKGROUND) {
            strBase = QStringLiteral("Background");
            iCount = 0;
        } else {
            strBase = strPrefix;
        }
        break;
    case 2:
        strBase = strPrefix = QStringLiteral("Text");
        break;
    case 3:
        strBase = strPrefix = QStringLiteral("IP");
        break;
    case 5:
        strBase = strPrefix = QStringLiteral("Garnish");
        break;
    case 6:
        strBase = strPrefix = QStringLiteral("e-Frame");
        // The first frame gets the bare name. If another layer is already called e-Frame, its
        // empty rest counts as 0 and the new one becomes e-Frame1.
        iCount = 0;
        break;
    case 7:
        strBase = strPrefix = QStringLiteral("Image");
        break;
    default:
        break;
    }
    if (!strPrefix.isEmpty()) {
        for (tagKV_SCENE_LAYER* p = m_pTopSceneLayer; p; p = p->pNext) {
            CKvMonItem* pItem = NodeMonItem(p);
            if (!pItem || pItem == pMonItem || pItem->GetDocType() != bType)
                continue;
            const QString strName = pItem->GetName();
            if (!strName.startsWith(strPrefix))
                continue;
            const QString strRest = strName.mid(strPrefix.size());
            // A name counts only if nothing but digits follows the prefix, so a renamed layer such
            // as "Text copy" has no influence on the number.
            bool boDigits = true;
            for (QChar c : strRest)
                if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
                    boDigits = false;
                    break;
                }
            if (!boDigits)
                continue;
            // Numbers beyond the counter's range leave the count as it is.
            bool boOk = true;
            const qint64 iNumber = strRest.isEmpty() ? 0 : strRest.toLongLong(&boOk);
            // The bound lets iNumber + 1 still fit an int: 2147483646 gives 2147483647, and the
            // next higher number is ignored.
            if (boOk && iNumber < 0x7FFFFFFF && iNumber + 1 > iCount)
                iCount = int(iNumber + 1);
        }
    }
    pMonItem->SetName(iCount < 1 ? strBase : QStringLiteral("%1%2").arg(strBase).arg(iCount));
}

// ---- Geometry ------------------------------------------------------------------------------------

void CKvMonScene5::GetRotateSize(int dwSrcPPS, int dwSrcNOS, int& dwDstPPS, int& dwDstNOS, float fAngle)
{
    // Brings the angle into the range 0 to 360, with 360 itself left as it is and handled together
    // with 0 below.
    while (fAngle > 360.0f)
        fAngle -= 360.0f;
    while (fAngle < 0.0f)
        fAngle += 360.0f;
    // Rounding to a tenth of a degree lets nearly straight angles take the exact branches: 89.96
    // becomes 90 and simply swaps the sides.
    fAngle = float(int(fAngle * 10.0f + 0.5f)) / 10.0f;
    if (fAngle == 0.0f || fAngle == 360.0f || fAngle == 180.0f) {
        dwDstPPS = dwSrcPPS;
        dwDstNOS = dwSrcNOS;
        return;
    }
    if (fAngle == 90.0f || fAngle == 270.0f) {
        dwDstPPS = dwSrcNOS;
        dwDstNOS = dwSrcPPS;
        return;
    }
    const float fRad = fAngle * 3.14159265358979f / 180.0f;
    const float fCos = std::cos(fRad);
    const float fSin = std::sin(fRad);
    // The corners are pixel positions from 0 to size - 1, which is why 1 is added back at the end.
    // A 3 by 3 image at 45 degrees spans about -1.41 to 1.41 across and 0 to 2.83 down, giving 5
    // by 4.
    const float px[4] = {0.0f, float(dwSrcPPS - 1), float(dwSrcPPS - 1), 0.0f};
    const float py[4] = {0.0f, 0.0f, float(dwSrcNOS - 1), float(dwSrcNOS - 1)};
    float fMinU = 0, fMaxU = 0, fMinV = 0, fMaxV = 0;
    for (int i = 0; i < 4; ++i) {
        const float u = px[i] * fCos - py[i] * fSin;
        const float v = px[i] * fSin + py[i] * fCos;
        // The first corner sets all four limits, so the initial zeros never take part in the
        // result.
        if (i == 0 || u < fMinU)
            fMinU = u;
        if (i == 0 || u > fMaxU)
            fMaxU = u;
        if (i == 0 || v < fMinV)
            fMinV = v;
        if (i == 0 || v > fMaxV)
            fMaxV = v;
    }
    dwDstPPS = int(std::ceil(fMaxU) - std::floor(fMinU)) + 1;
    dwDstNOS = int(std::ceil(fMaxV) - std::floor(fMinV)) + 1;
}

// Returns 0 only for a null document. A type without a case returns 1 with a size of 0 by 0, so
// callers have to test the size, not just the result. bDocType must match the real class of pDoc,
// as it selects the cast.
int CKvMonScene5::GetOriginalSize(unsigned char bDocType, void* pDoc, int* piWidth, int* piHeight)
{
    *piWidth = 0;
    *piHeight = 0;
    if (!pDoc)
        return 0;
    switch (bDocType) {
    case 1:
    case 3:
    case 5:
    case 6:
    case 7:
        *piWidth = static_cast<CKvBmpDoc5*>(pDoc)->GetImageWidth();
        *piHeight = static_cast<CKvBmpDoc5*>(pDoc)->GetImageHeight();
        break;
    case 2: {
        // Text and barcode documents are measured by the image they deliver.
        const QImage image = static_cast<CKVTextDoc5*>(pDoc)->getImage();
        *piWidth = image.width();
        *piHeight = image.height();
        break;
    }
    case 8: {
        const QImage image = static_cast<CKVBarcode5*>(pDoc)->GetImage();
        *piWidth = image.width();
        *piHeight = image.height();
        break;
    }
    default:
        break;
    }
    return 1;
}

// Computes the size a document needs so that its bounding box after rotation fits the scene. The
// returned width and height are those of the unrotated layer. Each output may be null.
void CKvMonScene5::GetFitValue(unsigned char bDocType, void* pDoc, unsigned char bFitMode, float fAngle,
                               double* pdCenterX, double* pdCenterY, double* pdWidth, double* pdHeight)
{
    int w = 0, h = 0;
    GetOriginalSize(bDocType, pDoc, &w, &h);
    const double W = sceneRect().width();
    const double H = sceneRect().height();
    // The centre is derived from the scene's size alone, so it is the middle of a scene rectangle
    // that starts at 0, 0.
    if (pdCenterX)
        *pdCenterX = W / 2;
    if (pdCenterY)
        *pdCenterY = H / 2;
    double dW = 0, dH = 0;
    // A document without a size has no fitted size either.
    if (w > 0 && h > 0) {
        int rw = w, rh = h;
        if (fAngle != 0.0f && fAngle != 180.0f && fAngle != -180.0f)
            GetRotateSize(w, h, rw, rh, fAngle);
        // These factors tell how much rotation widens or heightens the box. A 400 by 200 image at
        // 90 degrees has fx 0.5 and fy 2. In a 600 by 600 scene fitWidth yields 1200 by 600, which
        // turned is 600 wide; fitHeight yields 600 by 300, which turned is 600 high.
        const double fx = double(rw) / w;
        const double fy = double(rh) / h;
        auto fitWidth = [&] {
            dW = W / fx;
            dH = h * dW / w;
        };
        auto fitHeight = [&] {
            dH = H / fy;
            dW = w * dH / h;
        };
        // True when the rotated box is relatively narrower than the scene. Fitting its width then
        // covers the scene, which is mode 3, and fitting its height keeps it inside, which is mode
        // 4. The test on H avoids a division by zero.
        const bool boNarrow = H > 0 && double(rw) / rh <= W / H;
        switch (bFitMode) {
        case 0:
            fitWidth();
            break;
        case 1:
            fitHeight();
            break;
        // Mode 2 takes the scene's size directly, without regard to proportions or angle.
        case 2:
            dW = W;
            dH = H;
            break;
        case 3:
            boNarrow ? fitWidth() : fitHeight();
            break;
        case 4:
            boNarrow ? fitHeight() : fitWidth();
            break;
        case 5:
            dW = w;
            dH = h;
            break;
        // An unknown mode leaves the size at 0 by 0, which AddLayerDoc then refuses with -2.
        default:
            break;
        }
    }
    if (pdWidth)
        *pdWidth = dW;
    if (pdHeight)
        *pdHeight = dH;
}

// ---- Photo layers from files ------------------------------------------------------------------------

int CKvMonScene5::ReadPhotoLayer(void* pLayer, const std::function<int(CKvBmpDoc5*, bool)>& read,
                                 const PhotoPlace& place, uint32_t lLayerUIStyle, const QString& strLayerName,
                                 unsigned char bRibbonType)
{
    // A handle that is not null only has to exist; the picture then goes into a new layer. The
    // present photo layer is reused only when pLayer is null.
    if (pLayer && !GetSceneLayer(pLayer))
        return -2;
    double dX = place.dCenterX, dY = place.dCenterY, dW = place.dWidth, dH = place.dHeight;
    if (!pLayer) {
        tagKV_SCENE_LAYER* pPhoto = GetBottomImageLayer();
        if (CKvMonItem* pItem = NodeMonItem(pPhoto)) {
            CKvBmpDoc5* pDoc = static_cast<CKvBmpDoc5*>(pItem->GetDoc());
            if (!pDoc)
                return -2;
            // The flag tells the reader function whether the document is meant for a new layer.
            const int iRet = read(pDoc, false);
            if (iRet != 1)
                return iRet;
            // The fitted size depends on the picture, so it can be computed only after reading.
            if (place.boFit)
                GetFitValue(KV_DOC_PHOTO, pDoc, place.bFitMode, place.fAngle, &dX, &dY, &dW, &dH);
            return SetLayerPosInfo(pPhoto, dX, dY, dW, dH, place.fAngle);
        }
    }
    CKVTool5 tool;
    CKvBmpDoc5* pDoc = static_cast<CKvBmpDoc5*>(tool.CreateRZ7Class(m_strWorkingFolder + QStringLiteral("/CKvBmpDoc5")));
    if (!pDoc)
        return -1;
    int iRet = read(pDoc, true);
    if (iRet != 1) {
        // The document came from CKVTool5 and must go back through it on this early exit too.
        tool.ReleaseRZ7Class(&pDoc);
        return iRet;
    }
    if (place.boFit)
        GetFitValue(KV_DOC_PHOTO, pDoc, place.bFitMode, place.fAngle, &dX, &dY, &dW, &dH);
    iRet = AddLayerDoc(dX, dY, dW, dH, place.fAngle, KV_DOC_PHOTO, pDoc, lLayerUIStyle, 0, strLayerName,
                       bRibbonType);
    // Released whatever AddLayerDoc returned, and only after that call has used the document.
    tool.ReleaseRZ7Class(&pDoc);
    if (place.boFit)
        emit SubSceneContentChanged(this);
    return iRet;
}

int CKvMonScene5::ReadImageFile(void* pLayer, QString strImageFile, unsigned char bFitMode,
                                uint32_t lMaxWidthHeight, unsigned char bScaleMode, float fAngle,
                                uint32_t lLayerUIStyle, QString strLayerName, unsigned char bRibbonType)
{
    strImageFile = GetFullFilePath(strImageFile);
    // Ignores the flag, so a new layer and the present photo layer are read the same way here. The
    // captures by reference hold because ReadPhotoLayer calls the function before it returns.
    const auto read = [&](CKvBmpDoc5* pDoc, bool) {
        return pDoc->ReadBmapFromImgFile(strImageFile, lMaxWidthHeight, bScaleMode);
    };
    return ReadPhotoLayer(pLayer, read, PhotoPlace::Fitted(bFitMode, fAngle), lLayerUIStyle, strLayerName,
                          bRibbonType);
}

int CKvMonScene5::ReadImageFile(void* pLayer, QString strImageFile, double dCenterX, double dCenterY,
                                double dWidth, double dHeight, float fAngle, uint32_t lMaxWidthHeight,
                                unsigned char bScaleMode, uint32_t lLayerUIStyle, QString strLayerName,
                                unsigned char bRibbonType)
{
    strImageFile = GetFullFilePath(strImageFile);
    // A new layer reads the file quickly; the bottom photo layer reads it whole.
    const auto read = [&](CKvBmpDoc5* pDoc, bool boNewLayer) {
        return boNewLayer ? pDoc->FastReadBmapFromImgFile(strImageFile, int(lMaxWidthHeight), bScaleMode)
                          : pDoc->ReadBmapFromImgFile(strImageFile, lMaxWidthHeight, bScaleMode);
    };
    return ReadPhotoLayer(pLayer, read, PhotoPlace::At(dCenterX, dCenterY, dWidth, dHeight, fAngle), lLayerUIStyle,
                          strLayerName, bRibbonType);
}

// ---- Finding layers ------------------------------------------------------------------------------

void* CKvMonScene5::GetLayer(unsigned char bLayerType)
{
    if (bLayerType == 0)
        return m_pWorkSceneLayer;
    // Returns the first match from the top among layer items; widgets are skipped and child lists
    // are not entered.
    for (tagKV_SCENE_LAYER* p = m_pTopSceneLayer; p; p = p->pNext) {
        CKvMonItem* pItem = NodeMonItem(p);
        if (!pItem)
            continue;
        switch (bLayerType) {
        case 1:
            if (pItem->GetDocType() == KV_DOC_PHOTO)
                return p;
            break;
        case 2:
            if (pItem->GetLayerStyle() & KV_LAYER_STYLE_FOREGROUND)
                return p;
            break;
        case 3:
            if (pItem->GetLayerStyle() & KV_LAYER_STYLE_BACKGROUND)
                return p;
            break;
        case 4:
            if (pItem->GetDocType() == KV_DOC_FRAME_TEMPLATE)
                return p;
            break;
        default:
            return nullptr;
        }
    }
    return nullptr;
}

bool CKvMonScene5::HasAnyLayer()
{
    return m_pTopSceneLayer != nullptr;
}

// ---- Placing -------------------------------------------------------------------------------------

int CKvMonScene5::SetLayerPosInfo(void* pLayer, double dCenterX, double dCenterY, double dWidth, double dHeight,
                                  float fAngle)
{
    tagKV_SCENE_LAYER* pNode = GetSceneLayer(pLayer);
    if (!pNode)
        return -2;
    if (CKvMonItem* pItem = NodeMonItem(pNode)) {
        double dOldX = 0, dOldY = 0, dOldW = 0, dOldH = 0;
        float fOldAngle = 0;
        // The old placement must be read before it is overwritten, since the red-eye layers are
        // adjusted by the difference.
        pItem->GetLayerPosition(&dOldX, &dOldY, &dOldW, &dOldH, &fOldAngle);
        pItem->SetLayerPosition(dCenterX, dCenterY, dWidth, dHeight, fAngle);
        // The item already has its new placement here, which the mapping of the red-eye centres
        // needs. Going from width 200 to 300 and from 10 to 40 degrees passes on a factor of 1.5
        // and a turn of 30. An old size of 0 gives the factor 1.
        SetRelativeLayerPosition(pNode, dOldW != 0 ? dWidth / dOldW : 1.0, dOldH != 0 ? dHeight / dOldH : 1.0,
                                 fAngle - fOldAngle);
    } else if (CMyMonWidget* pWidget = NodeWidget(pNode)) {
        pWidget->SetLayerPosition(dCenterX, dCenterY, dWidth, dHeight);
        CKvMonScene5* pSub = nullptr;
        pWidget->GetSubSceneInfo(nullptr, nullptr, &pSub);
        // Other widgets that show the same sub-scene take on the new size but keep their own
        // centres, because the sub-scene itself is resized once for all of them below.
        for (tagKV_SCENE_LAYER* p = m_pTopSceneLayer; p; p = p->pNext) {
            CMyMonWidget* pOther = NodeWidget(p);
            if (!pOther || pOther == pWidget)
                continue;
            CKvMonScene5* pOtherSub = nullptr;
            pOther->GetSubSceneInfo(nullptr, nullptr, &pOtherSub);
            if (pOtherSub != pSub)
                continue;
            double dX = 0, dY = 0;
            pOther->GetLayerPosition(&dX, &dY, nullptr, nullptr);
            pOther->SetLayerPosition(dX, dY, dWidth, dHeight);
        }
        if (pSub)
            pSub->ChangeMontWidthHeight(dWidth, dHeight, 0, 0, false, 0);
        emit ContentChanged(sceneRect());
    } else {
        return -2;
    }
    emit SubSceneContentChanged(this);
    return 1;
}

// Carries the red-eye layers along with the image they sit on. Returns 0 if the reference is not
// an image or photo layer, which SetLayerPosInfo ignores because other layers have nothing to
// carry.
int CKvMonScene5::SetRelativeLayerPosition(void* pRefLayer, double dXScale, double dYScale, float fRotate)
{
    tagKV_SCENE_LAYER* pNode = GetSceneLayer(pRefLayer);
    CKvMonItem* pImage = NodeMonItem(pNode);
    if (!pImage || (pImage->GetDocType() != KV_DOC_IMAGE && pImage->GetDocType() != KV_DOC_PHOTO))
        return 0;
    for (tagKV_SCENE_LAYER* p = pNode->pPrevious; p; p = p->pPrevious) {
        CKvMonItem* pRedEye = NodeMonItem(p);
        // The red-eye layers of an image lie directly above it, so the first layer of another kind
        // ends the run.
        if (!pRedEye || pRedEye->GetDocType() != KV_DOC_REDEYE)
            break;
        QPointF ptRef;
        pRedEye->GetReferencePoint(&ptRef);
        // The stored point is in image coordinates, so mapping it through the image's current
        // placement gives the new scene centre, rotation included.
        const QPointF ptCenter = pImage->mapToScene(ptRef);
        double dW = 0, dH = 0;
        float fAngle = 0;
        pRedEye->GetLayerPosition(nullptr, nullptr, &dW, &dH, &fAngle);
        pRedEye->SetLayerPosition(ptCenter.x(), ptCenter.y(), dW * dXScale, dH * dYScale, fAngle + fRotate);
    }
    return 1;
}

int CKvMonScene5::MoveLayer(void* pLayer, double dXOffset, double dYOffset)
{
    tagKV_SCENE_LAYER* pNode = GetSceneLayer(pLayer);
    if (CKvMonItem* pItem = NodeMonItem(pNode)) {
        double dX = 0, dY = 0, dW = 0, dH = 0;
        float fAngle = 0;
        pItem->GetLayerPosition(&dX, &dY, &dW, &dH, &fAngle);
        // Going through SetLayerPosInfo makes attached red-eye layers follow; with size and angle
        // unchanged they are only shifted.
        return SetLayerPosInfo(pNode, dX + dXOffset, dY + dYOffset, dW, dH, fAngle);
    }
    if (CMyMonWidget* pWidget = NodeWidget(pNode)) {
        double dX = 0, dY = 0, dW = 0, dH = 0;
        pWidget->GetLayerPosition(&dX, &dY, &dW, &dH);
        return SetLayerPosInfo(pNode, dX + dXOffset, dY + dYOffset, dW, dH, 0.0f);
    }
    return -2;
}

// With boAbsolute the factors refer to the original size, otherwise to the current one. For an
// original width of 400 shown at 200, a factor of 2 gives 800 when absolute and 400 when relative.
// Widgets are not scaled and give -2.
int CKvMonScene5::ScaleLayer(void* pLayer, double dXScale, double dYScale, bool boAbsolute)
{
    if (!(dXScale > 0) || !(dYScale > 0))
        return -2;
    tagKV_SCENE_LAYER* pNode = GetSceneLayer(pLayer);
    CKvMonItem* pItem = NodeMonItem(pNode);
    if (!pItem)
        return -2;
    double dX = 0, dY = 0, dW = 0, dH = 0;
    float fAngle = 0;
    pItem->GetLayerPosition(&dX, &dY, &dW, &dH, &fAngle);
    const double dOrgW = pItem->GetOrgWidth();
    const double dOrgH = pItem->GetOrgHeight();
    if (!boAbsolute) {
        // Turns the relative factor into an absolute one by multiplying it with the current scale,
        // so one formula serves both cases below.
        dXScale *= dOrgW > 0 ? dW / dOrgW : 1.0;
        dYScale *= dOrgH > 0 ? dH / dOrgH : 1.0;
    }
    return SetLayerPosInfo(pNode, dX, dY, dOrgW * dXScale, dOrgH * dYScale, fAngle);
}

int CKvMonScene5::RotateLayer(void* pLayer, float fRotateAngle, bool boAbsolute)
{
    tagKV_SCENE_LAYER* pNode = GetSceneLayer(pLayer);
    CKvMonItem* pItem = NodeMonItem(pNode);
    if (!pItem)
        return -2;
    double dX = 0, dY = 0, dW = 0, dH = 0;
    float fAngle = 0;
    pItem->GetLayerPosition(&dX, &dY, &dW, &dH, &fAngle);
    // The sum is not wrapped here: 350 plus 20 is passed on as 370.
    return SetLayerPosInfo(pNode, dX, dY, dW, dH, boAbsolute ? fRotateAngle : fAngle + fRotateAngle);
}

int CKvMonScene5::FitLayer(void* pLayer, unsigned char bFitMode)
{
    tagKV_SCENE_LAYER* pNode = GetSceneLayer(pLayer);
    CKvMonItem* pItem = NodeMonItem(pNode);
    if (!pItem)
        return -2;
    // The current angle is read first because the fitted size depends on it; the layer keeps that
    // angle.
    float fAngle = 0;
    pItem->GetLayerPosition(nullptr, nullptr, nullptr, nullptr, &fAngle);
    double dX = 0, dY = 0, dW = 0, dH = 0;
    GetFitValue(pItem->GetDocType(), pItem->GetDoc(), bFitMode, fAngle, &dX, &dY, &dW, &dH);
    return SetLayerPosInfo(pNode, dX, dY, dW, dH, fAngle);
}

// ---- Work layer ------------------------------------------------------------------------------------

int CKvMonScene5::SetWorkLayer(void* pLayer)
{
    tagKV_SCENE_LAYER* pNode = nullptr;
    // Null has to be handled here, because GetSceneLayer would translate it into the current work
    // layer and nothing would be cleared. An unknown handle leaves the work layer as it is.
    if (pLayer) {
        pNode = GetSceneLayer(pLayer);
        if (!pNode)
            return -2;
    }
    // The signal carries the scene rectangle of the layer that loses the role, or an empty one if
    // there was none.
    QRectF rcOld(0, 0, 0, 0);
    if (QGraphicsItem* pItem = NodeItem(m_pWorkSceneLayer))
        rcOld = pItem->sceneBoundingRect();
    // Set before the signal, so slots that ask for the work layer get the new one.
    m_pWorkSceneLayer = pNode;
    emit WorkingLayerChanged(rcOld);
    return 1;
}

// Decides whether LoopSetWorkLayer may stop at a layer. Only selectable layer items qualify, and a
// filter of 0 accepts them whatever their document type.
int CKvMonScene5::LoopPasses(tagKV_SCENE_LAYER* pNode, uint32_t lFilterDocType)
{
    CKvMonItem* pItem = NodeMonItem(pNode);
    if (!pItem || !(pItem->GetUIStyle() & KV_UI_STYLE_SELECTABLE))
        return 0;
    if (lFilterDocType == 0)
        return 1;
    // Red-eye and sub-scene layers never pass a filter here.
    const unsigned char bType = pItem->GetDocType();
    if (bType == KV_DOC_REDEYE || bType == KV_DOC_SUBSCENE)
        return 0;
    return (DocTypeFilterBit(bType) & lFilterDocType) ? 1 : 0;
}

int CKvMonScene5::LoopSetWorkLayer(bool boLoopDown, uint32_t lFilterDocType)
{
    tagKV_SCENE_LAYER* pStart = nullptr;
    // The search begins next to the work layer, so that layer is tried last. With A, B, C, work
    // layer B and the downward direction, the order is C, A, B.
    if (m_pWorkSceneLayer)
        pStart = boLoopDown ? m_pWorkSceneLayer->pNext : m_pWorkSceneLayer->pPrevious;
    if (!pStart)
        pStart = boLoopDown ? m_pTopSceneLayer : LastNode();
    tagKV_SCENE_LAYER* pFound = nullptr;
    tagKV_SCENE_LAYER* p = pStart;
    while (p) {
        if (LoopPasses(p, lFilterDocType)) {
            pFound = p;
            break;
        }
        p = boLoopDown ? p->pNext : p->pPrevious;
        // Wraps round at the end of the list; coming back to pStart means that each layer has been
        // tried once.
        if (!p)
            p = boLoopDown ? m_pTopSceneLayer : LastNode();
        if (p == pStart)
            break;
    }
    // If no layer passes, pFound is null and the work layer is cleared.
    SetWorkLayer(pFound);
    return 1;
}

// ---- Deleting ---------------------------------------------------------------------------------------

int CKvMonScene5::DeleteLayer(void* pLayer)
{
    DeleteRelativeLayer(pLayer);
    // Looked up after DeleteRelativeLayer, so the node is searched for in the tree as that call
    // leaves it.
    tagKV_SCENE_LAYER* pNode = GetSceneLayer(pLayer);
    if (!pNode)
        return -2;
    // Remembered now because the node is freed before the value is used.
    const bool boSubScene = pNode->bType == 1;
    if (QGraphicsItem* pItem = NodeItem(pNode))
        if (pItem->scene() == this)
            removeItem(pItem);
    // Unlinked before anything is emitted: a slot on the work-layer signal
    // that deletes this layer again finds no such layer.
    RemoveLayerLink(pNode);
    if (pNode == m_pWorkSceneLayer) {
        QRectF rcOld(0, 0, 0, 0);
        if (QGraphicsItem* pItem = NodeItem(pNode))
            rcOld = pItem->sceneBoundingRect();
        // Cleared before the signal, so a slot does not find the layer that is about to be freed.
        m_pWorkSceneLayer = nullptr;
        emit WorkingLayerChanged(rcOld);
    }
    ReleaseSceneLayer(pNode, true);
    // Runs after the release, when the deleted sub-scene layer is no longer in the list.
    if (boSubScene)
        RefreshSubSceneIndexInfo();
    return 1;
}

int CKvMonScene5::DeleteAllLayer()
{
    // The work layer is cleared while the items still exist, because SetWorkLayer reads the old
    // item's rectangle for its signal.
    SetWorkLayer(nullptr);
    // The list is detached before anything is destroyed, so code that runs meanwhile sees a scene
    // without layers.
    tagKV_SCENE_LAYER* pList = m_pTopSceneLayer;
    m_pTopSceneLayer = nullptr;
    m_pWorkSceneLayer = nullptr;
    // QGraphicsScene::clear deletes the items it holds. The nodes are therefore released with
    // boDeleteItem false, or those items would be deleted twice.
    clear();
    ReleaseSceneLayer(pList, false);
    return 1;
}

// ---- Reading layers -----------------------------------------------------------------------------------

int CKvMonScene5::GetLayerPosInfo(void* pLayer, double* pdCenterX, double* pdCenterY, double* pdWidth,
                                  double* pdHeight, float* pfAngle)
{
    if (!pdCenterX || !pdCenterY || !pdWidth || !pdHeight || !pfAngle)
        return -2;
    tagKV_SCENE_LAYER* pNode = GetSceneLayer(pLayer);
    if (CKvMonItem* pItem = NodeMonItem(pNode))
        return pItem->GetLayerPosition(pdCenterX, pdCenterY, pdWidth, pdHeight, pfAngle);
    // Widgets have no rotation here and report an angle of 0.
    if (CMyMonWidget* pWidget = NodeWidget(pNode)) {
        *pfAngle = 0.0f;
        return pWidget->GetLayerPosition(pdCenterX, pdCenterY, pdWidth, pdHeight);
    }
    return -2;
}

int CKvMonScene5::GetLayerDocType(void* pLayer, unsigned char* pbDocType)
{
    if (!pbDocType)
        return -2;
    tagKV_SCENE_LAYER* pNode = GetSceneLayer(pLayer);
    if (!NodeItem(pNode))
        return -2;
    *pbDocType = NodeDocType(pNode);
    return 1;
}

// A result of 1 does not promise a document, as the pointer may be null. GetLayerDocType tells how
// to cast it.
int CKvMonScene5::GetLayerDoc(void* pLayer, void** ppLayerDoc)
{
    if (!ppLayerDoc)
        return -2;
    tagKV_SCENE_LAYER* pNode = GetSceneLayer(pLayer);
    if (!NodeItem(pNode))
        return -2;
    *ppLayerDoc = NodeDoc(pNode);
    return 1;
}

// Returns a linked list of matching layers, topmost first, which the caller frees with
// ReleaseLayersInfo. No match gives 1 with a null list.
int CKvMonScene5::GetLayersInfo(uint32_t lFilterDocType, tagKV_LAYER_INFO** ppstKV_LAYER_INFO)
{
    if (!ppstKV_LAYER_INFO)
        return -2;
    *ppstKV_LAYER_INFO = nullptr;
    tagKV_LAYER_INFO* pLast = nullptr;
    for (tagKV_SCENE_LAYER* p = m_pTopSceneLayer; p; p = p->pNext) {
        if (!NodeItem(p))
            continue;
        const unsigned char bType = NodeDocType(p);
        // Unlike LoopPasses, this filter lets red-eye layers through when their bit is set, and
        // layers need not be selectable.
        if (lFilterDocType != 0 && !(DocTypeFilterBit(bType) & lFilterDocType))
            continue;
        tagKV_LAYER_INFO* pInfo = new (std::nothrow) tagKV_LAYER_INFO{};
        if (!pInfo) {
            // Running out of memory discards the entries built so far, so the caller gets a
            // complete list or none.
            ReleaseLayersInfo(*ppstKV_LAYER_INFO);
            *ppstKV_LAYER_INFO = nullptr;
            return -3;
        }
        pInfo->bDocType = bType;
        // The entry refers to the live node and document, so both pointers are valid only as long
        // as the layer exists.
        pInfo->pLayer = p;
        pInfo->lLayerID = NodeLayerID(p);
        pInfo->pDoc = NodeDoc(p);
        if (pLast)
            pLast->pNextKV_LAYER_INFO = pInfo;
        else
            *ppstKV_LAYER_INFO = pInfo;
        pLast = pInfo;
    }
    return 1;
}

// Frees the entries only, not the layers or documents they point to. A null list, which
// GetLayersInfo gives when nothing matches, returns -2.
int CKvMonScene5::ReleaseLayersInfo(tagKV_LAYER_INFO* pstKV_LAYER_INFO)
{
    if (!pstKV_LAYER_INFO)
        return -2;
    while (pstKV_LAYER_INFO) {
        tagKV_LAYER_INFO* pNext = pstKV_LAYER_INFO->pNextKV_LAYER_INFO;
        delete pstKV_LAYER_INFO;
        pstKV_LAYER_INFO = pNext;
    }
    return 1;
}

int CKvMonScene5::GetLayerUIStyle(void* pLayer, uint32_t* plUIStyle)
{
    if (!plUIStyle)
        return -2;
    tagKV_SCENE_LAYER* pNode = GetSceneLayer(pLayer);
    if (CKvMonItem* pItem = NodeMonItem(pNode)) {
        *plUIStyle = pItem->GetUIStyle();
        return 1;
    }
    if (CMyMonWidget* pWidget = NodeWidget(pNode)) {
        *plUIStyle = pWidget->GetUIStyle();
        return 1;
    }
    return -2;
}

// The scale is the current size divided by the original size: 200 shown from 400 is 0.5. An
// original size of 0 gives 1.0 instead of a division by zero, and widgets always report 1.0.
int CKvMonScene5::GetLayerScale(void* pLayer, double* pdXScale, double* pdYScale)
{
    if (!pdXScale || !pdYScale)
        return -2;
    tagKV_SCENE_LAYER* pNode = GetSceneLayer(pLayer);
    if (CKvMonItem* pItem = NodeMonItem(pNode)) {
        double dW = 0, dH = 0;
        pItem->GetLayerPosition(nullptr, nullptr, &dW, &dH, nullptr);
        const int iOrgW = pItem->GetOrgWidth();
        const int iOrgH = pItem->GetOrgHeight();
        *pdXScale = iOrgW > 0 ? dW / iOrgW : 1.0;
        *pdYScale = iOrgH > 0 ? dH / iOrgH : 1.0;
        return 1;
    }
    if (NodeWidget(pNode)) {
        *pdXScale = 1.0;
        *pdYScale = 1.0;
        return 1;
    }
    return -2;
}

// Delivers the four corners as they lie in the scene, so a rotated layer gives a rotated polygon.
// For a widget the call returns 1 but leaves the polygon unchanged.
int CKvMonScene5::GetLayerBounding(void* pLayer, QPolygonF* pPolygon)
{
    if (!pPolygon)
        return -2;
    tagKV_SCENE_LAYER* pNode = GetSceneLayer(pLayer);
    if (CKvMonItem* pItem = NodeMonItem(pNode)) {
        *pPolygon = pItem->mapToScene(QRectF(0, 0, pItem->GetOrgWidth(), pItem->GetOrgHeight()));
        return 1;
    }
    return NodeWidget(pNode) ? 1 : -2;
}

int CKvMonScene5::GetLayerBounding(void* pLayer, QRectF* pRect)
{
    if (!pRect)
        return -2;
    QGraphicsItem* pItem = NodeItem(GetSceneLayer(pLayer));
    if (!pItem)
        return -2;
    *pRect = pItem->sceneBoundingRect();
    return 1;
}

bool CKvMonScene5::PointInLayer(void* pLayer, QPointF ptScene)
{
    tagKV_SCENE_LAYER* pNode = GetSceneLayer(pLayer);
    if (CKvMonItem* pItem = NodeMonItem(pNode)) {
        // Testing against the mapped polygon keeps points out that lie in the upright bounding
        // rectangle but beside a rotated layer.
        const QPolygonF polygon = pItem->mapToScene(QRectF(0, 0, pItem->GetOrgWidth(), pItem->GetOrgHeight()));
        return polygon.containsPoint(ptScene, Qt::OddEvenFill);
    }
    if (CMyMonWidget* pWidget = NodeWidget(pNode))
        return pWidget->PointInLayer(ptScene);
    return false;
}

int CKvMonScene5::MapSceneToLayer(void* pLayer, QPointF ptScene, QPointF* pLayerPoint)
{
    if (!pLayerPoint)
        return -2;
    QGraphicsItem* pItem = NodeItem(GetSceneLayer(pLayer));
    if (!pItem)
        return -2;
    *pLayerPoint = pItem->mapFromScene(ptScene);
    return 1;
}

int CKvMonScene5::MapSceneToLayer(void* pLayer, float fSceneLength, float* pfLayerLength)
{
    if (!pfLayerLength)
        return -2;
    // A length is converted by mapping both ends of a horizontal scene segment and measuring
    // between them, which cancels the layer's offset. On a layer shown at half size, 10 scene
    // units become 20. The result is never negative.
    QPointF pt0, pt1;
    int iRet = MapSceneToLayer(pLayer, QPointF(0, 0), &pt0);
    if (iRet != 1)
        return iRet;
    iRet = MapSceneToLayer(pLayer, QPointF(fSceneLength, 0), &pt1);
    if (iRet != 1)
        return iRet;
    *pfLayerLength = float(QLineF(pt0, pt1).length());
    return 1;
}

int CKvMonScene5::GetLayerOrgSize(void* pLayer, uint32_t* plWidth, uint32_t* plHeight)
{
    if (!plWidth || !plHeight)
        return -2;
    tagKV_SCENE_LAYER* pNode = GetSceneLayer(pLayer);
    if (CKvMonItem* pItem = NodeMonItem(pNode)) {
        *plWidth = uint32_t(qMax(pItem->GetOrgWidth(), 0));
        *plHeight = uint32_t(qMax(pItem->GetOrgHeight(), 0));
        return 1;
    }
    if (CMyMonWidget* pWidget = NodeWidget(pNode)) {
        const QRectF rc = pWidget->boundingRect();
        *plWidth = uint32_t(qMax(rc.width(), 0.0));
        *plHeight = uint32_t(qMax(rc.height(), 0.0));
        return 1;
    }
    return -2;
}
