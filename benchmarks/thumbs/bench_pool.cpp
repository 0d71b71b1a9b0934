// Pool benchmark: repaint frames of the pool's custom and grid styles over a
// work of many photos, the cost of filling a list that a pool shows, and the
// time until a list shown by the pool has read every thumbnail (beside
// vipsthumbnail on the same files, when installed). Each frame is the step
// plus a repaint of the viewport; rows give the median, the 95th percentile
// and the largest time in ms.
//
//     build/bench/bench_pool [photos] [photos read from files]
// (defaults 2000 and 200: the files are 3000 x 2000 JPEGs written first)

#include "CKvImgPool5.h"
#include "CKvListItem5.h"
#include "KVTool5.h"
#include "PhotoFiles.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

const QString kBin = QStringLiteral(TESSEL_BENCH_BIN_DIR);

struct Row
{
    std::vector<double> ms;
    void Print(const char* pszName) const
    {
        std::vector<double> v(ms.begin() + (ms.size() > 1 ? 1 : 0), ms.end()); // after the first frame
        std::sort(v.begin(), v.end());
        if (v.empty())
            return;
        std::printf("%-58s median %7.2f  p95 %7.2f  max %7.2f ms  (%zu frames)\n", pszName, v[v.size() / 2],
                    v[std::min(v.size() - 1, v.size() * 95 / 100)], v.back(), v.size());
    }
};

class Owner : public QObject
{
    Q_OBJECT
public:
    CKvListItem5* m_pList = nullptr;
    QSet<int> read;
public slots:
    void draw(P_CUSTOM_ITEM_DRAW_INFO p)
    {
        const QPixmap thumb = m_pList->GetItemThumb(p->iItemIndex);
        if (!thumb.isNull())
            p->pPainter->drawPixmap(QRect(0, 0, p->iWidth, p->iHeight), thumb);
        p->pPainter->setPen(QPen(QColor(40, 120, 200), 3));
        p->pPainter->drawRect(1, 1, p->iWidth - 3, p->iHeight - 3);
    }
    void onRead(int i) { read.insert(i); }
};

CKvListItem5* NewList(int iThumb)
{
    CKvListItem5* p = static_cast<CKvListItem5*>(CKVTool5().CreateRZ7Class(kBin + "/CKVListItem5"));
    p->SetThumbSize(iThumb, iThumb);
    return p;
}

CKvImgPool5* NewPool()
{
    return static_cast<CKvImgPool5*>(CKVTool5().CreateRZ7Class(kBin + "/CKVImgPool5"));
}

tagTHUMB_AREA_TYPE_1 Area(int iStyles, int across, int down, int w, int h)
{
    tagTHUMB_AREA_TYPE_1 a;
    std::memset(&a, 0, sizeof(a));
    a.dwCheck = 3;
    a.dwSize = THUMB_AREA_TYPE_1_SIZE;
    a.byShowStyles = quint8(iStyles);
    a.byPictureArea = 1;
    a.byShowIndex = 1;
    a.byMultiSelect = 1;
    a.byOwnerMouse = iStyles == 8;
    a.wCellsAcross = quint16(across);
    a.wCellsDown = quint16(down);
    a.dwCellWidth = w;
    a.dwCellHeight = h;
    return a;
}

void Fill(CKvListItem5* pList, int n, int iThumb)
{
    QPixmap pix(iThumb, iThumb * 2 / 3);
    pix.fill(QColor(60, 120, 200));
    for (int i = 0; i < n; ++i)
        pList->AddFileWithThumb(QStringLiteral("/photos/IMG_%1.JPG").arg(i, 5, 10, QLatin1Char('0')), pix, -1);
}

template <class F>
double Time(F f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

void Click(QGraphicsScene* pScene, QPointF pos)
{
    for (QEvent::Type t : {QEvent::GraphicsSceneMousePress, QEvent::GraphicsSceneMouseRelease}) {
        QGraphicsSceneMouseEvent ev(t);
        ev.setScenePos(pos);
        ev.setButton(Qt::LeftButton);
        ev.setButtons(t == QEvent::GraphicsSceneMousePress ? Qt::LeftButton : Qt::NoButton);
        QCoreApplication::sendEvent(pScene, &ev);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The plug-ins the list loads by name come from the build's program folder.
    if (qEnvironmentVariableIsEmpty("TESSEL_PROGRAM_DIR"))
        qputenv("TESSEL_PROGRAM_DIR", TESSEL_BENCH_BIN_DIR);
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const int N = argc > 1 ? std::max(10, std::atoi(argv[1])) : 2000;
    const int iFiles = argc > 2 ? std::max(10, std::atoi(argv[2])) : 200;
    QWidget window;
    window.resize(1280, 1024);
    window.show();
    CKVTool5 tool;
    // Frames are painted only once the window system shows the window.
    auto settle = [&] {
        for (int k = 0; k < 200 && !(window.windowHandle() && window.windowHandle()->isExposed()); ++k)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        for (int k = 0; k < 5; ++k)
            QCoreApplication::processEvents();
    };

    // ---- Custom style in the work dialog's 1280 x 1024 geometry -------------------
    {
        CKvListItem5* pList = NewList(461);
        Fill(pList, N, 461);
        CKvImgPool5* pPool = NewPool();
        tagTHUMB_AREA_TYPE_1 a = Area(8, 3, 2, 260, 240);
        pPool->Initial(&a, kBin + "/Skins/CKVWorkImageDlg/ImgPool5", &window, QPoint(120, 125), QSize(1040, 630));
        Owner owner;
        owner.m_pList = pList;
        QObject::connect(pPool, SIGNAL(customDraw(P_CUSTOM_ITEM_DRAW_INFO)), &owner, SLOT(draw(P_CUSTOM_ITEM_DRAW_INFO)));
        pPool->SetListItem(pList);
        settle();
        Row turn, thumb, click;
        const int iPages = pPool->GetTtlPageNumbers();
        for (int k = 0; k < std::min(iPages, 300); ++k)
            turn.ms.push_back(Time([&] {
                pPool->Turn(true);
                pPool->viewport()->repaint();
            }));
        for (int k = 0; k < 300; ++k)
            thumb.ms.push_back(Time([&] {
                QMetaObject::invokeMethod(pPool->scene(), "thumbReady", Q_ARG(int, pPool->GetFirstCellndex() + k % 6));
                pPool->viewport()->repaint();
            }));
        for (int k = 0; k < 200; ++k)
            click.ms.push_back(Time([&] {
                Click(pPool->scene(), QPointF(150 + 340 * (k % 3), 150));
                pPool->viewport()->repaint();
            }));
        turn.Print("custom 3x2 260x240, page jump Turn(true)");
        thumb.Print("custom 3x2 260x240, a thumbnail arriving");
        click.Print("custom 3x2 260x240, a click (selection over all items)");
        tool.ReleaseRZ7Class(&pPool);
        tool.ReleaseRZ7Class(&pList);
    }

    // ---- Grid 6 x 4 of 160 x 150, line by line with the scroll bar ----------------
    {
        QTemporaryDir skin;
        QFile::copy(kBin + "/Skins/CKVWorkImageDlg/ImgPool5/ImgPool5.ini", skin.filePath("ImgPool5.ini"));
        QFile ini(skin.filePath("ImgPool5.ini"));
        ini.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        ini.open(QIODevice::ReadOnly);
        QByteArray text = ini.readAll();
        ini.close();
        text.replace("<UpLeftOrBottomRight>0<", "<UpLeftOrBottomRight>1<");
        ini.open(QIODevice::WriteOnly | QIODevice::Truncate);
        ini.write(text);
        ini.close();
        CKvListItem5* pList = NewList(220);
        Fill(pList, N, 220);
        CKvImgPool5* pPool = NewPool();
        tagTHUMB_AREA_TYPE_1 a = Area(1, 6, 4, 160, 150);
        a.byNameFlags = 2;
        a.byShowCopies = 1;
        a.byPictureArea = 3;
        a.byScrollFlags = SCROLL_BY_LINE | SCROLL_NO_WRAP;
        pPool->Initial(&a, skin.path(), &window, QPoint(0, 0), QSize(1000, 640));
        pPool->SetListItem(pList);
        settle();
        QScrollBar* pBar = pPool->findChild<QScrollBar*>(QString(), Qt::FindDirectChildrenOnly);
        Row scroll;
        if (!pBar || pBar->maximum() < 1)
            std::printf("grid: no scroll bar to drive (%p)\n", static_cast<void*>(pBar));
        if (pBar)
            for (int p = 1; p <= pBar->maximum(); ++p)
                scroll.ms.push_back(Time([&] {
                    pBar->setValue(p);
                    pPool->viewport()->repaint();
                }));
        scroll.Print("grid 6x4 160x150, one line with the scroll bar");
        tool.ReleaseRZ7Class(&pPool);
        tool.ReleaseRZ7Class(&pList);
    }

    // ---- Drags, their settle and button turns (grid and custom without owner mouse) ----
    for (int iStyle : {1, 8}) {
        CKvListItem5* pList = NewList(iStyle == 1 ? 220 : 461);
        Fill(pList, N, iStyle == 1 ? 220 : 461);
        CKvImgPool5* pPool = NewPool();
        tagTHUMB_AREA_TYPE_1 a = iStyle == 1 ? Area(1, 6, 4, 160, 150) : Area(8, 3, 2, 260, 240);
        a.byOwnerMouse = 0;
        a.byNameFlags = 2;
        a.byShowCopies = 1;
        const QSize size = iStyle == 1 ? QSize(1000, 640) : QSize(1040, 630);
        pPool->Initial(&a, kBin + "/Skins/CKVWorkImageDlg/ImgPool5", &window, QPoint(0, 0), size);
        Owner owner;
        owner.m_pList = pList;
        QObject::connect(pPool, SIGNAL(customDraw(P_CUSTOM_ITEM_DRAW_INFO)), &owner, SLOT(draw(P_CUSTOM_ITEM_DRAW_INFO)));
        pPool->SetListItem(pList);
        settle();
        QGraphicsScene* pScene = pPool->scene();
        auto send = [&](QEvent::Type t, QPointF pos) {
            QGraphicsSceneMouseEvent ev(t);
            ev.setScenePos(pos);
            ev.setButton(Qt::LeftButton);
            ev.setButtons(t == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
            QCoreApplication::sendEvent(pScene, &ev);
        };
        Row drag;
        QPointF at(size.width() / 2.0 + 3, size.height() / 2.0 + 3);
        send(QEvent::GraphicsSceneMousePress, at);
        const int iMoves = 20 * size.width() / 10;
        for (int k = 0; k < iMoves; ++k) {
            at += QPointF(-10, 0);
            if (at.x() < 20) {
                send(QEvent::GraphicsSceneMouseRelease, at);
                at = QPointF(size.width() - 20, at.y());
                send(QEvent::GraphicsSceneMousePress, at);
            }
            drag.ms.push_back(Time([&] {
                send(QEvent::GraphicsSceneMouseMove, at);
                pPool->viewport()->repaint();
            }));
        }
        send(QEvent::GraphicsSceneMouseRelease, at);
        // The settle runs on the animator's timer (not timed here).
        QElapsedTimer wait;
        wait.start();
        while (!pPool->IsSafeWork() && wait.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const char* pszName = iStyle == 1 ? "grid 6x4 160x150" : "custom 3x2 260x240 (no owner mouse)";
        drag.Print((QByteArray(pszName) + ", drag in 10-pixel moves").constData());
        tool.ReleaseRZ7Class(&pPool);
        tool.ReleaseRZ7Class(&pList);
    }

    // ---- Filling a list that a pool shows -----------------------------------------
    {
        CKvListItem5* pAlone = NewList(461);
        const double dAlone = Time([&] { Fill(pAlone, N, 461); });
        tool.ReleaseRZ7Class(&pAlone);
        CKvListItem5* pShown = NewList(461);
        CKvImgPool5* pPool = NewPool();
        tagTHUMB_AREA_TYPE_1 a = Area(8, 3, 2, 260, 240);
        pPool->Initial(&a, kBin + "/Skins/CKVWorkImageDlg/ImgPool5", &window, QPoint(120, 125), QSize(1040, 630));
        pPool->SetListItem(pShown);
        settle();
        const double dShown = Time([&] {
            Fill(pShown, N, 461);
            QCoreApplication::processEvents();
            pPool->GetTtlPageNumbers();
        });
        std::printf("%-58s %8.1f ms shown, %8.1f ms alone, ratio %.2f (target <= 1.5)\n", "filling with AddFileWithThumb",
                    dShown, dAlone, dAlone > 0 ? dShown / dAlone : 0.0);
        tool.ReleaseRZ7Class(&pPool);
        tool.ReleaseRZ7Class(&pShown);
    }

    // ---- Thumbnails read from files -----------------------------------------------
    {
        QTemporaryDir photos;
        const QImage picture = tessel::test::MakePicture(3000, 2000, QColor(120, 90, 60));
        const QByteArray jpeg = tessel::test::EncodeJpeg(picture, 88);
        QStringList files;
        for (int i = 0; i < iFiles; ++i) {
            files << photos.filePath(QStringLiteral("P%1.JPG").arg(i, 5, 10, QLatin1Char('0')));
            tessel::test::WriteBytes(files.last(), jpeg);
        }
        CKvListItem5* pList = NewList(461);
        pList->Initial(photos.path(), QStringLiteral("CKvImgRW5"));
        pList->SetUseExif(false);
        CKvImgPool5* pPool = NewPool();
        tagTHUMB_AREA_TYPE_1 a = Area(8, 3, 2, 260, 240);
        pPool->Initial(&a, kBin + "/Skins/CKVWorkImageDlg/ImgPool5", &window, QPoint(120, 125), QSize(1040, 630));
        Owner owner;
        owner.m_pList = pList;
        QObject::connect(pList, SIGNAL(sendReadImageIndex(int)), &owner, SLOT(onRead(int)));
        pPool->SetListItem(pList);
        QElapsedTimer t;
        t.start();
        pList->StartReadThumb();
        pList->InsertFolder(photos.path(), LIST_TYPE_JPG, false, false, true);
        auto allRead = [&] {
            if (pList->GetItemCnt() < iFiles)
                return false;
            for (int i = 0; i < iFiles; ++i)
                if (pList->GetItemThumbImage(i).isNull())
                    return false;
            return true;
        };
        const qint64 llLimit = qEnvironmentVariableIntValue("BENCH_POOL_LIMIT_MS") > 0 ? qEnvironmentVariableIntValue("BENCH_POOL_LIMIT_MS") : 1800000;
        while (!allRead() && t.elapsed() < llLimit) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
        const double dPool = double(t.nsecsElapsed()) / 1e6;
        const bool boAll = allRead();
        if (!boAll) {
            int iRead = 0;
            for (int i = 0; i < pList->GetItemCnt(); ++i)
                iRead += pList->GetItemThumbImage(i).isNull() ? 0 : 1;
            std::printf("not finished: %d items, %d thumbnails\n", pList->GetItemCnt(), iRead);
        }
        pList->StopReadThumb();
        tool.ReleaseRZ7Class(&pPool);
        tool.ReleaseRZ7Class(&pList);
        double dVips = -1;
        const QString strVips = QStringLiteral("/usr/bin/vipsthumbnail");
        if (QFile::exists(strVips)) {
            QTemporaryDir out;
            QStringList args = {QStringLiteral("-s"), QStringLiteral("461"), QStringLiteral("-o"), out.path() + "/%s.jpg"};
            args << files;
            QElapsedTimer v;
            v.start();
            QProcess::execute(strVips, args);
            dVips = double(v.nsecsElapsed()) / 1e6;
        }
        std::printf("%-58s %8.1f ms pool (%d of %d read), %8.1f ms vipsthumbnail, ratio %.2f (target <= 1.0)\n",
                    "thumbnails of 3000x2000 photos, 461 px", dPool, boAll ? iFiles : 0, iFiles, dVips,
                    dVips > 0 ? dPool / dVips : 0.0);
    }
    return 0;
}

#include "bench_pool.moc"
