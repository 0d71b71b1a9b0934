#ifndef TESSEL_PRINT_CURSOR_H
#define TESSEL_PRINT_CURSOR_H

// The production cursor of one job: built by the production pass on the
// print thread's stack when it takes a job, handed to every composition of
// the job (C837MiniLab::ComposePrintUnit, C837MiniLab::ComposeIndexPage),
// which read and write it. Nothing outside the pass keeps a pointer to it.

#include "KvPrintRecords5.h"
#include "MinilabPrinter.h"

#include <QImage>
#include <QString>

class CKvListItem5;
struct MINILAB_JOB_INFO;
struct MINILAB_WORK_INFO;

struct MINILAB_PRINT_CURSOR
{
    int iPrinterIndex = 0;        // the printer slot, 0 to 3
    int iLastPhotoIndex = 0;      // highest item with copies of the job's size (template works), else 0
    int iProducedCopies = 0;      // copies produced in this pass: unit copies, 1 per index page
    int iCopiesPlaced = 0;        // copies of the current photo already on template pages or pairs
    MINILAB_JOB_INFO* pJob = nullptr;
    MINILAB_WORK_INFO* pWork = nullptr;
    CKvListItem5* pItemList = nullptr;
    KELV_JOB_PROPERTY5* pJobProperty = nullptr; // the slot's block
    int iItemCopies = 0;          // copies of the prepared photo at the job's size
    int iPageWidth = 0;           // page size of the prepared photo in pixels
    int iPageHeight = 0;
    int iTemplatePosition = 0;    // template positions filled over the whole job
    QImage imgUnit;               // the prepared photo, or the page
    QSize szUnitFramed;           // the photo's own size as framed, which imgUnit may be read below
    double dCropX = 0.0;          // crop used for the prepared photo
    double dCropY = 0.0;
    double dCropWidth = 0.0;
    double dCropHeight = 0.0;
    int iTwoUpCounter = 0;        // photos sent through two-up pairing in this job
    QString strFirstName;         // job names of the current two-up pair
    QString strSecondName;
    int iFirstItem = -1;          // the item and kiosk key of the pair's first print
    QString strFirstKey;

    // Copied from the printer table under the queue lock when the job is
    // taken, so that composition never reads the table itself.
    uint32_t dwVidPid = 0;
    bool boPrintMode2 = false;
    MINILAB_PRINTER_PROPERTY stColour; // the colour settings (its job list stays empty)
};

#endif
