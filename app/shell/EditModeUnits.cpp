#include "EditModeUnits.h"

#include "CKvListItem5.h"
#include "FileAttributes.h"
#include "MinilabWork.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QVariant>

#include <algorithm>
#include <limits>

namespace tessel::editmode {

namespace {

bool AllDigits(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Whether the first part of a scene file's name is one of the pages the
// station saves into an order folder besides its photo units: the index
// sheets "OrderPage%1" and the template pages "Template%1" (the bare
// "OrderPage" of older folders included).
bool IsStationOrderPage(const QString& strFirstPart)
{
    for (const QLatin1String prefix : {QLatin1String("OrderPage"), QLatin1String("Template")}) {
        if (!strFirstPart.startsWith(prefix))
            continue;
        const QStringView number = QStringView(strFirstPart).mid(prefix.size());
        if (number.isEmpty() || AllDigits(number))
            return true;
    }
    return false;
}

// The number a name's first part claims: a plain decimal number without
// leading zeros that fits an int; -1 for any other text.
int ClaimedNumber(const QString& strFirstPart)
{
    if (!AllDigits(strFirstPart) || (strFirstPart.size() > 1 && strFirstPart.at(0) == u'0'))
        return -1;
    bool bOk = false;
    const qlonglong llNumber = strFirstPart.toLongLong(&bOk);
    // Room is left above the highest claim for the unnumbered units and the
    // pictures added to the work.
    if (!bOk || llNumber > std::numeric_limits<int>::max() / 2)
        return -1;
    return int(llNumber);
}

} // namespace

QList<Unit> ListUnits(const QString& strFolder)
{
    struct Candidate
    {
        QString strName;
        int iClaim = -1;
    };
    QList<Candidate> lstCandidates;
    for (const tessel::DirEntry& entry : tessel::listEntries(strFolder)) {
        const QStringList lstParts = entry.name.split(QLatin1Char('.'));
        if (!entry.attr.isArchive || lstParts.size() < 2 || lstParts.at(1) != QLatin1String("kvs") ||
            IsStationOrderPage(lstParts.at(0)))
            continue;
        lstCandidates.append({entry.name, ClaimedNumber(lstParts.at(0))});
    }
    std::sort(lstCandidates.begin(), lstCandidates.end(),
              [](const Candidate& a, const Candidate& b) { return a.strName < b.strName; });
    // "n.kvs" itself holds its number first, then the other claims by name.
    QHash<int, QString> owners;
    for (const Candidate& c : qAsConst(lstCandidates))
        if (c.iClaim >= 0 && c.strName == QStringLiteral("%1.kvs").arg(c.iClaim))
            owners.insert(c.iClaim, c.strName);
    for (const Candidate& c : qAsConst(lstCandidates))
        if (c.iClaim >= 0 && !owners.contains(c.iClaim))
            owners.insert(c.iClaim, c.strName);
    QList<Unit> lstUnits;
    int iNext = 0;
    for (auto it = owners.cbegin(); it != owners.cend(); ++it) {
        lstUnits.append({it.value(), it.key()});
        iNext = std::max(iNext, it.key() + 1);
    }
    for (const Candidate& c : qAsConst(lstCandidates))
        if (c.iClaim < 0 || owners.value(c.iClaim) != c.strName)
            lstUnits.append({c.strName, iNext++});
    std::sort(lstUnits.begin(), lstUnits.end(), [](const Unit& a, const Unit& b) { return a.iNumber < b.iNumber; });
    return lstUnits;
}

int NextFreeNumber(const QList<Unit>& lstUnits)
{
    int iNext = 0;
    for (const Unit& unit : lstUnits)
        iNext = std::max(iNext, unit.iNumber + 1);
    return iNext;
}

QString PictureName(int iNumber, int iHighest)
{
    const int iWidth = int(QString::number(std::max(0, iHighest)).size());
    return QStringLiteral("%1.jpg").arg(iNumber, iWidth, 10, QLatin1Char('0'));
}

int UnitNumberOfItem(const MINILAB_WORK_INFO* pWork, int iItemIndex)
{
    if (!pWork || !pWork->pItemList || iItemIndex < 0)
        return -1;
    QVariant path;
    if (pWork->pItemList->GetItemAttribute(iItemIndex, ITEM_ATTRI_PATH, &path) && !pWork->strEditImageFolder.isEmpty()) {
        const QFileInfo picture(path.toString());
        const QString strBase = picture.completeBaseName();
        if (QDir::cleanPath(picture.absolutePath()) == QDir::cleanPath(QFileInfo(pWork->strEditImageFolder).absoluteFilePath()) &&
            picture.suffix() == QLatin1String("jpg") && AllDigits(strBase)) {
            bool bOk = false;
            const int iNumber = strBase.toInt(&bOk);
            if (bOk)
                return iNumber;
        }
    }
    return pWork->iEditUnitBase + iItemIndex;
}

} // namespace tessel::editmode
