#ifndef TESSEL_SLOT_STATION_H
#define TESSEL_SLOT_STATION_H

// A station for composing print units outside the print thread: its monitor
// is stopped and printer slot 0 holds the print thread's scene. A unit is
// composed in slot 0 as the print thread composes one of a job.

#include "C837MiniLab.h"
#include "CKvMonScene5.h"
#include "CMonitorThread.h"
#include "KVTool5.h"
#include "MinilabWork.h"
#include "PrintCursor.h"

#include <QString>
#include <QWriteLocker>

namespace tessel::test {

class SlotStation : public C837MiniLab
{
public:
    SlotStation() : C837MiniLab(0, 0, QString())
    {
        if (m_pMonitorThread)
            m_pMonitorThread->Stop();
        // A load turns the event loop; on a headless screen smaller than the
        // station asks for, the resolution check's box would wait there.
        m_resolutionTimer.stop();
        CKVTool5 tool;
        MINILAB_PRINTER_SLOT& slot = m_printerSlot[0];
        slot.pMonScene = static_cast<CKvMonScene5*>(tool.CreateRZ7Class(m_strAppFolder + QStringLiteral("/CKvMonScene5")));
        if (slot.pMonScene)
            slot.pMonScene->InitialMont(300.0f, 0, 100.0, 100.0, 0, 0);
    }
    QString Jobs() const { return m_setting.m_strPrintJobTempFolder; }
    // Drops the page records the units appended and slot 0's jobs of them.
    void ForgetPages()
    {
        {
            QWriteLocker pages(&m_pageLock);
            qDeleteAll(m_lstPages);
            m_lstPages.clear();
        }
        MINILAB_PRINTER_SLOT& slot = m_printerSlot[0];
        slot.hashJobMap.clear();
        slot.iUnitCounter = 0;
    }
};

// One unit of a job in slot 0 and what its composition points at: the job
// and the job property live as long as the cursor.
struct SlotUnit
{
    MINILAB_JOB_INFO job;
    KELV_JOB_PROPERTY5 property{};
    MINILAB_PRINT_CURSOR cursor;
    int iResult = 0; // what ComposePrintUnit returned
};

// Composes one copy of item iIndex of the work at size class k into pUnit,
// the matte or the plain copy, for the order strOrderSN (empty: none yet).
inline void ComposeSlotUnit(C837MiniLab& station, MINILAB_WORK_INFO* pWork, int iIndex, int k, bool bMatte,
                            const QString& strOrderSN, SlotUnit* pUnit)
{
    MINILAB_JOB_INFO& job = pUnit->job;
    job.iPrinterIndex = 0;
    job.iSizeCode = SizeClassCode(k);
    job.iImageIndex = iIndex;
    job.iCount = 1;
    job.boMatte = bMatte;
    job.pWork = pWork;
    job.strOrderSN = strOrderSN;
    MINILAB_PRINTER_SLOT& slot = station.PrinterSlot(0);
    slot.iLastThumbItem = -1;
    MINILAB_PRINT_CURSOR& cursor = pUnit->cursor;
    cursor.pJob = &job;
    cursor.pWork = pWork;
    cursor.pItemList = pWork->pItemList;
    cursor.pJobProperty = &pUnit->property;
    pUnit->iResult = station.ComposePrintUnit(&cursor);
}

} // namespace tessel::test

#endif
