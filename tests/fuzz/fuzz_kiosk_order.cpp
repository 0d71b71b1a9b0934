// Kiosk order files, as they arrive from the network, read against an
// upload whose pictures exist. An order that is read as one to load keeps
// every count within the order's limits; anything else is refused or
// unusable, never read undefined.

#include "FuzzSupport.h"

#include "KioskOrder.h"
#include "KioskOrders.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>

using namespace tessel::intake;

namespace {

QList<tessel::test::KioskJob> SeedJobs()
{
    tessel::test::KioskJob photos;
    photos.pictures << tessel::test::KioskPicture{QStringLiteral("p1.jpg"), 2, QString()}
                    << tessel::test::KioskPicture{QStringLiteral("p2.jpg"), 1, QStringLiteral("p2.kvs")};
    tessel::test::KioskJob other;
    other.iPaperId = 2;
    other.iApplicationId = 4;
    other.iOverCoatType = 1;
    other.pictures << tessel::test::KioskPicture{QStringLiteral("card.jpg"), 3, QString()};
    return {photos, other};
}

// The upload the inputs are read against: its data folder "ord" holds the
// seed orders' pictures.
QString Root()
{
    static const QString strRoot = [] {
        const QString strFolder = tessel::fuzz::WorkPath(QStringLiteral("incoming"));
        tessel::test::MakeKioskUpload(strFolder, QStringLiteral("ord"), SeedJobs());
        return strFolder;
    }();
    return strRoot;
}

void Require(bool bHolds, const char* pszWhat)
{
    if (!bHolds) {
        std::fprintf(stderr, "loaded order out of its limits: %s\n", pszWhat);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString strRoot = Root();
    const QString strXml = strRoot + QStringLiteral("/xml/fuzz.xml");
    if (!tessel::fuzz::WriteInputTo(strXml, data, size))
        return 0;
    KIOSK_ORDER order;
    QString strWhy;
    if (ReadKioskOrder(strXml, strRoot, &order, &strWhy) != KioskOrderRead::Loaded)
        return 0;
    Require(order.lstJobs.size() <= kMaxKioskJobs, "jobs");
    for (const KIOSK_ORDER_JOB& job : qAsConst(order.lstJobs)) {
        Require(job.iTotalOrders >= 0 && job.iTotalOrders <= kMaxKioskPicturesPerJob, "pictures per job");
        Require(job.lstPictures.size() <= kMaxKioskPicturesPerJob, "pictures");
        for (const KIOSK_ORDER_PICTURE& picture : job.lstPictures)
            Require(picture.iCopies >= 0 && picture.iCopies <= kMaxKioskCopies, "copies");
    }
    return 0;
}

int FuzzMakeSeeds(const QString& strFolder)
{
    const QString strRoot = Root();
    bool bOk = tessel::fuzz::WriteSeed(strFolder, QStringLiteral("order.xml"),
                                       tessel::fuzz::ReadFile(strRoot + QStringLiteral("/xml/ord.xml")));
    // One job whose copies lie beyond the limit.
    const QString strHuge = tessel::fuzz::WorkPath(QStringLiteral("huge"));
    tessel::test::KioskJob job;
    job.pictures << tessel::test::KioskPicture{QStringLiteral("p1.jpg"), 2000000000, QString()};
    bOk &= tessel::fuzz::WriteSeed(strFolder, QStringLiteral("huge-copies.xml"),
                                   tessel::fuzz::ReadFile(tessel::test::MakeKioskUpload(strHuge, QStringLiteral("ord"), {job})));
    return bOk ? 0 : 1;
}
