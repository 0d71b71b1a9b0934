// Index print pages: sheets of up to 28 thumbnails of a job's photos in 7
// columns and 4 rows, numbered with the work's number, coloured with the
// printer's settings and registered as pages like any other unit. Both run
// on the printer's production thread.

#include "C837MiniLab.h"

#include "FixedTextFields.h"
#include "PageComposition.h"
#include "PrintCursor.h"

#include <QDateTime>
#include <QPainter>
#include <QReadLocker>
#include <QWriteLocker>

#include <algorithm>

QImage C837MiniLab::DrawIndexSheet(int iWidth, int iHeight, int iPrinterIndex, MINILAB_WORK_INFO* pWork)
{
    // 1
    QImage page(std::max(iWidth, 1), std::max(iHeight, 1), QImage::Format_RGB888);
    page.fill(Qt::white);
    if (iPrinterIndex < 0 || iPrinterIndex >= MINILAB_PRINTER_SLOTS)
        return page;
    MINILAB_PRINTER_SLOT& slot = m_printerSlot[iPrinterIndex];
    // 2
    const int iCell = 210 * iWidth / 1844;
    const int iGapX = (iWidth - 7 * iCell) / 8;
    const int iGapY = (iHeight - 4 * iCell) / 5;
    // 3
    const int n = slot.lstIndexThumbs.size();
    const int iFirst = slot.iIndexPage * 28;
    QPainter painter(&page);
    // 4: once the thumbnails are used up, the remaining cells repeat the
    // last one drawn (the one before the page when none was drawn).
    for (int k = 0; k < 28 && n > 0 && iCell > 0; ++k) {
        const int r = k / 7;
        const int c = k % 7;
        const int iImage = std::min(iFirst + k, n - 1);
        const QImage& thumb = slot.lstIndexThumbs.at(std::max(iImage, 0));
        if (thumb.isNull())
            continue;
        const QImage scaled = thumb.scaled(iCell, iCell, Qt::KeepAspectRatio, Qt::FastTransformation);
        const int x = iGapX + c * (iGapX + iCell) + (iCell - scaled.width()) / 2;
        const int y = iGapY + r * (iGapY + iCell - 15) + (iCell - scaled.height()) / 2;
        painter.drawImage(x, y, scaled);
    }
    // 5
    ++slot.iIndexPage;
    // 6: the work's number.
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSize(30);
    painter.setFont(font);
    painter.setPen(QColor(10, 10, 10, 255));
    painter.drawText(QPoint(iWidth - 200, iHeight - 60), QString::number(pWork ? pWork->iSentIndex + 1 : 1));
    painter.end();
    return page;
}

int C837MiniLab::ComposeIndexPage(MINILAB_PRINT_CURSOR* pCursor)
{
    if (!pCursor || !pCursor->pJob || !pCursor->pJobProperty || pCursor->iPrinterIndex < 0 ||
        pCursor->iPrinterIndex >= MINILAB_PRINTER_SLOTS)
        return 1;
    const int i = pCursor->iPrinterIndex;
    MINILAB_PRINTER_SLOT& slot = m_printerSlot[i];
    MINILAB_JOB_INFO* pJob = pCursor->pJob;
    KELV_JOB_PROPERTY5& property = *pCursor->pJobProperty;
    // 1, 2
    const int W = std::max(pCursor->iPageWidth, pCursor->iPageHeight);
    const int H = std::min(pCursor->iPageWidth, pCursor->iPageHeight);
    QImage page = DrawIndexSheet(W, H, i, pCursor->pWork);
    // 3: the printer's colour settings, as copied when the job was taken.
    ::FillPageParameters(&page, &pCursor->stColour, &slot);
    // 4
    const QString strJobName = QStringLiteral("Orrery2") +
                               QDateTime::currentDateTime().toString(QStringLiteral("yyMMddhhmmsszzz")) +
                               QStringLiteral(".png");
    WriteField(property.szJobName, strJobName);
    // 5
    property.shOrientation = H < W ? 2 : 1;
    property.wColorTableMode = 0;
    property.dwVidPid = pCursor->dwVidPid;
    property.byPrintMode = pCursor->boPrintMode2 ? 1 : 0;
    if (pJob->iPrintsPerSheet == 2)
        property.dwPaperType = 12;
    // An index page stands for one sheet: its copy counter is 1.
    {
        QWriteLocker locker(&slot.positionLock);
        pJob->iCopyIndex = 1;
    }
    // The sheet is printed like any page, so it goes into the order folder
    // too, as one sheet, numbered by the job's index sheets.
    pCursor->imgUnit = page;
    SaveOrderPage(pJob, QStringLiteral("OrderPage%1.kvs").arg(slot.iIndexPage), 1, &page, page.width(), page.height());
    // 6
    auto* pPage = new MINILAB_PAGE_INFO;
    pPage->iPrinterIndex = -1;
    pPage->iItemIndex = -1;
    pPage->iCopyCounter = 1;
    pPage->iCopies = 1;
    pPage->pJob = pJob;
    pPage->pPrinter = pJob->pPrinter;
    pPage->strImagePath = slot.strQueueFolder + QLatin1Char('/') + strJobName;
    pPage->strPrinterSerial = pJob->strPrinterSerial;
    int iPageNumber = 0;
    {
        QWriteLocker locker(&m_pageLock);
        iPageNumber = ++m_iPageCounter;
        property.dwCustomIndex = quint32(iPageNumber);
        m_lstPages.append(pPage);
    }
    // 7: the unit's page, by its index in the page list as for photo units.
    MINILAB_JOB_INFO* pCurrent = nullptr;
    {
        QReadLocker locker(&slot.stateLock);
        pCurrent = slot.pCurrentJob;
    }
    if (pCurrent) {
        QWriteLocker locker(&slot.hashLock);
        slot.hashJobMap.insert(slot.iUnitCounter++, iPageNumber - 1);
    }
    // 8
    SetPrinterSlotFlag2(i, false);
    return 1;
}
