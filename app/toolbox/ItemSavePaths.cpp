/*
 * Builds the key of an item's saved-picture log and drops those logs for a work.
 * ClearWorkSavedPictures walks the item list and asks BuildItemPath for each key, which joins the
 * item's path with what TemplateSuffix cuts from the template that applies.
 */
#include "ItemSavePaths.h"

#include "CKvListItem5.h"
#include "MinilabWork.h"
#include "SavePicAgent.h"

#include <QStringList>

namespace {

// The last n parts of the template path joined with "_" behind a "/", when
// the path has at least iMinParts parts.
QString TemplateSuffix(QString strTemplate, int iMinParts, int n)
{
    strTemplate.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = strTemplate.split(QLatin1Char('/'), Qt::KeepEmptyParts);
    // With iMinParts 7 and n 4, C:\T\F\4x6\A\B\c.png has just enough parts and gives
    // /4x6_A_B_c.png.
    if (parts.size() < iMinParts)
        return QString();
    return QLatin1Char('/') + parts.mid(parts.size() - n).join(QLatin1Char('_'));
}

} // namespace

QString BuildItemPath(MINILAB_WORK_INFO* pWork, int iIndex)
{
    if (!pWork || !pWork->pItemList)
        return QString();
    QVariant path;
    pWork->pItemList->GetItemAttribute(iIndex, ITEM_ATTRI_PATH, &path);
    QString strKey = path.toString();
    if (!pWork->lstFunTemplates.isEmpty()) {
        QString strTemplate;
        for (const MINILAB_FUN_TEMPLATE& entry : pWork->lstFunTemplates) {
            // The first range that ends at or after the item wins, so the entries must ascend by
            // iLastItem. Past the last range the template stays empty and adds no suffix.
            if (entry.iLastItem >= iIndex) {
                strTemplate = entry.strTemplatePath;
                break;
            }
        }
        strKey += TemplateSuffix(strTemplate, 7, 4);
    } else if (!pWork->strIDTemplate.isEmpty()) {
        strKey += TemplateSuffix(pWork->strIDTemplate, 8, 5);
    }
    return strKey;
}

void ClearWorkSavedPictures(MINILAB_WORK_INFO* pWork, CSavePicAgent* pAgent)
{
    if (!pWork || !pAgent || !pWork->pItemList || !pWork->strKioskName.isEmpty())
        return;
    const int n = pWork->pItemList->GetItemCnt();
    for (int i = 0; i < n; ++i)
        pAgent->ClearSavedPictures(BuildItemPath(pWork, i));
}
