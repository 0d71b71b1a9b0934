// The disk-space books of the backup folders ("DiskSpace.xml" of the
// processing folder and of a backup folder), as a damaged disk or a hand
// edit leaves them, read and updated for one order. The total written back
// is never negative and nothing outside the backup folder is touched.

#include "FuzzSupport.h"

#include "CFreeDiskSpace.h"
#include "KVTool5.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>

namespace {

// Builds a small folder tree for each input, with the input itself as both DiskSpace.xml files,
// and runs one UpdateDiskSpace over it. Two checks follow, on the total in the processing folder's
// book and on a file placed beside the backup folders; a failed check aborts, so that the engine
// records the input. One seed record names a folder that climbs out to that very file, which gives
// the second check something to catch.
void Put(const QString& strPath, const QByteArray& bytes)
{
    QDir().mkpath(strPath.left(strPath.lastIndexOf(QLatin1Char('/'))));
    QFile file(strPath);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString strRoot = tessel::fuzz::WorkPath(QStringLiteral("books"));
    // Starting from an empty tree keeps the books and folders of one input from influencing the
    // next.
    QDir(strRoot).removeRecursively();
    const QString strXml = strRoot + QStringLiteral("/jobs/xml/ord.xml");
    Put(strXml, "<?xml version=\"1.0\"?>\n<Kelv><Section Name=\"JobInfo\"><Key data=\"ord\">Data_Folder</Key>"
                "</Section></Kelv>\n");
    // These 2000 bytes and the 3000 already booked in the ring seed make 5000, more than the quota
    // of 4096 set below.
    Put(strRoot + QStringLiteral("/jobs/ord/p.jpg"), QByteArray(2000, 'p'));
    Put(strRoot + QStringLiteral("/outside/keep.jpg"), "keep");
    const QByteArray input(reinterpret_cast<const char*>(data), int(size));
    const QString strPrinted = strRoot + QStringLiteral("/process/BackupJobPrinted");
    Put(strPrinted + QStringLiteral("/DiskSpace.xml"), input);
    Put(strRoot + QStringLiteral("/process/DiskSpace.xml"), input);
    int64_t llQuota = 4096;
    CFreeDiskSpace space;
    // The object holds only the address, so the quota must outlive it; being declared first, it is
    // destroyed last.
    space.m_pMaxDiskSpace = &llQuota;
    space.UpdateDiskSpace(strXml, strPrinted, strRoot + QStringLiteral("/process"));
    CKVTool5 tool;
    QString strSum;
    // A missing or empty total passes. So does text that is no 64-bit number, because toLongLong
    // returns 0 for it; only a value that parses as negative aborts.
    if (tool.ReadProfile(QStringLiteral("Info"), QStringLiteral("DiskSpaceSum"), strSum, QString(),
                         strRoot + QStringLiteral("/process/DiskSpace.xml")) &&
        !strSum.isEmpty() && strSum.toLongLong() < 0) {
        std::fprintf(stderr, "negative disk-space total written: %s\n", qPrintable(strSum));
        std::abort();
    }
    if (!QFile::exists(strRoot + QStringLiteral("/outside/keep.jpg"))) {
        std::fprintf(stderr, "a file outside the backup folder was deleted\n");
        std::abort();
    }
    return 0;
}

int FuzzMakeSeeds(const QString& strFolder)
{
    // The two records of 1500 add up to the total of 3000. Taken from process/BackupJobPrinted,
    // "../../outside" leads to the folder that holds keep.jpg.
    const QByteArray ring = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Kelv>\n"
                            "  <Section Name=\"Info\">\n"
                            "    <Key data=\"3000\">DiskSpaceSum</Key>\n"
                            "    <Key data=\"2\">JobQueueIndex</Key>\n"
                            "    <Key data=\"0\">JobReplaceIndex</Key>\n"
                            "  </Section>\n"
                            "  <Section Name=\"0\">\n"
                            "    <Key data=\"1500\">FolderSize</Key>\n"
                            "    <Key data=\"old0\">KioskFolderName</Key>\n"
                            "  </Section>\n"
                            "  <Section Name=\"1\">\n"
                            "    <Key data=\"1500\">FolderSize</Key>\n"
                            "    <Key data=\"../../outside\">KioskFolderName</Key>\n"
                            "  </Section>\n</Kelv>\n";
    QByteArray huge = ring;
    // This total lies 7 below the largest 64-bit value, so adding the order's 2000 bytes would
    // pass it.
    huge.replace("3000", "9223372036854775800");
    // Both records have a size of 1500; matching on into the "old0" line changes the first one
    // only.
    huge.replace("<Key data=\"1500\">FolderSize</Key>\n    <Key data=\"old0\">",
                 "<Key data=\"-9223372036854775807\">FolderSize</Key>\n    <Key data=\"old0\">");
    bool bOk = tessel::fuzz::WriteSeed(strFolder, QStringLiteral("ring.xml"), ring);
    bOk &= tessel::fuzz::WriteSeed(strFolder, QStringLiteral("huge-sizes.xml"), huge);
    return bOk ? 0 : 1;
}
