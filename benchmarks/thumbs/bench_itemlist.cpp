// Item list benchmark: 200 photos of 3000 x 2000, half of them with an EXIF
// thumbnail, inserted into a list on its insertion thread and read to the
// end by its reading thread into 160 px thumbnails; and, when installed,
// vipsthumbnail making 160 px thumbnails of the same files in one process
// per group. Prints the milliseconds per picture for each group (the median
// of the runs) and the ratio.
//
//     build/bench/bench_itemlist [runs]

#include "CKvListItem5.h"
#include "KVTool5.h"
#include "PhotoFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QApplication>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const QString kBin = QStringLiteral(TESSEL_BENCH_BIN_DIR);
const int kPerGroup = 100;

class Counter : public QObject
{
    Q_OBJECT
public:
    QSet<int> read;
    bool boInserted = false;
public slots:
    void onRead(int i) { read.insert(i); }
    void onStatus(int iStatus, int) { boInserted = boInserted || iStatus == 2; }
};

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// One group through the list: milliseconds from the insert until the last
// thumbnail was made.
double RunList(const QString& strFolder)
{
    CKVTool5 tool;
    CKvListItem5* pList = static_cast<CKvListItem5*>(tool.CreateRZ7Class(kBin + "/CKVListItem5"));
    if (!pList)
        return -1;
    pList->Initial(strFolder, kBin + "/CKvImgRW5");
    pList->SetThumbSize(160, 160);
    Counter counter;
    QObject::connect(pList, SIGNAL(sendReadImageIndex(int)), &counter, SLOT(onRead(int)));
    QObject::connect(pList, SIGNAL(insertFileStatus(int,int)), &counter, SLOT(onStatus(int,int)));
    QElapsedTimer timer;
    timer.start();
    pList->StartReadThumb();
    pList->InsertFolder(strFolder, LIST_TYPE_JPG, false, false, true);
    bool boWoken = false;
    while (counter.read.size() < kPerGroup && timer.elapsed() < 600000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (counter.boInserted && !boWoken) {
            pList->StartReadThumb();
            boWoken = true;
        }
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    pList->StopReadThumb();
    tool.ReleaseRZ7Class(&pList);
    return ms;
}

double RunVips(const QString& strVips, const QString& strFolder, const QString& strOut)
{
    QDir(strOut).removeRecursively();
    QDir().mkpath(strOut);
    QStringList args{QStringLiteral("-s"), QStringLiteral("160"), QStringLiteral("-o"), strOut + "/%s.jpg"};
    for (const QString& f : QDir(strFolder).entryList({"*.jpg"}, QDir::Files, QDir::Name))
        args.append(strFolder + "/" + f);
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.start(strVips, args);
    if (!process.waitForFinished(600000) || process.exitCode() != 0)
        return -1;
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The list loads its plug-ins from the program folder: the build's.
    if (qEnvironmentVariableIsEmpty("TESSEL_PROGRAM_DIR"))
        qputenv("TESSEL_PROGRAM_DIR", kBin.toLocal8Bit());
    QApplication app(argc, argv);
    const int iRuns = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;

    QTemporaryDir dir;
    const QString strExif = dir.filePath("exif"), strPlain = dir.filePath("plain");
    QDir().mkpath(strExif);
    QDir().mkpath(strPlain);
    std::printf("making %d photos of 3000 x 2000 ...\n", 2 * kPerGroup);
    for (int i = 0; i < kPerGroup; ++i) {
        const QImage photo = tessel::test::MakePicture(3000, 2000, QColor((i * 37) & 255, 120, 200));
        const QImage thumb = photo.scaled(160, 120, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        tessel::test::WriteBytes(QString("%1/%2.jpg").arg(strExif).arg(i, 3, 10, QChar('0')),
                                 tessel::test::MakeExifJpeg(photo, 1, thumb));
        tessel::test::WriteBytes(QString("%1/%2.jpg").arg(strPlain).arg(i, 3, 10, QChar('0')),
                                 tessel::test::EncodeJpeg(photo));
    }

    const QString strVips = QFile::exists("/usr/bin/vipsthumbnail") ? QStringLiteral("/usr/bin/vipsthumbnail") : QString();
    std::printf("%-28s %14s %16s %8s\n", "group", "list ms/pic", "vips ms/pic", "ratio");
    for (const auto& group : {qMakePair(QStringLiteral("with EXIF thumbnail"), strExif),
                              qMakePair(QStringLiteral("without EXIF thumbnail"), strPlain)}) {
        std::vector<double> list, vips;
        for (int r = 0; r < iRuns; ++r) {
            list.push_back(RunList(group.second) / kPerGroup);
            if (!strVips.isEmpty())
                vips.push_back(RunVips(strVips, group.second, dir.filePath("out")) / kPerGroup);
        }
        const double l = Median(list), v = Median(vips);
        if (strVips.isEmpty())
            std::printf("%-28s %14.2f %16s %8s\n", qPrintable(group.first), l, "(not installed)", "-");
        else
            std::printf("%-28s %14.2f %16.2f %8.2f\n", qPrintable(group.first), l, v, v > 0 ? l / v : 0.0);
    }
    return 0;
}

#include "bench_itemlist.moc"
