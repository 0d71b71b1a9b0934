// The station's file dialog on camera folders: 40 distinct 6000 x 4000
// photos with 160 x 120 EXIF thumbnails (orientations 1 and 6), each linked
// 50 times as IMG_0001.JPG ... IMG_2000.JPG, and a folder of 200 such names
// without EXIF thumbnails. Runs on one core (vipsthumbnail too, with
// VIPS_CONCURRENCY=1) and prints the medians of the runs:
//   listing       EnterDirectory in thumbnail mode until the page holds
//                 every cell
//   first screen  until every cell in view is drawn
//   filling       ms per picture until the last picture is in, beside
//                 vipsthumbnail -s 120 on the same files in one process
//   stop          Stop while drawing
//   load file     from constructing the Load File dialog (three printers,
//                 skins, translation) on the 2,000-photo folder until every
//                 cell in view is drawn
//
//     build/bench/bench_loadfile [runs]

#include "CDrawThumbThread.h"
#include "CKvFileDialog.h"
#include "CKvListView.h"
#include "CKvShellFileDialog.h"
#include "CLoadFileDialog.h"
#include "PhotoFiles.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <sched.h>
#include <unistd.h>

namespace {

const QString kBin = QStringLiteral(TESSEL_BENCH_BIN_DIR);

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double Ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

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

template <typename Done>
void RunUntil(Done done, qint64 timeoutMs = 600000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct Figures
{
    double listing = 0, firstScreen = 0, fillingPerPicture = 0, stop = 0;
};

Figures RunDialog(const QString& strFolder, int iCount)
{
    Figures f;
    CKvShellFileDialog dialog(nullptr, Qt::WindowFlags());
    dialog.setFixedSize(720, 530);
    CKvFileDialog* pFile = dialog.GetFileDialog();
    pFile->setGeometry(210, 10, 510, 400);
    pFile->SetThumbnailSize(120, 120);
    dialog.show();
    pFile->findChild<QToolButton*>(QStringLiteral("ThumbnailModeBtn"))->click();
    QCoreApplication::processEvents();
    QElapsedTimer t;
    t.start();
    pFile->EnterDirectory(strFolder);
    f.listing = Ms(t);
    if (Model(pFile)->rowCount() != iCount)
        std::fprintf(stderr, "listed %d of %d\n", Model(pFile)->rowCount(), iCount);
    RunUntil([&] { return InViewDrawn(pFile); });
    f.firstScreen = Ms(t) - f.listing;
    RunUntil([&] { return AllDrawn(pFile); });
    f.fillingPerPicture = (Ms(t) - f.listing) / iCount;

    // Stop while drawing: list again (nothing drawn yet) and stop at once.
    pFile->EnterDirectory(strFolder);
    RunUntil([&] { return Model(pFile)->item(1) && Drawn(Model(pFile), 1); });
    QElapsedTimer s;
    s.start();
    pFile->PauseThumbDrawing(true);
    f.stop = Ms(s);
    return f;
}

double RunVips(const QString& strFolder, const QString& strOut)
{
    QDir(strOut).removeRecursively();
    QDir().mkpath(strOut);
    QStringList args{QStringLiteral("-s"), QStringLiteral("120"), QStringLiteral("-o"), strOut + "/%s.jpg"};
    for (const QString& f : QDir(strFolder).entryList({"*.JPG"}, QDir::Files, QDir::Name))
        args.append(strFolder + "/" + f);
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VIPS_CONCURRENCY"), QStringLiteral("1"));
    process.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    process.start(QStringLiteral("/usr/bin/vipsthumbnail"), args);
    if (!process.waitForFinished(600000) || process.exitCode() != 0)
        return -1;
    return Ms(t) / (args.size() - 4);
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
    info.strAppFolder = kBin;
    info.strOpenFilePath = strFolder;
    info.iPaperGroup = 1;
    info.phashPrinters = &printers;
    QElapsedTimer t;
    t.start();
    CLoadFileDialog dialog(&info, nullptr, Qt::WindowCloseButtonHint);
    dialog.show();
    // The operator's first click: thumbnail mode.
    dialog.GetFileDialog()->findChild<QToolButton*>(QStringLiteral("ThumbnailModeBtn"))->click();
    RunUntil([&] { return InViewDrawn(dialog.GetFileDialog()); });
    return Ms(t);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("TESSEL_PROGRAM_DIR"))
        qputenv("TESSEL_PROGRAM_DIR", kBin.toLocal8Bit());
    // One core for everything measured.
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu() < 0 ? 0 : sched_getcpu(), &one);
    sched_setaffinity(0, sizeof(one), &one);
    QApplication app(argc, argv);
    QDir::setCurrent(kBin);
    const int iRuns = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    QTemporaryDir dir;
    const QString strExif = dir.filePath("DCIM/100KELV"), strPlain = dir.filePath("plain");
    QDir().mkpath(strExif);
    QDir().mkpath(strPlain);
    std::printf("making 40 + 40 photos of 6000 x 4000 ...\n");
    for (int i = 0; i < 40; ++i) {
        const QImage photo = tessel::test::MakePicture(6000, 4000, QColor((i * 37) & 255, 120, 200));
        const QImage thumb = photo.scaled(160, 120, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QString exif = dir.filePath(QStringLiteral("e%1.jpg").arg(i));
        const QString plain = dir.filePath(QStringLiteral("p%1.jpg").arg(i));
        tessel::test::WriteBytes(exif, tessel::test::MakeExifJpeg(photo, (i % 2) ? 6 : 1, thumb, 85));
        tessel::test::WriteBytes(plain, tessel::test::MakeExifJpeg(photo, (i % 2) ? 6 : 1, QImage(), 85));
        for (int k = 0; k < 50; ++k) {
            const QString name = QStringLiteral("/IMG_%1.JPG").arg(i + 40 * k + 1, 4, 10, QLatin1Char('0'));
            if (!QFile::link(exif, strExif + name) && ::link(QFile::encodeName(exif), QFile::encodeName(strExif + name)) != 0)
                QFile::copy(exif, strExif + name);
            if (k < 5 && ::link(QFile::encodeName(plain), QFile::encodeName(strPlain + name)) != 0)
                QFile::copy(plain, strPlain + name);
        }
    }

    const bool boVips = QFile::exists(QStringLiteral("/usr/bin/vipsthumbnail"));
    for (const auto& group : {qMakePair(QStringLiteral("2,000 with EXIF thumbnails"), qMakePair(strExif, 2000)),
                              qMakePair(QStringLiteral("200 without"), qMakePair(strPlain, 200))}) {
        std::vector<double> listing, first, filling, stop, vips;
        for (int r = 0; r < iRuns; ++r) {
            const Figures f = RunDialog(group.second.first, group.second.second);
            listing.push_back(f.listing);
            first.push_back(f.firstScreen);
            filling.push_back(f.fillingPerPicture);
            stop.push_back(f.stop);
            if (boVips)
                vips.push_back(RunVips(group.second.first, dir.filePath("out")));
        }
        const double v = Median(vips), fl = Median(filling);
        std::printf("%s\n  listing %.1f ms (target 100)\n  first screen %.1f ms after the listing (target 300)\n"
                    "  filling %.2f ms/picture, vipsthumbnail %s ms/picture, ratio %s (target 1.0)\n"
                    "  stop while drawing %.1f ms (target 100)\n",
                    qPrintable(group.first), Median(listing), Median(first), fl,
                    boVips ? qPrintable(QString::number(v, 'f', 2)) : "(not installed)",
                    boVips && v > 0 ? qPrintable(QString::number(fl / v, 'f', 2)) : "-", Median(stop));
    }
    std::vector<double> load;
    for (int r = 0; r < iRuns; ++r)
        load.push_back(RunLoadFile(strExif));
    std::printf("Load File dialog until the first screen is drawn: %.1f ms (target 500)\n", Median(load));
    return 0;
}
