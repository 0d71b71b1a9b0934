// The station's settings files as a hand edit, a damaged disk or an older
// version leaves them. The first byte picks the file, the rest is its text:
//  - even: "837MiniLab.xml" of the per-user data folder, read by the main
//    window (as at start and after the operator's settings dialog) and
//    saved, and read by the other readers of that file (diagnostics switch,
//    database password);
//  - odd: the print-job manager's "Setting.xml", read for the print-job
//    folder, written with the station's folder and read again, which must
//    then give that folder (or leave a file that is not the manager's
//    untouched).
// The manager's file is read below a folder of its own, never the
// station's, so no print-job folder a fuzz input names is ever made.

#include "FuzzSupport.h"

#include "C837MiniLab.h"
#include "CMonitorThread.h"
#include "PrintJobManagerFiles.h"
#include "RecordsConnection.h"
#include "TesselPlaces.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>

namespace {

void Require(bool bHolds, const char* pszWhat)
{
    if (!bHolds) {
        std::fprintf(stderr, "settings: %s\n", pszWhat);
        std::abort();
    }
}

class SettingsStation : public C837MiniLab
{
public:
    SettingsStation() : C837MiniLab(0, 0, QString())
    {
        if (m_pMonitorThread)
            m_pMonitorThread->Stop();
    }
};

SettingsStation& Station()
{
    static SettingsStation* s_pStation = new SettingsStation;
    return *s_pStation;
}

void StationFile(const uint8_t* data, size_t size)
{
    SettingsStation& station = Station();
    if (!tessel::fuzz::WriteInputTo(station.StationSettingsFile(), data, size))
        return;
    tessel::DiagnosticsEnabled();
    tessel::records::ConnectionPassword();
    station.LoadStationSettings();
    station.SaveStationSettings();
}

void ManagerFile(const uint8_t* data, size_t size)
{
    const QString strDocs = tessel::fuzz::WorkPath(QStringLiteral("manager"));
    const QString strFile = PrintJobManagerSettingsFile(strDocs);
    if (!tessel::fuzz::WriteInputTo(strFile, data, size))
        return;
    ReadPrintJobFolder(strDocs);
    const QString strFolder = tessel::fuzz::WorkPath(QStringLiteral("jobs"));
    const QByteArray before = tessel::fuzz::ReadFile(strFile);
    if (WritePrintJobFolder(strDocs, strFolder))
        Require(ReadPrintJobFolder(strDocs) == strFolder, "written folder reads back otherwise");
    else
        Require(tessel::fuzz::ReadFile(strFile) == before, "refused file changed");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    if (data[0] % 2 == 0)
        StationFile(data + 1, size - 1);
    else
        ManagerFile(data + 1, size - 1);
    return 0;
}

void FuzzWarmUp()
{
    Station().LoadStationSettings();
}

int FuzzMakeSeeds(const QString& strFolder)
{
    // The station's own file: what it writes at its first start.
    SettingsStation& station = Station();
    QFile::remove(station.StationSettingsFile());
    station.LoadStationSettings();
    station.SaveStationSettings();
    bool bOk = tessel::fuzz::WriteSeed(strFolder, QStringLiteral("station.xml"),
                                       QByteArray(1, '\0') + tessel::fuzz::ReadFile(station.StationSettingsFile()));
    QByteArray huge = tessel::fuzz::ReadFile(station.StationSettingsFile());
    huge.replace("data=\"1\">PrintValue4x6", "data=\"99999999999\">PrintValue4x6")
        .replace("data=\"0\">DefaultPrint", "data=\"-2147483649\">DefaultPrint")
        .replace("data=\"0\">RecentlySum", "data=\"2147483647\">RecentlySum")
        .replace("data=\"0\">Sum", "data=\"2147483647\">Sum")
        .replace("data=\"2\">F1Index", "data=\"-1\">F1Index");
    bOk &= tessel::fuzz::WriteSeed(strFolder, QStringLiteral("station-huge.xml"), QByteArray(1, '\0') + huge);
    // The manager's file as the station writes it.
    const QString strDocs = tessel::fuzz::WorkPath(QStringLiteral("manager-seed"));
    bOk &= WritePrintJobFolder(strDocs, QStringLiteral("/srv/quenda/jobs"));
    bOk &= tessel::fuzz::WriteSeed(strFolder, QStringLiteral("manager.xml"),
                                   QByteArray(1, '\1') + tessel::fuzz::ReadFile(PrintJobManagerSettingsFile(strDocs)));
    return bOk ? 0 : 1;
}
