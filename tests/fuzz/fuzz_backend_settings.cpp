// The back-end settings file ("N480BackendSet.xml" of the per-user data
// folder) as a hand edit or an older version leaves it: read by the record
// object (system, store, export, price and tax settings), then used for
// prices, and the station's quota of the processing folder. Every price that
// comes out is a finite number; the quota is never negative.

#include "FuzzSupport.h"

#include "C837MiniLab.h"
#include "CRecordData.h"
#include "TesselPlaces.h"

#include <QDir>
#include <QFile>

#include <cmath>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QDir().mkpath(tessel::UserDataFolder());
    if (!tessel::fuzz::WriteInputTo(tessel::UserDataFolder() + QStringLiteral("/N480BackendSet.xml"), data, size))
        return 0;
    CRecordData record(nullptr);
    record.LoadBackendSettings();
    for (unsigned char byApp : {1, 4, 7})
        for (unsigned char byPaper = 1; byPaper <= 5; ++byPaper)
            for (short shQuantity : {short(1), short(20), short(32767)}) {
                const float fPrice = record.GetUnitPrice(byApp, byPaper, shQuantity);
                if (!std::isfinite(fPrice)) {
                    std::fprintf(stderr, "unit price is not a number\n");
                    std::abort();
                }
            }
    record.LogExportInfo(tessel::UserDataFolder());
    // The station's own reading of the processing folder's quota.
    if (C837MiniLab::ProcessDiskQuota(tessel::UserDataFolder() + QStringLiteral("/N480BackendSet.xml")) < 0) {
        std::fprintf(stderr, "disk quota is negative\n");
        std::abort();
    }
    return 0;
}

int FuzzMakeSeeds(const QString& strFolder)
{
    const QByteArray seed = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Kelv>\n"
                            "  <Section Name=\"SystemInfo\">\n"
                            "    <Key data=\"1\">MeasureUnit</Key>\n"
                            "    <Key data=\"2048\">ProcessMaxDiskSpace</Key>\n"
                            "    <Key data=\"1\">EnableProcessMaxDiskSpace</Key>\n"
                            "  </Section>\n"
                            "  <Section Name=\"StoreInfo\">\n"
                            "    <Key data=\"Corner\">StoreName</Key>\n"
                            "    <Key data=\"1\">EnableBusinessDay</Key>\n"
                            "    <Key data=\"06:30\">BusinessDayTime</Key>\n"
                            "  </Section>\n"
                            "  <Section Name=\"PricePhoto\">\n"
                            "    <Key data=\"0.35\">P4x6UnitPrice</Key>\n"
                            "    <Key data=\"1\">P4x6Check_2</Key>\n"
                            "    <Key data=\"20\">P4x6QuantityMax</Key>\n"
                            "    <Key data=\"0.30\">P4x6UnitPrice_2</Key>\n"
                            "  </Section>\n"
                            "  <Section Name=\"TaxInfo\">\n"
                            "    <Key data=\"8.5\">Tax1Percent</Key>\n"
                            "  </Section>\n</Kelv>\n";
    QByteArray huge = seed;
    huge.replace("0.35", "1e300").replace("20", "-99999999999").replace("8.5", "nan");
    bool bOk = tessel::fuzz::WriteSeed(strFolder, QStringLiteral("settings.xml"), seed);
    bOk &= tessel::fuzz::WriteSeed(strFolder, QStringLiteral("out-of-range.xml"), huge);
    return bOk ? 0 : 1;
}
