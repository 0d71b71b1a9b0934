// Scene files as they arrive with kiosk orders: loaded in full, loaded with
// down-scaled images and fast-loaded, then drawn (stored and rendered
// thumbnails, the montage picture, the reference-condition check) and saved
// and loaded again.

#include "FuzzSupport.h"

#include "CKVTextDoc5.h"
#include "CKvBmpDoc5.h"
#include "CKvMonScene5.h"
#include "KVTool5.h"

#include <QBitmap>
#include <QImage>

namespace {

// The top scene comes from the linked scene library; nested scenes and
// documents come from the plug-ins, as in the station.
CKvMonScene5* NewScene()
{
    // The caller owns this scene and frees it with delete, unlike scenes from Create(), which go
    // back through Release().
    CKvMonScene5* p = new CKvMonScene5(nullptr);
    p->SetWorkingFolder(tessel::fuzz::ProgramFolder());
    p->SetFileRelativeFolder(tessel::fuzz::WorkPath(QString()));
    return p;
}

// Drawing is what follows every load in the station; a page too large to
// draw in a fuzzing run's time is still loaded, checked and saved.
void Use(CKvMonScene5* p)
{
    p->GetThumbnail(0, 96);
    p->GetThumbnail(1, 64);
    double dW = 0, dH = 0;
    p->GetPixeWidthHeight(&dW, &dH);
    // The limit is inclusive: 2000 x 2000 is still drawn, 3000 x 2000 is not. If the sizes stay at
    // their initial 0, the picture is requested as well.
    if (dW * dH <= 4.0e6)
        p->GetMonImage();
    p->CheckReferenceCondition();
    tagKV_LAYER_INFO* pList = nullptr;
    // The list is handed back to the scene that supplied it, so this has to happen before the
    // caller deletes p.
    if (p->GetLayersInfo(0, &pList) == 1 && pList)
        p->ReleaseLayersInfo(pList);
}

} // namespace

// Queries the thumbnail by path on a scene that has loaded nothing, then runs each way of loading
// on a fresh scene, so no state carries over from one mode to the next.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = tessel::fuzz::WriteInput(data, size, QStringLiteral("in.kvs"));
    if (path.isEmpty())
        return 0;
    CKvMonScene5 probe(nullptr);
    bool boThumb = false;
    probe.HasThumbnail(path, &boThumb);
    QImage stored;
    probe.GetThumbnail(path, &stored);

    // Modes 0 and 1 double as the second argument of LoadFile; mode 2 takes the fast path with 48
    // instead.
    for (int iMode = 0; iMode < 3; ++iMode) {
        CKvMonScene5* p = NewScene();
        const int iRet = iMode == 2 ? p->FastLoadFile(path, 48) : p->LoadFile(path, uint32_t(iMode));
        // Runs whatever iRet says, so a scene left empty or half filled by a failed load has to
        // withstand drawing too.
        Use(p);
        // Only a successful full load is saved again. The copy is loaded by a second scene while
        // the first still exists, and that result is not compared with anything.
        if (iMode == 0 && iRet == 1) {
            const QString again = tessel::fuzz::WorkPath(QStringLiteral("again.kvs"));
            if (p->SaveFile(again, true, 0, true, true, 64) == 1) {
                CKvMonScene5* q = NewScene();
                q->LoadFile(again, 0);
                delete q;
            }
        }
        delete p;
    }
    return 0;
}

// ---- Seeds ---------------------------------------------------------------------------------

namespace {

// The cast is unchecked: T has to be the class that pName selects.
template <class T>
T* Create(const char* pName)
{
    CKVTool5 tool;
    return static_cast<T*>(tool.CreateRZ7Class(tessel::fuzz::ProgramFolder() + "/" + pName));
}

// Takes the pointer by reference because ReleaseRZ7Class wants the address of the pointer, not its
// value.
template <class T>
void Release(T*& p)
{
    CKVTool5 tool;
    tool.ReleaseRZ7Class(&p);
}

// The format decides whether transparency survives: an alpha of 128 is kept in ARGB32, while RGB32
// treats every pixel as opaque.
CKvBmpDoc5* NewBmp(int iW, int iH, QRgb rgb, bool boAlpha)
{
    CKvBmpDoc5* p = Create<CKvBmpDoc5>("CKvBmpDoc5");
    p->SetWorkingFolder(tessel::fuzz::ProgramFolder());
    QImage image(iW, iH, boAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image.fill(rgb);
    p->CreateFromImage(&image);
    return p;
}

// Uses up the caller's document: it is released once the layer is added. Since pDoc is a copy of
// the pointer, the caller's variable still holds the old address and must not be used afterwards,
// so finish setting up a document before passing it in.
template <class T>
void AddDoc(CKvMonScene5* p, T* pDoc, double dX, double dY, double dW, double dH, float fAngle, unsigned char bType,
            uint32_t lUI = 8, uint32_t lStyle = 0)
{
    p->AddLayerDoc(dX, dY, dW, dH, fAngle, bType, pDoc, lUI, lStyle, QStringLiteral("L"), 0);
    Release(pDoc);
}

// Saves to the work folder first and then copies the bytes out as a seed of the same name; a
// failed save writes no seed.
bool Save(CKvMonScene5* p, const QString& strFolder, const char* pName, bool boThumb)
{
    const QString path = tessel::fuzz::WorkPath(QString::fromLatin1(pName));
    if (p->SaveFile(path, boThumb, 0, true, true, 32) != 1)
        return false;
    return tessel::fuzz::WriteSeed(strFolder, QString::fromLatin1(pName), tessel::fuzz::ReadFile(path));
}

} // namespace

// Each block builds, saves and deletes its own scene. Because &= does not short-circuit, one
// failed seed does not stop the later ones, but it still makes the result 1.
int FuzzMakeSeeds(const QString& strFolder)
{
    bool ok = true;
    {
        CKvMonScene5* p = NewScene();
        p->InitialMont(300.0f, 0, 6, 4, 1, 1);
        ok &= Save(p, strFolder, "empty.kvs", false);
        delete p;
    }
    {
        // Photo with effects and a red-eye circle, text, garnish, reference
        // lines and conditions, user data, a stored thumbnail.
        CKvMonScene5* p = NewScene();
        p->InitialMont(100.0f, 0, 3, 2, 1, 1);
        CKvBmpDoc5* pPhoto = NewBmp(12, 8, qRgb(20, 120, 40), false);
        AddDoc(p, pPhoto, 150, 100, 120, 80, 12.5f, 7);
        void* pLayer = p->GetLayer(1);
        unsigned char sharpen[16] = {3, 0, 0, 0, 50, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
        p->SetLayerIP(pLayer, IP_SHARPEN, sharpen, sizeof(sharpen));
        unsigned char redEye[68] = {};
        const uint32_t circle[4] = {1, 4, 3, 2};
        // Fills the first 16 of the 68 bytes; the other 52 stay zero from the initializer.
        memcpy(redEye, circle, sizeof(circle));
        p->AddLayerIPList(pLayer, 0, redEye, sizeof(redEye));
        CKVTextDoc5* pText = Create<CKVTextDoc5>("CKvTextDoc5");
        KV_TextDoc text;
        // The four flags correspond to the four fields set below, so change flags and fields
        // together.
        text.lFlags = KV_TEXTDOC_TEXT | KV_TEXTDOC_POINTSIZE | KV_TEXTDOC_ARTTYPE | KV_TEXTDOC_LETTERSPACING;
        text.strText = QStringLiteral("Tessel");
        text.iPointSize = 12;
        text.iArtType = 3;
        text.iLetterSpacing = 2;
        pText->setProperty(&text);
        AddDoc(p, pText, 150, 40, 100, 30, -5.0f, 2);
        AddDoc(p, NewBmp(6, 6, qRgba(200, 0, 200, 128), true), 40, 160, 30, 30, 30, 5, 8, 4);
        p->AddReferenceLine(0, 1, 0.5f);
        p->AddReferenceLine(1, 0, 80.0f);
        p->AddReferenceCondition(0, 1, 0, 1, 60.0f, 20.0f);
        p->AddReferenceCondition(1, 3, 2, 1, 1.5f, 1.0f);
        p->AddReferenceCondition(2, 1, 0, 1, 90.0f, 40.0f);
        p->SetMonName(QStringLiteral("Seite"));
        QByteArray user("order 17");
        // The size passed is 8, the characters of "order 17" without the terminating zero.
        p->SetUserData(7, uint32_t(user.size()), user.data(), true);
        // The one seed here saved with a thumbnail, which gives the stored-thumbnail queries
        // something to find.
        ok &= Save(p, strFolder, "photo_text.kvs", true);
        delete p;
    }
    {
        // Nested scenes: two sub-scenes share one nested scene, a third has
        // its own with a mask.
        CKvMonScene5* p = NewScene();
        p->InitialMont(100.0f, 0, 300, 200, 0, 0);
        CKvMonScene5* pShared = Create<CKvMonScene5>("CKvMonScene5");
        pShared->SetWorkingFolder(tessel::fuzz::ProgramFolder());
        pShared->InitialMont(100.0f, 0, 60, 40, 0, 0);
        AddDoc(pShared, NewBmp(6, 4, qRgb(0, 0, 255), false), 30, 20, 60, 40, 0, 7);
        CKvMonScene5* pOther = Create<CKvMonScene5>("CKvMonScene5");
        pOther->SetWorkingFolder(tessel::fuzz::ProgramFolder());
        pOther->InitialMont(100.0f, 0, 30, 30, 0, 0);
        AddDoc(pOther, NewBmp(3, 3, qRgb(255, 0, 0), false), 15, 15, 30, 30, 45, 7);
        // The same pointer goes in twice, yet it came from one Create() and gets one Release(),
        // after its last use below.
        p->AddSubScene(10, 10, 60, 40, pShared, 8, false);
        p->AddSubScene(100, 10, 30, 20, pShared, 8, false);
        p->AddSubScene(110, 70, 30, 30, pOther, 8, false);
        QImage mask(8, 8, QImage::Format_Mono);
        mask.fill(1);
        // Index 2 counts from zero in the order of the AddSubScene calls and so means pOther;
        // reordering those calls would move the mask to another sub-scene.
        p->SetSubSceneMask(2, QBitmap::fromImage(mask), 2.0f, 2.0f);
        Release(pShared);
        Release(pOther);
        ok &= Save(p, strFolder, "nested.kvs", false);
        delete p;
    }
    return ok ? 0 : 1;
}
