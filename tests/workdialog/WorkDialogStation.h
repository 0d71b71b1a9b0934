#ifndef WORK_DIALOG_STATION_H
#define WORK_DIALOG_STATION_H

// The work dialog's test fixture: works of generated pictures, the
// dialog's data block and the main window's values it points at, and small
// helpers to reach the dialog's widgets and paint one cell.

#include "CKVWorkImageDlg5.h"
#include "CKvImgPool5.h"
#include "CKvListItem5.h"
#include "CKvMonScene5.h"
#include "KVTool5.h"
#include "MinilabDialogs.h"
#include "MinilabImageInfo.h"
#include "MinilabWork.h"
#include "PhotoFiles.h"
#include "TestSupport.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QtTest>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace tessel::test::workdialog {

using tessel::test::BuiltProgramFolder;

template <class T>
T* Create(const QString& strFolder, const char* name)
{
    CKVTool5 tool;
    return static_cast<T*>(tool.CreateRZ7Class(strFolder + "/" + name));
}

// The dialog's data block pointing at the main window's values, its
// function buttons unassigned.
inline void PointDialogInfo(MINILAB_WORKDLG_INFO* pInfo, QList<MINILAB_WORK_INFO*>* pWorks, int* piCurrentWork,
                            int* piEditCounter)
{
    pInfo->pEditWorkList = pWorks;
    pInfo->piCurrentWork = piCurrentWork;
    pInfo->piEditCounter = piEditCounter;
    pInfo->strAppFolder = BuiltProgramFolder();
    for (auto& b : pInfo->functionButton)
        b.iIndex = -1;
}

// Works of generated pictures, the dialog's data block and the main
// window's values it points at. The dialog goes before the works.
struct Station
{
    QTemporaryDir dir;
    QList<MINILAB_WORK_INFO*> works;
    int iCurrentWork = 0;
    int iEditCounter = 0;
    MINILAB_WORKDLG_INFO info;
    std::unique_ptr<CKVWorkImageDlg5> dialog;

    Station() { PointDialogInfo(&info, &works, &iCurrentWork, &iEditCounter); }
    ~Station()
    {
        dialog.reset();
        qDeleteAll(works);
    }

    MINILAB_WORK_INFO* AddWork(const QList<QSize>& pictures, int iCode, int iSizeMask, int iCopies = 1)
    {
        auto* pWork = new MINILAB_WORK_INFO;
        pWork->iPaperCode = iCode;
        pWork->pItemList = Create<CKvListItem5>(BuiltProgramFolder(), "CKVListItem5");
        pWork->pItemList->SetAutoReadThumb(false);
        pWork->pItemList->SetThumbSize(220, 220);
        pWork->pItemList->Initial(dir.path(), BuiltProgramFolder() + "/CKvImgRW5");
        for (int i = 0; i < pictures.size(); ++i) {
            const QString strPath = dir.path() + QStringLiteral("/w%1_picture_%2.jpg").arg(works.size()).arg(i);
            tessel::test::WriteBytes(strPath, tessel::test::EncodeJpeg(tessel::test::MakePicture(
                                                  pictures[i].width(), pictures[i].height(), QColor(90, 120, 60))));
            pWork->pItemList->AddFile(strPath);
        }
        for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k) {
            pWork->boSize[k] = (iSizeMask >> k) & 1;
            pWork->iCopies[k] = pWork->boSize[k] ? iCopies : 0;
        }
        works.append(pWork);
        return pWork;
    }

    CKVWorkImageDlg5* Open(int w = 1280, int h = 1024)
    {
        dialog.reset();
        dialog.reset(new CKVWorkImageDlg5(&info, w, h, nullptr, Qt::Widget));
        return dialog.get();
    }

    MINILAB_IMAGE_INFO* MakeRecord(int i, int iWork = 0)
    {
        void* p = nullptr;
        works.at(iWork)->pItemList->GetItemData(i, &p);
        if (p)
            return static_cast<MINILAB_IMAGE_INFO*>(p);
        auto* pNew = new MINILAB_IMAGE_INFO;
        InitImageProcessParam(pNew);
        for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k)
            pNew->iPrintCount[k] = works.at(iWork)->iCopies[k];
        works.at(iWork)->pItemList->SetItemData(i, pNew);
        return pNew;
    }
};

// The work dialog over one work of a station (which keeps the work), its
// cells' thumbnails read first, on a screen of w x h.
struct DialogOverWork
{
    QList<MINILAB_WORK_INFO*> works;
    int iCurrentWork = 0;
    int iEditCounter = 0;
    MINILAB_WORKDLG_INFO info;
    std::unique_ptr<CKVWorkImageDlg5> dialog;

    explicit DialogOverWork(MINILAB_WORK_INFO* pWork, int w = 1280, int h = 1024) : works{pWork}
    {
        for (int i = 0; i < pWork->pItemList->GetItemCnt(); ++i)
            pWork->pItemList->LoadItemThumb(i);
        PointDialogInfo(&info, &works, &iCurrentWork, &iEditCounter);
        dialog = std::make_unique<CKVWorkImageDlg5>(&info, w, h, nullptr, Qt::Widget);
    }
    CKVWorkImageDlg5* get() const { return dialog.get(); }
    CKVWorkImageDlg5* operator->() const { return dialog.get(); }
};

// A scene file of one page of the given size with a picture filling it,
// saved with a thumbnail of iThumb pixels on its long side (none for 0);
// the path, or empty when it could not be written.
inline QString WriteSceneFile(const QString& strPath, QSize page, const QImage& picture, int iThumb)
{
    auto* pScene = Create<CKvMonScene5>(BuiltProgramFolder(), "CKvMonScene5");
    if (!pScene)
        return QString();
    QDir().mkpath(QFileInfo(strPath).path());
    QImage photo = picture;
    pScene->InitialMont(300, 0, page.width(), page.height(), 0, 0);
    pScene->CreateImageFromQImage(nullptr, &photo, 4, 0, 0, 0, 0x3F, QString(), 0);
    const int r = pScene->SaveFile(strPath, iThumb > 0, 0, true, false, iThumb);
    CKVTool5().ReleaseRZ7Class(&pScene);
    return r == 1 ? strPath : QString();
}

// The frame pictures of a frame template beside its scene file, as the
// template folders hold them: "print/<name>.png" of the page's size and
// "small/<name>.png" a quarter of it, a coloured border around a clear
// window. False when one could not be written.
inline bool WriteFramePictures(const QString& strTemplate, QSize page, QColor border = QColor(200, 30, 90))
{
    const QFileInfo info(strTemplate);
    QImage frame(page, QImage::Format_ARGB32);
    frame.fill(border);
    {
        QPainter painter(&frame);
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        const int b = std::min(page.width(), page.height()) / 9;
        painter.fillRect(QRect(b, b, page.width() - 2 * b, page.height() - 2 * b), Qt::transparent);
    }
    const QString strName = info.completeBaseName() + QStringLiteral(".png");
    return QDir().mkpath(info.path() + QStringLiteral("/print")) && QDir().mkpath(info.path() + QStringLiteral("/small")) &&
           frame.save(info.path() + QStringLiteral("/print/") + strName) &&
           frame.scaled(page / 4).save(info.path() + QStringLiteral("/small/") + strName);
}

template <class T = QWidget>
T* W(QObject* pDialog, const char* name)
{
    return pDialog->findChild<T*>(QString::fromLatin1(name));
}

// One cell painted into an image the size of the cell.
inline QImage PaintCell(CKVWorkImageDlg5* d, int iItem, int w = 260, int h = 240, float x = 10, float y = 20)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    tagCustomItemDrawInfo info{};
    info.iItemIndex = iItem;
    info.iCellPos = iItem % std::max(1, d->CellCount());
    info.iWidth = w;
    info.iHeight = h;
    info.fPosX = x;
    info.fPosY = y;
    info.pPainter = &painter;
    info.pOwner = d->ImagePool();
    d->OnDrawItem(&info);
    painter.end();
    return image;
}

inline bool Near(QColor a, QColor b, int tolerance = 12)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// A press or move as the pool reports it: item and scene positions equal
// (the tests place the item at the scene's origin).
struct MouseEvent
{
    QGraphicsSceneMouseEvent e;
    MouseEvent(QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons buttons) : e(type)
    {
        e.setPos(pos);
        e.setScenePos(pos);
        e.setButton(button);
        e.setButtons(buttons);
    }
};

inline void Press(CKVWorkImageDlg5* d, int item, QPointF pos, Qt::MouseButton button = Qt::LeftButton)
{
    MouseEvent m(QEvent::GraphicsSceneMousePress, pos, button, button);
    QVERIFY(QMetaObject::invokeMethod(d, "OnItemPress", Q_ARG(QGraphicsSceneMouseEvent*, &m.e), Q_ARG(int, item)));
}

inline void Move(CKVWorkImageDlg5* d, QPointF pos, Qt::MouseButtons buttons = Qt::LeftButton)
{
    MouseEvent m(QEvent::GraphicsSceneMouseMove, pos, Qt::NoButton, buttons);
    QVERIFY(QMetaObject::invokeMethod(d, "OnItemMouseMove", Q_ARG(QGraphicsSceneMouseEvent*, &m.e), Q_ARG(int, -1)));
}

// A program folder holding the built plug-ins and resources but one.
inline QString ProgramFolderWithout(const QTemporaryDir& dir, const QString& strMissing)
{
    const QString strRoot = dir.path() + "/program";
    QDir().mkpath(strRoot);
    const QDir built(BuiltProgramFolder());
    for (const QFileInfo& fi : built.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        if (!strMissing.isEmpty() && fi.completeBaseName() == strMissing)
            continue;
        QFile::link(fi.absoluteFilePath(), strRoot + "/" + fi.fileName());
    }
    return strRoot;
}


} // namespace tessel::test::workdialog

#endif
