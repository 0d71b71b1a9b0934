// The station's file dialog on camera folders (Google Benchmark): 40
// distinct 6000 x 4000 photos with 160 x 120 EXIF thumbnails (orientations 1
// and 6), each linked 50 times as IMG_0001.JPG ... IMG_2000.JPG ("exif"),
// and a folder of 200 such names without EXIF thumbnails ("plain"). Runs on
// one core (vipsthumbnail too, with VIPS_CONCURRENCY=1); wall time, five
// repetitions, the median:
//   import/file_dialog/<group>/listing       EnterDirectory in thumbnail mode
//                                            until the page holds every cell
//   import/file_dialog/<group>/first_screen  after the listing, until every
//                                            cell in view is drawn
//   import/file_dialog/<group>/filling       per picture, from the listing
//                                            until the last picture is in;
//                                            ".../peer:vipsthumbnail" makes
//                                            -s 120 thumbnails of the same
//                                            files in one process
//   import/file_dialog/<group>/stop          Stop while drawing
//   import/load_file/first_screen            from constructing the Load File
//                                            dialog (three printers, skins,
//                                            translation) on the 2,000-photo
//                                            folder until every cell in view
//                                            is drawn
// Each figure runs its own dialog (manual time of its step alone); while it
// waits, the GUI thread sleeps in the event loop and looks at the cells only
// when a picture arrives, so the drawing thread has the core to itself. The
// photos are made only when a figure runs.
//
//     build/bench/bench_loadfile [--benchmark_filter=REGEX]

#include "BenchSupport.h"
#include "CDrawThumbThread.h"
#include "CKvFileDialog.h"
#include "CKvListView.h"
#include "CKvShellFileDialog.h"
#include "CLoadFileDialog.h"
#include "PhotoFiles.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using tessel::bench::SecondsSince;

QStandardItemModel* Model(CKvFileDialog* pFile)
{
    return qobject_cast<QStandardItemModel*>(pFile->ThumbnailListView()->model());
}

bool Drawn(QStandardItemModel* pModel, int r)
{
    return pModel->item(r)->data(Qt::UserRole + 6).toInt() != 2 || pModel->item(r)->data(Qt::UserRole + 4).toBool();
}

bool InViewDrawn(CKvFileDialog* pFile)
{
    QStandardItemModel* pModel = Model(pFile);
    CKvListView* pView = pFile->ThumbnailListView();
    const QRect viewport = pView->viewport()->rect();
    bool boAny = false;
    for (int r = 0; r < pModel->rowCount(); ++r) {
        const QRect cell = pView->visualRect(pModel->index(r, 0));
        if (cell.top() > viewport.bottom())
            break;
        if (!cell.intersects(viewport))
            continue;
        boAny = true;
        if (!Drawn(pModel, r))
            return false;
    }
    return boAny;
}

bool AllDrawn(CKvFileDialog* pFile)
{
    QStandardItemModel* pModel = Model(pFile);
    for (int r = 0; r < pModel->rowCount(); ++r)
        if (!Drawn(pModel, r))
            return false;
    return pModel->rowCount() > 0;
}

// Runs the event loop until done() holds (or the timeout): the GUI thread
// sleeps between events, as the station's would, and done() is checked
// when the thumbnail model changes (a picture arrived), so the wait takes
// no processor time from the drawing thread on the one core. With a poll
// interval it is also checked that often (a check that depends on the
// view's layout, which changes without the model).
template <typename Done>
void RunUntil(QAbstractItemModel* pModel, Done done, int iPollMs = 0, int iTimeoutMs = 600000)
{
    if (done())
        return;
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(pModel, &QAbstractItemModel::dataChanged, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    if (iPollMs > 0)
        poll.start(iPollMs);
    timeout.start(iTimeoutMs);
    loop.exec();
}

enum class Step { Listing, FirstScreen, Filling, Stop };

// One dialog on the folder, up to the step measured; its seconds (per
// picture for the filling), or -1 when the step did not finish.
double RunDialog(const QString& strFolder, int iCount, Step step)
{
    CKvShellFileDialog dialog(nullptr, Qt::WindowFlags());
    dialog.setFixedSize(720, 530);
    CKvFileDialog* pFile = dialog.GetFileDialog();
    pFile->setGeometry(210, 10, 510, 400);
    pFile->SetThumbnailSize(120, 120);
    dialog.show();
    pFile->findChild<QToolButton*>(QStringLiteral("ThumbnailModeBtn"))->click();
    QCoreApplication::processEvents();
    if (step == Step::Stop) {
        // Stop while drawing: list (nothing drawn yet) and stop once the
        // second picture is in.
        pFile->EnterDirectory(strFolder);
        RunUntil(Model(pFile), [&] { return Model(pFile)->item(1) && Drawn(Model(pFile), 1); });
        const auto start = Clock::now();
        pFile->PauseThumbDrawing(true);
        return SecondsSince(start);
    }
    const auto start = Clock::now();
    pFile->EnterDirectory(strFolder);
    const double dListing = SecondsSince(start);
    if (Model(pFile)->rowCount() != iCount)
        std::fprintf(stderr, "bench_loadfile: listed %d of %d\n", Model(pFile)->rowCount(), iCount);
    if (step == Step::Listing)
        return dListing;
    if (step == Step::FirstScreen) {
        RunUntil(Model(pFile), [&] { return InViewDrawn(pFile); }, 2);
        return InViewDrawn(pFile) ? SecondsSince(start) - dListing : -1;
    }
    RunUntil(Model(pFile), [&] { return AllDrawn(pFile); });
    return AllDrawn(pFile) ? (SecondsSince(start) - dListing) / iCount : -1;
}

double RunVips(const QString& strFolder, const QString& strOut)
{
    QDir(strOut).removeRecursively();
    QDir().mkpath(strOut);
    QStringList args{QStringLiteral("-s"), QStringLiteral("120"), QStringLiteral("-o"), strOut + "/%s.jpg"};
    for (const QString& f : QDir(strFolder).entryList({"*.JPG"}, QDir::Files, QDir::Name))
        args.append(strFolder + "/" + f);
    const double dSeconds = tessel::bench::ToolSeconds(QStringLiteral("/usr/bin/vipsthumbnail"), args, 600000, true);
    return dSeconds < 0 ? -1 : dSeconds / (args.size() - 4);
}

double RunLoadFile(const QString& strFolder)
{
    QHash<QString, MINILAB_PRINTER_INFO> printers;
    for (int i = 0; i < 3; ++i) {
        MINILAB_PRINTER_INFO p;
        p.iSlotIndex = i;
        p.iPrinterIndex = i;
        p.iPaperBit = (i == 0) ? 8 : (i == 1 ? 4 : 1);
        p.strName = QStringLiteral("Printer %1").arg(i + 1);
        printers.insert(QStringLiteral("K%1").arg(i), p);
    }
    MINILAB_FILE_LOAD_INFO info;
    info.strAppFolder = tessel::bench::ProgramFolder();
    info.strOpenFilePath = strFolder;
    info.iPaperGroup = 1;
    info.phashPrinters = &printers;
    const auto start = Clock::now();
    CLoadFileDialog dialog(&info, nullptr, Qt::WindowCloseButtonHint);
    dialog.show();
    // The operator's first click: thumbnail mode.
    dialog.GetFileDialog()->findChild<QToolButton*>(QStringLiteral("ThumbnailModeBtn"))->click();
    RunUntil(Model(dialog.GetFileDialog()), [&] { return InViewDrawn(dialog.GetFileDialog()); }, 2);
    return InViewDrawn(dialog.GetFileDialog()) ? SecondsSince(start) : -1;
}

// The camera folders, made when a figure first runs.
struct Photos
{
    QTemporaryDir dir;
    QString strExif = dir.filePath("DCIM/100KELV"), strPlain = dir.filePath("plain");
    bool boMade = false;

    void Make()
    {
        if (boMade)
            return;
        boMade = true;
        QDir().mkpath(strExif);
        QDir().mkpath(strPlain);
        std::fprintf(stderr, "bench_loadfile: making 40 + 40 photos of 6000 x 4000 ...\n");
        for (int i = 0; i < 40; ++i) {
            const QImage photo = tessel::test::MakePicture(6000, 4000, QColor((i * 37) & 255, 120, 200));
            const QImage thumb = photo.scaled(160, 120, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            const QString exif = dir.filePath(QStringLiteral("e%1.jpg").arg(i));
            const QString plain = dir.filePath(QStringLiteral("p%1.jpg").arg(i));
            tessel::test::WriteBytes(exif, tessel::test::MakeExifJpeg(photo, (i % 2) ? 6 : 1, thumb, 85));
            tessel::test::WriteBytes(plain, tessel::test::MakeExifJpeg(photo, (i % 2) ? 6 : 1, QImage(), 85));
            for (int k = 0; k < 50; ++k) {
                const QString name = QStringLiteral("/IMG_%1.JPG").arg(i + 40 * k + 1, 4, 10, QLatin1Char('0'));
                if (!QFile::link(exif, strExif + name)
                    && ::link(QFile::encodeName(exif), QFile::encodeName(strExif + name)) != 0)
                    QFile::copy(exif, strExif + name);
                if (k < 5 && ::link(QFile::encodeName(plain), QFile::encodeName(strPlain + name)) != 0)
                    QFile::copy(plain, strPlain + name);
            }
        }
    }
};

Photos* g_pPhotos = nullptr;

// A figure of one step a repetition, in manual wall time (the photos made
// before the first, not timed).
void Figure(const std::string& strName, std::function<double()> run, bool boPerPicture = false)
{
    tessel::bench::RunFigure(strName, [run] {
        g_pPhotos->Make();
        return run();
    }, "the step did not finish", boPerPicture ? 1 : 0);
}

} // namespace

int main(int argc, char** argv)
{
    // One core for everything measured, also when not started by bench.sh.
    const QString strProgram = tessel::bench::PrepareOneCoreProgram();
    QApplication app(argc, argv);
    QDir::setCurrent(strProgram);
    Photos photos;
    g_pPhotos = &photos;

    const bool boVips = QFile::exists(QStringLiteral("/usr/bin/vipsthumbnail"));
    if (!boVips)
        std::fprintf(stderr, "bench_loadfile: vipsthumbnail (libvips-tools) is not installed; its peers are left out\n");
    for (const auto& group : {std::make_pair(std::string("exif"), 2000), std::make_pair(std::string("plain"), 200)}) {
        const std::string strBase = "import/file_dialog/" + group.first;
        const QString* pFolder = group.first == "exif" ? &photos.strExif : &photos.strPlain;
        const int iCount = group.second;
        Figure(strBase + "/listing", [pFolder, iCount] { return RunDialog(*pFolder, iCount, Step::Listing); });
        Figure(strBase + "/first_screen", [pFolder, iCount] { return RunDialog(*pFolder, iCount, Step::FirstScreen); });
        Figure(strBase + "/filling", [pFolder, iCount] { return RunDialog(*pFolder, iCount, Step::Filling); }, true);
        if (boVips)
            Figure(strBase + "/filling/peer:vipsthumbnail",
                   [pFolder, &photos] { return RunVips(*pFolder, photos.dir.filePath("out")); }, true);
        Figure(strBase + "/stop", [pFolder, iCount] { return RunDialog(*pFolder, iCount, Step::Stop); });
    }
    Figure("import/load_file/first_screen", [&photos] { return RunLoadFile(photos.strExif); });
    return tessel::bench::RunBenchmarks(argc, argv);
}
