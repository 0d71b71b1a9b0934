// Item list benchmark: 200 photos of 3000 x 2000, half of them with an EXIF
// thumbnail, inserted into a list on its insertion thread and read to the
// end by its reading thread into 160 px thumbnails ("thumbs/itemlist/exif",
// "thumbs/itemlist/plain"); and, in the same run, vipsthumbnail making 160 px
// thumbnails of the same files in one process per group
// (".../peer:vipsthumbnail"; skipped with a message when it is not
// installed). Wall time per picture (the group's time over its 100
// pictures), three repetitions, the median.
//
//     build/bench/bench_itemlist [--benchmark_filter=REGEX]

#include "BenchSupport.h"
#include "CKvListItem5.h"
#include "KVTool5.h"
#include "PhotoFiles.h"

#include <benchmark/benchmark.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QApplication>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <cstdio>
#include <string>

namespace {

const int kPerGroup = 100;

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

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

// One group through the list: seconds from the insert until the last
// thumbnail was made; -1 when the list could not be made or did not finish.
double RunList(const QString& strFolder)
{
    CKvListItem5* pList = tessel::bench::CreatePlugin<CKvListItem5>("CKVListItem5");
    if (!pList)
        return -1;
    pList->Initial(strFolder, tessel::bench::ProgramFolder() + "/CKvImgRW5");
    pList->SetThumbSize(160, 160);
    Counter counter;
    QObject::connect(pList, SIGNAL(sendReadImageIndex(int)), &counter, SLOT(onRead(int)));
    QObject::connect(pList, SIGNAL(insertFileStatus(int,int)), &counter, SLOT(onStatus(int,int)));
    const auto start = std::chrono::steady_clock::now();
    const QDeadlineTimer deadline(600000);
    pList->StartReadThumb();
    pList->InsertFolder(strFolder, LIST_TYPE_JPG, false, false, true);
    bool boWoken = false;
    while (counter.read.size() < kPerGroup && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (counter.boInserted && !boWoken) {
            pList->StartReadThumb();
            boWoken = true;
        }
    }
    const double dSeconds = counter.read.size() < kPerGroup ? -1 : SecondsSince(start);
    pList->StopReadThumb();
    tessel::bench::ReleasePlugin(pList);
    return dSeconds;
}

double RunVips(const QString& strVips, const QString& strFolder, const QString& strOut)
{
    QDir(strOut).removeRecursively();
    QDir().mkpath(strOut);
    QStringList args{QStringLiteral("-s"), QStringLiteral("160"), QStringLiteral("-o"), strOut + "/%s.jpg"};
    for (const QString& f : QDir(strFolder).entryList({"*.jpg"}, QDir::Files, QDir::Name))
        args.append(strFolder + "/" + f);
    return tessel::bench::ToolSeconds(strVips, args, 600000);
}

// A figure per picture: the group's time over its pictures.
void Figure(const std::string& strName, std::function<double()> run)
{
    tessel::bench::RunFigure(strName, std::move(run), "the group did not finish", kPerGroup, true)->Repetitions(3);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The list loads its plug-ins from the program folder: the build's.
    if (qEnvironmentVariableIsEmpty("TESSEL_PROGRAM_DIR"))
        qputenv("TESSEL_PROGRAM_DIR", tessel::bench::ProgramFolder().toLocal8Bit());
    QApplication app(argc, argv);
    static QTemporaryDir dir;
    const QString strExif = dir.filePath("exif"), strPlain = dir.filePath("plain");
    const QString strOut = dir.filePath("out");
    QDir().mkpath(strExif);
    QDir().mkpath(strPlain);
    const QString strVips = QFile::exists("/usr/bin/vipsthumbnail") ? QStringLiteral("/usr/bin/vipsthumbnail") : QString();
    if (strVips.isEmpty())
        std::fprintf(stderr, "bench_itemlist: vipsthumbnail (libvips-tools) is not installed; its peers are left out\n");
    for (const auto& group : {qMakePair(std::string("exif"), strExif), qMakePair(std::string("plain"), strPlain)}) {
        const QString strFolder = group.second;
        Figure("thumbs/itemlist/" + group.first, [strFolder] { return RunList(strFolder); });
        if (!strVips.isEmpty())
            Figure("thumbs/itemlist/" + group.first + "/peer:vipsthumbnail",
                   [strVips, strFolder, strOut] { return RunVips(strVips, strFolder, strOut); });
    }
    // The photos only when a figure runs (listing the figures makes none).
    if (!tessel::bench::ListingOnly(argc, argv)) {
        for (int i = 0; i < kPerGroup; ++i) {
            const QImage photo = tessel::test::MakePicture(3000, 2000, QColor((i * 37) & 255, 120, 200));
            const QImage thumb = photo.scaled(160, 120, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            tessel::test::WriteBytes(QString("%1/%2.jpg").arg(strExif).arg(i, 3, 10, QChar('0')),
                                     tessel::test::MakeExifJpeg(photo, 1, thumb));
            tessel::test::WriteBytes(QString("%1/%2.jpg").arg(strPlain).arg(i, 3, 10, QChar('0')),
                                     tessel::test::EncodeJpeg(photo));
        }
    }
    return tessel::bench::RunBenchmarks(argc, argv);
}

#include "bench_itemlist.moc"
