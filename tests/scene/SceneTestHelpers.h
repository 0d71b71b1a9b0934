/*
 * Creates scenes, bitmap documents and barcodes through the plug-in tool from the built program
 * folder, and fills them with a size, a plain colour or a text. A creator returns null when the
 * tool makes nothing. The caller owns the result and gives it back through Release, which passes
 * the pointer by address.
 */
#ifndef SCENE_TEST_HELPERS_H
#define SCENE_TEST_HELPERS_H

// Plug-in objects for the scene tests, made and released through the
// framework from the built program folder.

#include "CKVBarcode5.h"
#include "CKvBmpDoc5.h"
#include "CKvMonScene5.h"
#include "KVTool5.h"
#include "TestSupport.h"

#include <QImage>

inline QString ProgramFolder()
{
    return tessel::test::BuiltProgramFolder();
}

inline CKvMonScene5* NewScene(double dW = 1800, double dH = 1200)
{
    CKVTool5 tool;
    CKvMonScene5* p = static_cast<CKvMonScene5*>(tool.CreateRZ7Class(ProgramFolder() + "/CKvMonScene5"));
    if (p) {
        p->SetWorkingFolder(ProgramFolder());
        // A width of 0 skips the set-up, for tests that call InitialMont themselves.
        if (dW > 0)
            p->InitialMont(300.0f, 0, dW, dH, 0, 0);
    }
    return p;
}

inline CKvBmpDoc5* NewBmp(int iW, int iH, QColor color = Qt::red)
{
    CKVTool5 tool;
    CKvBmpDoc5* p = static_cast<CKvBmpDoc5*>(tool.CreateRZ7Class(ProgramFolder() + "/CKvBmpDoc5"));
    if (p) {
        QImage image(iW, iH, QImage::Format_RGB32);
        image.fill(color);
        p->CreateFromImage(&image);
    }
    return p;
}

inline CKVBarcode5* NewBarcode(const QString& strText)
{
    CKVTool5 tool;
    CKVBarcode5* p = static_cast<CKVBarcode5*>(tool.CreateRZ7Class(ProgramFolder() + "/CKVBarcode5"));
    if (p)
        p->SetBarcodeText(strText);
    return p;
}

template <class T>
void Release(T*& p)
{
    CKVTool5 tool;
    tool.ReleaseRZ7Class(&p);
}

#endif
