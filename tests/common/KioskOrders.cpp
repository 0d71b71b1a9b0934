/*
 * Turns lists of jobs into the order files and picture folders of an upload. KioskOrderSections
 * lays the jobs out as named sections, WriteProfileFile stores such sections as XML, and
 * MakeKioskUpload writes the pictures first and the order file after them.
 */
#include "KioskOrders.h"

#include "PhotoFiles.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>

namespace tessel::test {

bool WriteProfileFile(const QString& strPath, const ProfileSections& sections)
{
    QDomDocument doc;
    doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"),
                                                    QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    QDomElement root = doc.createElement(QStringLiteral("Kelv"));
    doc.appendChild(root);
    for (const auto& section : sections) {
        QDomElement s = doc.createElement(QStringLiteral("Section"));
        s.setAttribute(QStringLiteral("Name"), section.first);
        for (const auto& key : section.second) {
            QDomElement k = doc.createElement(QStringLiteral("Key"));
            k.setAttribute(QStringLiteral("data"), key.second);
            // The name is the element's text and the value its attribute: the pair Job_No, 2
            // becomes <Key data="2">Job_No</Key>.
            k.appendChild(doc.createTextNode(key.first));
            s.appendChild(k);
        }
        root.appendChild(s);
    }
    // The folder part ends at the last '/', so the path must hold one.
    QDir().mkpath(strPath.left(strPath.lastIndexOf(QLatin1Char('/'))));
    QFile file(strPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(doc.toByteArray(2)) > 0;
}

ProfileSections KioskOrderSections(const QString& strDataFolder, const QList<KioskJob>& jobs,
                                   const ProfileKeys& jobInfoExtra)
{
    // Counts the copies of each picture but not the jobs' iQuantity: copies of 2 and 1 in one job
    // and 3 in another give 6. An order without pictures still states 1 page.
    int iPages = 0;
    for (const KioskJob& job : jobs)
        for (const KioskPicture& p : job.pictures)
            iPages += p.iCopies;
    ProfileKeys info = {{QStringLiteral("Total_Pages"), QString::number(qMax(1, iPages))},
                        {QStringLiteral("Data_Folder"), strDataFolder},
                        {QStringLiteral("KioskName"), QStringLiteral("Kiosk1")},
                        {QStringLiteral("Job_No"), QString::number(jobs.size())}};
    // Later keys of the same name stand in for earlier ones: the reader
    // takes the first, so replace in place.
    for (const auto& extra : jobInfoExtra) {
        bool bReplaced = false;
        for (auto& key : info)
            if (key.first == extra.first) {
                key.second = extra.second;
                bReplaced = true;
            }
        // An appended key is searched as well, so of two extra keys with the same new name the
        // later value remains.
        if (!bReplaced)
            info.append(extra);
    }
    ProfileSections sections = {{QStringLiteral("JobInfo"), info}};
    for (int m = 0; m < jobs.size(); ++m) {
        const KioskJob& job = jobs.at(m);
        ProfileKeys keys = {{QStringLiteral("PaperId"), QString::number(job.iPaperId)},
                            {QStringLiteral("Quantity"), QString::number(job.iQuantity)},
                            {QStringLiteral("Total_Orders"), QString::number(job.pictures.size())},
                            {QStringLiteral("ApplicationId"), QString::number(job.iApplicationId)},
                            {QStringLiteral("OverCoatType"), QString::number(job.iOverCoatType)}};
        // Photo jobs give the picture file in Order_Image and may add a name; in other jobs
        // Order_Name holds the file and strName is not written.
        const bool bPhoto = job.iApplicationId == 1 || job.iApplicationId == 2;
        // Pictures are numbered from 1, while the job sections below count from 0.
        for (int n = 1; n <= job.pictures.size(); ++n) {
            const KioskPicture& p = job.pictures.at(n - 1);
            keys.append({(bPhoto ? QStringLiteral("Order_Image%1") : QStringLiteral("Order_Name%1")).arg(n), p.strImage});
            if (bPhoto && !p.strName.isEmpty())
                keys.append({QStringLiteral("Order_Name%1").arg(n), p.strName});
            keys.append({QStringLiteral("Order_Copy%1").arg(n), QString::number(p.iCopies)});
        }
        // Appended without replacing: an extra key whose name is already there stays behind the
        // first, which is the one the reader takes.
        keys.append(job.extra);
        sections.append({QStringLiteral("Job%1").arg(m), keys});
    }
    return sections;
}

QString MakeKioskUpload(const QString& strRoot, const QString& strDataFolder, const QList<KioskJob>& jobs,
                        const ProfileKeys& jobInfoExtra, int iPictureWidth)
{
    const QString strFolder = strRoot + QLatin1Char('/') + strDataFolder;
    QDir().mkpath(strFolder);
    int k = 0;
    for (const KioskJob& job : jobs)
        for (const KioskPicture& p : job.pictures) {
            // Skipped pictures are still listed in the order file; only their JPEG is not made.
            if (!p.bMakeFile || p.strImage.isEmpty() || p.strImage.contains(QLatin1Char('/')))
                continue;
            // k counts only the files made. The hue moves on by 47 degrees each time and wraps, so
            // the ninth picture has 376 - 360 = 16. A width of 64 gives a height of 42.
            const QImage image = MakePicture(iPictureWidth, iPictureWidth * 2 / 3, QColor::fromHsv((k++ * 47) % 360, 160, 200));
            WriteBytes(strFolder + QLatin1Char('/') + p.strImage, EncodeJpeg(image, 85));
        }
    const QString strXml = strRoot + QStringLiteral("/xml/") + strDataFolder + QStringLiteral(".xml");
    WriteProfileFile(strXml, KioskOrderSections(strDataFolder, jobs, jobInfoExtra));
    return strXml;
}

} // namespace tessel::test
