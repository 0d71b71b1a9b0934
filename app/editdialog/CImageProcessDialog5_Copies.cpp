// Copies per print size and the size the dialog works on.

#include "CImageProcessDialog5.h"

#include "CKvMonScene5.h"
#include "MinilabDialogs.h"
#include "MinilabWork.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

// Changes how many copies of the current picture are ordered at a size, and switches the dialog to
// another size. slotChangeCopies turns the pressed button into +1 or -1 for ChangeCopies, which
// writes the record first and then the label. slotChangeSizeSelection later decides from that
// label, not from the record, whether copies can be taken away.
void CImageProcessDialog5::ChangeCopies(int iSizeId, int iDelta)
{
    // 1
    MINILAB_IMAGE_INFO* pRecord = CurrentRecord(true);
    // 2
    if (pRecord && iSizeId >= 1 && iSizeId <= MINILAB_SIZE_SLOTS) {
        // 3, 4: the count of the finish the button selects, from the record
        // (a label may show the other finish); written back to the label.
        const int k = iSizeId - 1;
        int32_t& count = PaperFinishButton->isChecked() ? pRecord->iMattePrintCount[k] : pRecord->iPrintCount[k];
        // With a count of 0 and a delta of -1, qMax gives 0, so the stored count cannot go
        // negative.
        count = qMax(0, count + iDelta);
        m_pSizeCopiesLabel[k]->setText(QString::number(count));
        // 5
        subtractCopyButton->setEnabled(count != 0);
    } else {
        subtractCopyButton->setEnabled(false);
    }
    // 6
    UpdatePrintTotals();
}

void CImageProcessDialog5::slotChangeCopies()
{
    auto* pButton = qobject_cast<QPushButton*>(sender());
    if (!pButton)
        return;
    const int iDelta = pButton == addCopyButton ? 1 : pButton == subtractCopyButton ? -1 : 0;
    ChangeCopies(CheckedSize(), iDelta);
    SaveRestoreData(0x10);
}

void CImageProcessDialog5::slotChangeSizeSelection(int iSize)
{
    // 1
    if (m_pDlgInfo && m_pDlgInfo->piEditCounter)
        *m_pDlgInfo->piEditCounter = iSize;
    // 2
    bool boCopies = false;
    // Size ids start at 1, the label array at 0; an id outside the range leaves the subtract
    // button disabled.
    if (iSize >= 1 && iSize <= MINILAB_SIZE_SLOTS)
        boCopies = m_pSizeCopiesLabel[iSize - 1]->text().toInt() != 0;
    subtractCopyButton->setEnabled(boCopies);
    // 3
    MINILAB_WORK_INFO* pWork = CurrentWork();
    if (pWork && pWork->strKioskName.isEmpty())
        ShowPrintSizeFrame();
    // 4
    UpdatePreview();
    UpdateMoveButtons();
    // 5
    if (m_pMonScene) {
        if (void* pLayer = m_pMonScene->GetLayer(1)) {
            double cx = 0, cy = 0, w = 0, h = 0;
            float a = 0;
            m_pMonScene->GetLayerPosInfo(pLayer, &cx, &cy, &w, &h, &a);
            // Six significant digits hide the tail of the widened float: 12.3f is about 12.3000002
            // as a double and shows as 12.3.
            RotateEdit->setText(QString::number(double(a), 'g', 6));
        }
    }
}
