// The low-resolution icon over the view: shown while the part of the
// picture inside the print range of the checked size has fewer pixels than
// that print needs, at the station's resolution factor (a work with an
// ID-photo template needs its photo window's pixels), or while the picture
// is a JPEG of estimated quality below 90.

#include "CImageProcessDialog5.h"

#include "CKvListItem5.h"
#include "CKvMonView5.h"
#include "MinilabWork.h"
#include "TemplateLines.h"

#include <QLabel>
#include <QPushButton>
#include <QVariant>

void CImageProcessDialog5::UpdateLowResolutionIcon()
{
    MINILAB_WORK_INFO* pWork = CurrentWork();
    const int c = CheckedSize();
    bool bWarn = false;
    if (pWork && m_pListItem && m_pMonScene && c >= 1 && c <= MINILAB_SIZE_SLOTS && m_iItemIndex >= 0 &&
        m_iItemIndex < m_iItemCount) {
        QRectF crop;
        if (MINILAB_IMAGE_INFO* pRecord = CurrentRecord(false))
            crop = CropRect(*pRecord, c - 1);
        if (crop.width() <= 0 || crop.height() <= 0)
            crop = DefaultCropOfSize(c);
        QVariant quality;
        m_pListItem->GetItemAttribute(m_iItemIndex, ITEM_ATTRI_QUALITY, &quality);
        const double dQuality = quality.isValid() ? quality.toDouble() : -1.0;
        const bool bMatte = PaperFinishButton && PaperFinishButton->isChecked();
        bWarn = (dQuality >= 0.0 && dQuality < 90.0) ||
                IsLowResolution(m_dResolutionFactor, m_pMonScene, crop, pWork, m_iItemIndex, 1 << (c - 1), bMatte);
    }
    if (!bWarn) {
        if (m_pLowResolutionLabel)
            m_pLowResolutionLabel->hide();
        return;
    }
    if (!m_pLowResolutionLabel) {
        m_pLowResolutionLabel = new QLabel(QString(), this);
        m_pLowResolutionLabel->setObjectName(QStringLiteral("lowResolutionLabel"));
        m_pLowResolutionLabel->setPixmap(
            QPixmap(m_strAppPath + QStringLiteral("/Skins/CImageProcessDialog5/Common/lowres.png")));
        m_pLowResolutionLabel->setToolTip(tr("The picture has too few pixels for this print size"));
        m_pLowResolutionLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_pLowResolutionLabel->adjustSize();
    }
    // In the view's top left corner, over the picture.
    if (m_pMonView)
        m_pLowResolutionLabel->move(m_pMonView->geometry().topLeft() + QPoint(6, 6));
    m_pLowResolutionLabel->show();
    m_pLowResolutionLabel->raise();
}

