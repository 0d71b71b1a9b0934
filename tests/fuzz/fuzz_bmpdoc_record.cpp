// The bitmap document's record with its image, effect records and red-eye
// circles: loaded at full size and down-scaled, its effects applied, then
// saved and loaded again.

#include "FuzzSupport.h"

#include "CKvBmpDoc5.h"
#include "KVTool5.h"

#include <QFile>
#include <QImage>

#include <cstring>

namespace {

// Loads each input, by way of a work file, into a fresh plug-in document twice, once per mode.
// Only a load that returns 1 in the first mode goes on to the effects, the save and the reload
// into a second document. NewDoc and Release bracket the life of every document. The seeds are
// written by the same Save that the round trip uses, so they carry the layout that the plug-in
// itself produces.
CKvBmpDoc5* NewDoc()
{
    CKVTool5 tool;
    CKvBmpDoc5* p =
        static_cast<CKvBmpDoc5*>(tool.CreateRZ7Class(tessel::fuzz::ProgramFolder() + QStringLiteral("/CKvBmpDoc5")));
    if (p) {
        p->SetWorkingFolder(tessel::fuzz::ProgramFolder());
        p->SetRelativeLoadFolder(tessel::fuzz::WorkPath(QString()));
    }
    return p;
}

// Needs a tool object of its own, since the one that created the document ended with NewDoc.
void Release(CKvBmpDoc5*& p)
{
    CKVTool5 tool;
    tool.ReleaseRZ7Class(&p);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = tessel::fuzz::WriteInput(data, size);
    // The file is opened anew in each pass, so both loads start at its first byte.
    for (int iMode = 0; iMode < 2; ++iMode) {
        QFile file(path);
        if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
            return 0;
        CKvBmpDoc5* p = NewDoc();
        if (!p)
            return 0;
        const int iRet = iMode == 0 ? p->Load(&file, 0, 0) : p->Load(&file, 1, 24);
        if (iRet == 1 && iMode == 0) {
            QImage* pImage = p->GetImage();
            // Widening before the multiplication keeps a 50000 by 50000 image, 2500000000 pixels,
            // from overflowing int. Above 1000000 pixels only the effects are skipped; the save
            // and reload still run.
            if (pImage && qint64(pImage->width()) * pImage->height() <= 1000000) {
                p->DoIP(false, nullptr);
                QImage ip;
                p->GetIPImage(0xFFFFFFFFul, &ip, 1.0f);
            }
            QFile again(tessel::fuzz::WorkPath(QStringLiteral("again")));
            if (again.open(QIODevice::ReadWrite | QIODevice::Truncate) && p->Save(&again, true) == 1) {
                // The save has moved the position past what it wrote, and the reload has to begin
                // at the start.
                again.seek(0);
                CKvBmpDoc5* q = NewDoc();
                if (q)
                    q->Load(&again, 0, 0);
                Release(q);
            }
        }
        Release(p);
    }
    return 0;
}

int FuzzMakeSeeds(const QString& strFolder)
{
    bool ok = true;
    for (int iSeed = 0; iSeed < 3; ++iSeed) {
        CKvBmpDoc5* p = NewDoc();
        if (!p)
            return 1;
        QImage image(10, 8, iSeed == 1 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        image.fill(qRgba(180, 60, 40, 200));
        p->CreateFromImage(&image);
        if (iSeed == 0) {
            unsigned char sharpen[128] = {1, 0, 0, 0, 50};
            p->SetIP(IP_SHARPEN, sharpen, sizeof sharpen);
            unsigned char redEye[68] = {};
            const uint32_t circle[4] = {1, 5, 4, 2};
            std::memcpy(redEye, circle, sizeof circle);
            p->AddIPList(IP_LIST_RED_EYE, redEye, sizeof redEye);
            const float fGamma = 1.2f;
            p->SetIP(IP_GAMMA, const_cast<float*>(&fGamma), sizeof fGamma);
        } else if (iSeed == 1) {
            // The ID-photo records with a face rectangle and eye points.
            unsigned char idbbi[148] = {1};
            // The rectangle fills bytes 112 to 127 and the face values bytes 128 to 147, which is
            // the end of the 148-byte block.
            const int32_t rect[4] = {1, 1, 6, 5};
            std::memcpy(idbbi + 112, rect, sizeof rect);
            const float face[5] = {0.0f, 2.0f, 2.0f, 4.0f, 4.0f};
            std::memcpy(idbbi + 128, face, sizeof face);
            p->SetIP(IP_ID_BACKGROUND_BRIGHTNESS, idbbi, sizeof idbbi);
            unsigned char idbr[20] = {1, 0};
            // Offset 2 is not aligned for int32_t, so the values are copied with memcpy; they fill
            // bytes 2 to 17.
            const int32_t eyes[4] = {3, 3, 7, 3};
            std::memcpy(idbr + 2, eyes, sizeof eyes);
            p->SetIP(IP_ID_BACKGROUND_REMOVAL, idbr, sizeof idbr);
            unsigned char old[64] = {};
            const int32_t v = 1000;
            std::memcpy(old, &v, 4);
            old[4] = 1;
            p->SetIP(IP_OLD_EFFECT, old, sizeof old);
        } else {
            unsigned char contrast[128] = {1, 0, 0, 0, 20};
            p->SetIP(IP_CONTRAST, contrast, sizeof contrast);
            unsigned char br[128] = {1, 0, 0, 0, 30};
            p->SetIP(IP_BACKGROUND_REMOVAL, br, sizeof br);
        }
        QFile file(tessel::fuzz::WorkPath(QStringLiteral("seed")));
        ok &= file.open(QIODevice::ReadWrite | QIODevice::Truncate) && p->Save(&file, true) == 1;
        // Closing flushes the buffered bytes, which ReadFile then reads through a second handle.
        file.close();
        Release(p);
        ok &= tessel::fuzz::WriteSeed(strFolder, QStringLiteral("bmpdoc%1.bin").arg(iSeed),
                                      tessel::fuzz::ReadFile(file.fileName()));
    }
    return ok ? 0 : 1;
}
