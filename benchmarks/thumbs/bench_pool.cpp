// Pool benchmark (Google Benchmark): repaint frames of the pool's custom and
// grid styles over a work of many photos, the cost of filling a list that a
// pool shows, and the time until a list shown by the pool has read every
// thumbnail (beside vipsthumbnail on the same files, when installed).
//   thumbs/pool/custom/turn           custom 3x2 260x240 in the work dialog's
//                                     geometry, a page jump Turn(true)
//   thumbs/pool/custom/thumb_ready    the same, a thumbnail arriving
//   thumbs/pool/custom/click          the same, a click (the selection over
//                                     all items)
//   thumbs/pool/grid/scroll_line      grid 6x4 160x150, one line with the
//                                     scroll bar (through the whole strip),
//                                     the view's and the bar's repaint
//   thumbs/pool/grid/drag, thumbs/pool/custom/drag
//                                     10-pixel drag moves (the custom style
//                                     without owner mouse)
//   thumbs/pool/grid/settle, thumbs/pool/custom/settle
//                                     the settle ticks after drags across
//                                     the strip
//   thumbs/pool/grid/turn, thumbs/pool/custom/turn_animated
//                                     the ticks of animated page turns by
//                                     the next button
//   thumbs/pool/flow/scroll           the flow's 30 ms ticks (layout and
//                                     repaint) over 50 items, each a photo
//                                     file of its own, scrolls of 7 items
//                                     each ending with a 400 x 400 big
//                                     picture read
//   thumbs/pool/load_big_image        the flow's big picture of 20 photos of
//                                     6000 x 4000, per photo, beside
//                                     ".../peer:vipsthumbnail" (-s 400)
//   thumbs/pool/fill                  AddFileWithThumb of every photo into a
//                                     list that a pool shows, beside
//                                     ".../peer:unshown_list", the same calls
//                                     on a list that no pool shows
//   thumbs/pool/read_thumbnails       3000x2000 photos read into 461 px
//                                     thumbnails by a list the pool shows,
//                                     beside ".../peer:vipsthumbnail"
// A frame figure is one frame a repetition (the step plus a repaint of the
// viewport, manual wall time; the CPU time is the frame's as well), its
// fixture made once with an untimed first frame, so the library's aggregates
// are the frames' median, 95th percentile ("p95") and largest time ("max"),
// of wall and of CPU time. Before each frame the event loop runs once, as it
// does between a scene's ticks (the repaints a step queued; the flow reads
// the big picture of a scroll's end ahead there, a few milliseconds a
// time); the counter "between_ms" is its time. The other figures: a whole
// fill or read a repetition.
//
//     build/bench/bench_pool [--benchmark_filter=REGEX]
// TESSEL_BENCH_PHOTOS (default 2000) photos in the lists, TESSEL_BENCH_FILES
// (default 2000) photo files read, made when that figure first runs. The
// photo files are photo-like (light, objects, texture and a camera's grain),
// not flat fills, so they decode as slowly as a camera's JPEGs do.

#include "BenchSupport.h"
#include "CameraPhotos.h"
#include "CKvImgPool5.h"
#include "CKvListItem5.h"
#include "KVTool5.h"
#include "PhotoFiles.h"
#include "ThumbFlowScene.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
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
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using tessel::bench::SecondsSince;

int g_iPhotos = 2000;
int g_iFiles = 2000;
QWidget* g_pWindow = nullptr;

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
    auto* p = tessel::bench::CreatePlugin<CKvListItem5>("CKVListItem5");
    if (p)
        p->SetThumbSize(iThumb, iThumb);
    return p;
}

QString PoolSkin()
{
    return tessel::bench::ProgramFolder() + "/Skins/CKVWorkImageDlg/ImgPool5";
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
    const QPixmap pix = QPixmap::fromImage(tessel::bench::MakeCameraPhoto(iThumb, iThumb * 2 / 3, 7));
    for (int i = 0; i < n; ++i)
        pList->AddFileWithThumb(QStringLiteral("/photos/IMG_%1.JPG").arg(i, 5, 10, QLatin1Char('0')), pix, -1);
}

// A left-button event straight to a scene.
void SendMouse(QGraphicsScene* pScene, QEvent::Type t, QPointF pos)
{
    QGraphicsSceneMouseEvent ev(t);
    ev.setScenePos(pos);
    ev.setButton(Qt::LeftButton);
    ev.setButtons(t == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
    QCoreApplication::sendEvent(pScene, &ev);
}

void Click(QGraphicsScene* pScene, QPointF pos)
{
    for (QEvent::Type t : {QEvent::GraphicsSceneMousePress, QEvent::GraphicsSceneMouseRelease})
        SendMouse(pScene, t, pos);
}

// Frames are painted only once the window system shows the window.
void Settle()
{
    for (int k = 0; k < 200 && !(g_pWindow->windowHandle() && g_pWindow->windowHandle()->isExposed()); ++k)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    for (int k = 0; k < 5; ++k)
        QCoreApplication::processEvents();
}

// A list of photos shown by a pool, released with it.
struct Shown
{
    CKvListItem5* pList = nullptr;
    CKvImgPool5* pPool = nullptr;
    Owner owner;
    QTemporaryDir skin;

    bool Make(int iThumb, int iFill, tagTHUMB_AREA_TYPE_1 a, const QString& strSkin, QPoint at, QSize size)
    {
        pList = NewList(iThumb);
        pPool = tessel::bench::CreatePlugin<CKvImgPool5>("CKVImgPool5");
        if (!pList || !pPool)
            return false;
        if (iFill > 0)
            Fill(pList, iFill, iThumb);
        pPool->Initial(&a, strSkin, g_pWindow, at, size);
        owner.m_pList = pList;
        QObject::connect(pPool, SIGNAL(customDraw(P_CUSTOM_ITEM_DRAW_INFO)), &owner,
                         SLOT(draw(P_CUSTOM_ITEM_DRAW_INFO)));
        pPool->SetListItem(pList);
        Settle();
        return true;
    }
    ~Shown()
    {
        if (pPool)
            tessel::bench::ReleasePlugin(pPool);
        if (pList)
            tessel::bench::ReleasePlugin(pList);
    }
};

// A frame figure's fixture: what comes before a frame (not timed) and the
// frame itself (timed).
struct Frames
{
    std::unique_ptr<Shown> shown;
    std::function<void()> before;
    std::function<void()> frame;
};

// The frame fixtures, kept for all repetitions of their figure.
std::map<std::string, std::unique_ptr<Frames>> g_frames;

void FrameFigure(const std::string& strName, int iFrames, std::function<std::unique_ptr<Frames>()> make)
{
    auto* pFigure = benchmark::RegisterBenchmark(strName.c_str(), [strName, make](benchmark::State& state) {
        std::unique_ptr<Frames>& p = g_frames[strName];
        if (!p) {
            p = make();
            if (p) { // the first frame, not counted
                if (p->before)
                    p->before();
                p->frame();
            }
        }
        if (!p) {
            state.SkipWithError("the pool could not be set up");
            return;
        }
        // The fixtures of all figures share one window at the same place
        // (their repetitions interleave): this figure's pool goes on top,
        // or its repaint would paint nothing where the others cover it. The
        // window's repaint after the change is left out of the frame.
        p->shown->pPool->raise();
        g_pWindow->repaint();
        // The event loop between two frames (the repaints the step queued,
        // what a scene does while it waits for its next tick) is not part of
        // a frame; its time is the counter "between_ms".
        const auto between = Clock::now();
        QCoreApplication::processEvents();
        state.counters["between_ms"] = SecondsSince(between) * 1000;
        for (auto _ : state) {
            // What comes before the frame is left out of its CPU time too.
            if (p->before) {
                state.PauseTiming();
                p->before();
                state.ResumeTiming();
            }
            const auto start = Clock::now();
            p->frame();
            state.SetIterationTime(SecondsSince(start));
        }
    });
    tessel::bench::FrameStatistics(pFigure->Unit(benchmark::kMillisecond)
                                       ->UseManualTime()
                                       ->Iterations(1)
                                       ->Repetitions(iFrames)
                                       ->ReportAggregatesOnly(true));
}

// The custom style in the work dialog's 1280 x 1024 geometry, the owner
// drawing each cell from the list's 461 x 461 thumbnail.
std::unique_ptr<Frames> CustomFrames()
{
    auto p = std::make_unique<Frames>();
    p->shown = std::make_unique<Shown>();
    if (!p->shown->Make(461, g_iPhotos, Area(8, 3, 2, 260, 240), PoolSkin(), QPoint(120, 125), QSize(1040, 630)))
        return nullptr;
    return p;
}

// The grid 6 x 4 of 160 x 150 scrolling by lines, its scroll bar at the
// bottom right (a skin of its own).
std::unique_ptr<Frames> GridFrames()
{
    auto p = std::make_unique<Frames>();
    p->shown = std::make_unique<Shown>();
    const QString strIni = p->shown->skin.filePath("ImgPool5.ini");
    QFile::copy(PoolSkin() + "/ImgPool5.ini", strIni);
    QFile ini(strIni);
    ini.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    ini.open(QIODevice::ReadOnly);
    QByteArray text = ini.readAll();
    ini.close();
    text.replace("<UpLeftOrBottomRight>0<", "<UpLeftOrBottomRight>1<");
    ini.open(QIODevice::WriteOnly | QIODevice::Truncate);
    ini.write(text);
    ini.close();
    tagTHUMB_AREA_TYPE_1 a = Area(1, 6, 4, 160, 150);
    a.byNameFlags = 2;
    a.byShowCopies = 1;
    a.byPictureArea = 3;
    a.byScrollFlags = SCROLL_BY_LINE | SCROLL_NO_WRAP;
    if (!p->shown->Make(220, g_iPhotos, a, p->shown->skin.path(), QPoint(0, 0), QSize(1000, 640)))
        return nullptr;
    return p;
}

// Drags in 10-pixel moves across the middle of the pool; at the left end
// the button is released and pressed again at the right (not timed).
std::unique_ptr<Frames> DragFrames(bool boGrid)
{
    auto p = std::make_unique<Frames>();
    p->shown = std::make_unique<Shown>();
    tagTHUMB_AREA_TYPE_1 a = boGrid ? Area(1, 6, 4, 160, 150) : Area(8, 3, 2, 260, 240);
    a.byOwnerMouse = 0;
    a.byNameFlags = 2;
    a.byShowCopies = 1;
    const QSize size = boGrid ? QSize(1000, 640) : QSize(1040, 630);
    if (!p->shown->Make(boGrid ? 220 : 461, g_iPhotos, a, PoolSkin(), QPoint(0, 0), size))
        return nullptr;
    QGraphicsScene* pScene = p->shown->pPool->scene();
    auto send = [pScene](QEvent::Type t, QPointF pos) { SendMouse(pScene, t, pos); };
    auto at = std::make_shared<QPointF>(size.width() / 2.0 + 3, size.height() / 2.0 + 3);
    send(QEvent::GraphicsSceneMousePress, *at);
    p->before = [send, at, size] {
        *at += QPointF(-10, 0);
        if (at->x() < 20) {
            send(QEvent::GraphicsSceneMouseRelease, *at);
            *at = QPointF(size.width() - 20, at->y());
            send(QEvent::GraphicsSceneMousePress, *at);
        }
    };
    CKvImgPool5* pPool = p->shown->pPool;
    p->frame = [send, at, pPool] {
        send(QEvent::GraphicsSceneMouseMove, *at);
        pPool->viewport()->repaint();
    };
    return p;
}

CAnimator* AnimatorOf(CKvImgPool5* pPool)
{
    return static_cast<CAnimateScene*>(pPool->scene())->m_pAnimator;
}

// One tick of a scene's animator, by its tick slot.
void Tick(CAnimator* pAnimator)
{
    QMetaObject::invokeMethod(pAnimator, "progress", Qt::DirectConnection);
}

// The settle after drags: whenever the strip rests, a drag of 30 moves of
// 10 pixels and its release start the next settle (not timed); each frame is
// one settle tick and the repaint.
std::unique_ptr<Frames> SettleFrames(bool boGrid)
{
    auto p = DragFrames(boGrid);
    if (!p)
        return p;
    CKvImgPool5* pPool = p->shown->pPool;
    QGraphicsScene* pScene = pPool->scene();
    const QSize size = pPool->size();
    auto send = [pScene](QEvent::Type t, QPointF pos) { SendMouse(pScene, t, pos); };
    QPointF at(size.width() - 40.0, size.height() / 2.0 + 3);
    send(QEvent::GraphicsSceneMouseRelease, at);
    CAnimator* pAnimator = AnimatorOf(pPool);
    p->before = [send, size, pAnimator] {
        if (pAnimator->IsRunning())
            return;
        QPointF at(size.width() - 40.0, size.height() / 2.0 + 3);
        send(QEvent::GraphicsSceneMousePress, at);
        for (int k = 0; k < 30; ++k) {
            at += QPointF(-10, 0);
            send(QEvent::GraphicsSceneMouseMove, at);
        }
        send(QEvent::GraphicsSceneMouseRelease, at);
    };
    p->frame = [pPool, pAnimator] {
        Tick(pAnimator);
        pPool->viewport()->repaint();
    };
    return p;
}

// Animated page turns by the next button: whenever a turn is over the next
// one starts (not timed); each frame is one turn tick and the repaint.
std::unique_ptr<Frames> TurnFrames(bool boGrid)
{
    auto p = DragFrames(boGrid);
    if (!p)
        return p;
    CKvImgPool5* pPool = p->shown->pPool;
    SendMouse(pPool->scene(), QEvent::GraphicsSceneMouseRelease, QPointF());
    CAnimator* pAnimator = AnimatorOf(pPool);
    while (pAnimator->IsRunning())
        Tick(pAnimator);
    p->before = [pPool, pAnimator] {
        if (!pAnimator->IsRunning())
            pPool->Turn(true);
    };
    p->frame = [pPool, pAnimator] {
        Tick(pAnimator);
        pPool->viewport()->repaint();
    };
    return p;
}

// The flow's items: 50 photo files of 3000 x 2000, each item a file of its
// own (ten different photos among them).
constexpr int kFlowItems = 50;
QStringList g_flowPhotos;

// The flow style over the photos, so that every scroll ends with a 400 x
// 400 big picture read from another file.
std::unique_ptr<Frames> FlowFrames()
{
    auto p = std::make_unique<Frames>();
    p->shown = std::make_unique<Shown>();
    if (g_flowPhotos.isEmpty()) {
        static QTemporaryDir dir;
        QList<QByteArray> photos;
        for (int k = 0; k < 10; ++k)
            photos << tessel::test::EncodeJpeg(tessel::bench::MakeCameraPhoto(3000, 2000, uint32_t(100 + k)), 88);
        for (int i = 0; i < kFlowItems; ++i) {
            g_flowPhotos << dir.filePath(QStringLiteral("flow%1.JPG").arg(i, 3, 10, QLatin1Char('0')));
            tessel::test::WriteBytes(g_flowPhotos.last(), photos.at(i % photos.size()));
        }
    }
    tagTHUMB_AREA_TYPE_1 a = Area(2, 3, 2, 260, 240);
    a.byNameFlags = 2;
    a.byShowCopies = 1;
    Shown& shown = *p->shown;
    shown.pList = NewList(220);
    shown.pPool = tessel::bench::CreatePlugin<CKvImgPool5>("CKVImgPool5");
    if (!shown.pList || !shown.pPool)
        return nullptr;
    QPixmap pix(220, 146);
    pix.fill(QColor(60, 120, 200));
    for (const QString& strFile : qAsConst(g_flowPhotos))
        shown.pList->AddFileWithThumb(strFile, pix, -1);
    shown.pList->SetItemAttribute(0, ITEM_ATTRI_SELECT, true);
    shown.pPool->Initial(&a, PoolSkin(), g_pWindow, QPoint(0, 0), QSize(1040, 630));
    shown.pPool->SetListItem(shown.pList);
    Settle();
    CKvImgPool5* pPool = shown.pPool;
    QGraphicsScene* pScene = pPool->scene();
    CAnimator* pAnimator = AnimatorOf(pPool);
    const int n = kFlowItems;
    p->before = [pPool, pScene, pAnimator, n] {
        if (!pAnimator->IsRunning())
            QMetaObject::invokeMethod(pScene, "showThumb", Qt::DirectConnection,
                                      Q_ARG(int, (pPool->GetCurrentPageNo() - 1 + 7) % n));
    };
    p->frame = [pPool, pAnimator] {
        Tick(pAnimator);
        pPool->viewport()->repaint();
    };
    return p;
}

void RegisterFrames()
{
    // The custom style: page jumps, arriving thumbnails, clicks.
    const int iPages = (g_iPhotos + 5) / 6;
    FrameFigure("thumbs/pool/custom/turn", std::min(iPages, 300), [] {
        auto p = CustomFrames();
        if (p) {
            CKvImgPool5* pPool = p->shown->pPool;
            p->frame = [pPool] {
                pPool->Turn(true);
                pPool->viewport()->repaint();
            };
        }
        return p;
    });
    FrameFigure("thumbs/pool/custom/thumb_ready", 300, [] {
        auto p = CustomFrames();
        if (p) {
            CKvImgPool5* pPool = p->shown->pPool;
            auto k = std::make_shared<int>(0);
            p->frame = [pPool, k] {
                QMetaObject::invokeMethod(pPool->scene(), "thumbReady", Q_ARG(int, pPool->GetFirstCellndex() + (*k)++ % 6));
                pPool->viewport()->repaint();
            };
        }
        return p;
    });
    FrameFigure("thumbs/pool/custom/click", 200, [] {
        auto p = CustomFrames();
        if (p) {
            CKvImgPool5* pPool = p->shown->pPool;
            auto k = std::make_shared<int>(0);
            p->frame = [pPool, k] {
                Click(pPool->scene(), QPointF(150 + 340 * ((*k)++ % 3), 150));
                pPool->viewport()->repaint();
            };
        }
        return p;
    });
    // The grid, line by line through the strip (from the top again at its end).
    const int iLines = std::max(1, (g_iPhotos + 5) / 6 - 4);
    FrameFigure("thumbs/pool/grid/scroll_line", iLines, [] {
        auto p = GridFrames();
        if (!p)
            return p;
        CKvImgPool5* pPool = p->shown->pPool;
        QScrollBar* pBar = pPool->findChild<QScrollBar*>(QString(), Qt::FindDirectChildrenOnly);
        if (!pBar || pBar->maximum() < 1) {
            std::fprintf(stderr, "bench_pool: the grid has no scroll bar to drive\n");
            return std::unique_ptr<Frames>();
        }
        p->frame = [pPool, pBar] {
            pBar->setValue(pBar->value() >= pBar->maximum() ? 1 : pBar->value() + 1);
            pPool->viewport()->repaint();
            pBar->repaint();
        };
        return p;
    });
    FrameFigure("thumbs/pool/grid/drag", 20 * 1000 / 10, [] { return DragFrames(true); });
    FrameFigure("thumbs/pool/custom/drag", 20 * 1040 / 10, [] { return DragFrames(false); });
    FrameFigure("thumbs/pool/grid/settle", 400, [] { return SettleFrames(true); });
    FrameFigure("thumbs/pool/custom/settle", 400, [] { return SettleFrames(false); });
    FrameFigure("thumbs/pool/grid/turn", 20 * 20, [] { return TurnFrames(true); });
    FrameFigure("thumbs/pool/custom/turn_animated", 20 * 20, [] { return TurnFrames(false); });
    FrameFigure("thumbs/pool/flow/scroll", 500, [] { return FlowFrames(); });
}

// Filling a list that a pool shows, beside the same calls on a list alone.
void RegisterFill()
{
    for (bool boShown : {true, false}) {
        benchmark::RegisterBenchmark(boShown ? "thumbs/pool/fill" : "thumbs/pool/fill/peer:unshown_list",
                                     [boShown](benchmark::State& state) {
            for (auto _ : state) {
                Shown shown;
                if (boShown ? !shown.Make(461, 0, Area(8, 3, 2, 260, 240), PoolSkin(), QPoint(120, 125), QSize(1040, 630))
                            : !(shown.pList = NewList(461))) {
                    state.SkipWithError("no list or pool plug-in");
                    break;
                }
                const auto start = Clock::now();
                Fill(shown.pList, g_iPhotos, 461);
                if (boShown) {
                    QCoreApplication::processEvents();
                    shown.pPool->GetTtlPageNumbers();
                }
                state.SetIterationTime(SecondsSince(start));
            }
            state.SetItemsProcessed(int64_t(state.iterations()) * g_iPhotos);
        })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
    }
}

// Photo files of one size, made when a figure first needs them.
struct PhotoFolder
{
    QSize size;
    int iCount;
    QString strPrefix;
    QColor colour;
    QTemporaryDir dir;
    QStringList files;
    const QStringList& Make()
    {
        if (files.isEmpty()) {
            // Twenty different photos among the files (each a file of its
            // own).
            QList<QByteArray> jpegs;
            for (int k = 0; k < std::min(iCount, 20); ++k)
                jpegs << tessel::test::EncodeJpeg(
                    tessel::bench::MakeCameraPhoto(size.width(), size.height(), uint32_t(colour.rgb()) + uint32_t(k)),
                    88);
            for (int i = 0; i < iCount; ++i) {
                files << dir.filePath(strPrefix + QStringLiteral("%1.JPG").arg(i, 5, 10, QLatin1Char('0')));
                tessel::test::WriteBytes(files.last(), jpegs.at(i % jpegs.size()));
            }
        }
        return files;
    }
};

PhotoFolder* g_pPhotos = nullptr;

// Seconds until a list set up as the work dialog sets it (461 x 461,
// without EXIF thumbnails) and shown by the custom scene has read every
// thumbnail, or -1.
double ReadThumbnails()
{
    const QStringList& files = g_pPhotos->Make();
    Shown shown;
    shown.pList = NewList(461);
    shown.pPool = tessel::bench::CreatePlugin<CKvImgPool5>("CKVImgPool5");
    if (!shown.pList || !shown.pPool)
        return -1;
    CKvListItem5* pList = shown.pList;
    pList->Initial(g_pPhotos->dir.path(), QStringLiteral("CKvImgRW5"));
    pList->SetUseExif(false);
    tagTHUMB_AREA_TYPE_1 a = Area(8, 3, 2, 260, 240);
    shown.pPool->Initial(&a, PoolSkin(), g_pWindow, QPoint(120, 125), QSize(1040, 630));
    shown.owner.m_pList = pList;
    QObject::connect(pList, SIGNAL(sendReadImageIndex(int)), &shown.owner, SLOT(onRead(int)));
    shown.pPool->SetListItem(pList);
    const int iFiles = int(files.size());
    auto allRead = [&] {
        if (pList->GetItemCnt() < iFiles)
            return false;
        for (int i = 0; i < iFiles; ++i)
            if (pList->GetItemThumbImage(i).isNull())
                return false;
        return true;
    };
    const int iLimit = qEnvironmentVariableIntValue("BENCH_POOL_LIMIT_MS") > 0
                           ? qEnvironmentVariableIntValue("BENCH_POOL_LIMIT_MS")
                           : 1800000;
    const QDeadlineTimer deadline(iLimit);
    const auto start = Clock::now();
    pList->StartReadThumb();
    pList->InsertFolder(g_pPhotos->dir.path(), LIST_TYPE_JPG, false, false, true);
    while (!allRead() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    const double dSeconds = SecondsSince(start);
    const bool boAll = allRead();
    if (!boAll) {
        int iRead = 0;
        for (int i = 0; i < pList->GetItemCnt(); ++i)
            iRead += pList->GetItemThumbImage(i).isNull() ? 0 : 1;
        std::fprintf(stderr, "bench_pool: not finished: %d items, %d thumbnails\n", pList->GetItemCnt(), iRead);
    }
    pList->StopReadThumb();
    return boAll ? dSeconds : -1;
}

// Seconds of vipsthumbnail -s iSize over the files in one process, or -1.
double VipsSeconds(const QString& strVips, const QStringList& files, int iSize)
{
    QTemporaryDir out;
    QStringList args = {QStringLiteral("-s"), QString::number(iSize), QStringLiteral("-o"), out.path() + "/%s.jpg"};
    args << files;
    return tessel::bench::ToolSeconds(strVips, args, 1800000);
}

// The flow's big pictures: 20 photos of 6000 x 4000.
PhotoFolder* g_pBigPhotos = nullptr;

// Seconds for the flow scene's LoadBigImage of every photo (400 x 400).
double LoadBigImages()
{
    const QStringList& files = g_pBigPhotos->Make();
    CKvListItem5* pList = NewList(220);
    if (!pList)
        return -1;
    QPixmap pix(220, 146);
    pix.fill(Qt::gray);
    for (const QString& strFile : files)
        pList->AddFileWithThumb(strFile, pix, -1);
    double dSeconds = -1;
    {
        CThumbFlowScene scene(nullptr);
        scene.SetItemSize(400, 400, 120, 120);
        scene.SetListItem(pList);
        const auto start = Clock::now();
        bool boAll = true;
        for (int i = 0; i < files.size(); ++i) {
            scene.LoadBigImage(i);
            boAll = boAll && scene.m_pBigPixmap && scene.m_pBigPixmap->width() == 400;
        }
        dSeconds = boAll ? SecondsSince(start) : -1;
    }
    tessel::bench::ReleasePlugin(pList);
    return dSeconds;
}

void RegisterRead()
{
    const QString strVips = QStringLiteral("/usr/bin/vipsthumbnail");
    const bool boVips = QFile::exists(strVips);
    if (!boVips)
        std::fprintf(stderr, "bench_pool: vipsthumbnail (libvips-tools) is not installed; its peer is left out\n");
    std::vector<std::pair<std::string, std::function<double()>>> figures{{"thumbs/pool/read_thumbnails", ReadThumbnails}};
    if (boVips)
        figures.emplace_back("thumbs/pool/read_thumbnails/peer:vipsthumbnail",
                             [strVips] { return VipsSeconds(strVips, g_pPhotos->Make(), 461); });
    for (const auto& f : figures)
        tessel::bench::RunFigure(f.first, f.second, "not every thumbnail was made", g_iFiles)->Repetitions(3);
    tessel::bench::RunFigure("thumbs/pool/load_big_image", LoadBigImages, "a big picture was not made", 20, true)
        ->Repetitions(3);
    if (boVips)
        tessel::bench::RunFigure("thumbs/pool/load_big_image/peer:vipsthumbnail",
                                 [strVips] { return VipsSeconds(strVips, g_pBigPhotos->Make(), 400); }, "vipsthumbnail failed", 20, true)
            ->Repetitions(3);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The plug-ins the list loads by name come from the build's program folder.
    if (qEnvironmentVariableIsEmpty("TESSEL_PROGRAM_DIR"))
        qputenv("TESSEL_PROGRAM_DIR", tessel::bench::ProgramFolder().toLocal8Bit());
    QApplication app(argc, argv);
    if (qEnvironmentVariableIntValue("TESSEL_BENCH_PHOTOS") > 0)
        g_iPhotos = std::max(10, qEnvironmentVariableIntValue("TESSEL_BENCH_PHOTOS"));
    if (qEnvironmentVariableIntValue("TESSEL_BENCH_FILES") > 0)
        g_iFiles = std::max(10, qEnvironmentVariableIntValue("TESSEL_BENCH_FILES"));
    QWidget window;
    window.resize(1280, 1024);
    window.show();
    g_pWindow = &window;
    PhotoFolder photos{QSize(3000, 2000), g_iFiles, QStringLiteral("P"), QColor(120, 90, 60), {}, {}};
    g_pPhotos = &photos;
    PhotoFolder bigPhotos{QSize(6000, 4000), 20, QStringLiteral("B"), QColor(150, 110, 70), {}, {}};
    g_pBigPhotos = &bigPhotos;
    RegisterFrames();
    RegisterFill();
    RegisterRead();
    const int iResult = tessel::bench::RunBenchmarks(argc, argv);
    g_frames.clear();
    return iResult;
}

#include "bench_pool.moc"
