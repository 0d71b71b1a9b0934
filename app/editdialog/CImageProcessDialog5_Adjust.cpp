// The colour adjustments of the edit dialog: sharpness, saturation,
// brightness and contrast by field, slider and buttons, gamma on its
// two-segment scale, auto colour and the four colour-balance channels. The
// controls only write effect blocks into the picture's record; the preview
// rebuild applies them through the effect plug-ins.

#include "CImageProcessDialog5.h"

#include "CKVBIP5.h"
#include "CKVTBMap5.h"
#include "KvEffectIds.h"

#include <QButtonGroup>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <cmath>
#include <cstring>

namespace {

// A block of the record, made with its creation fields on first use.
KVSHARPEN_PARAM* SharpenBlock(MINILAB_IMAGE_INFO* p)
{
    // The range fields are written at creation, not on later calls, so a block that already sits
    // in the record keeps its own version, mode and limits and the caller changes just nVal.
    // Sharpness is the one adjuster here whose range starts at 0; saturation and the table blocks
    // start at -100.
    if (!p->pIPParam[IP_SHARPEN]) {
        auto* b = static_cast<KVSHARPEN_PARAM*>(SetImageEffectBlock(p, IP_SHARPEN));
        b->Version = 1;
        b->Mode = 1;
        b->nMin = 0;
        b->nMax = 100;
    }
    return static_cast<KVSHARPEN_PARAM*>(p->pIPParam[IP_SHARPEN]);
}

KVBIP_PARAM* SaturationBlock(MINILAB_IMAGE_INFO* p)
{
    if (!p->pIPParam[IP_SATURATION]) {
        auto* b = static_cast<KVBIP_PARAM*>(SetImageEffectBlock(p, IP_SATURATION));
        b->Version = 1;
        b->Mode = 0;
        b->nMin = -100;
        b->nMax = 100;
    }
    return static_cast<KVBIP_PARAM*>(p->pIPParam[IP_SATURATION]);
}

// Brightness, contrast and three of the colour-balance channels share this block type, with one
// block per effect id. iChannel counts on creation alone: for a block that exists it is ignored,
// so an id must be used with the same channel throughout.
KVTBMAP_PARAM* TableBlock(MINILAB_IMAGE_INFO* p, int id, int iChannel)
{
    if (!p->pIPParam[id]) {
        auto* b = static_cast<KVTBMAP_PARAM*>(SetImageEffectBlock(p, id));
        b->nVersion = 1;
        b->nChannel = uint8_t(iChannel);
        b->nMin = -100;
        b->nMax = 100;
    }
    return static_cast<KVTBMAP_PARAM*>(p->pIPParam[id]);
}

// The gamma scale: positions 1 to 900 in steps of 0.001 up to 1.0, then
// steps of 0.01 up to 9.99 at 1799.
int GammaToPosition(double g)
{
    // The cast cuts off, it does not round: 0.5 gives 400, 1.0 gives 900 and 2.5 gives 1050.
    // Callers clamp the result themselves, since 0 gives -100 and 12 gives 2000.
    return g <= 1.0 ? int((g - 0.1) * 1000) : int((g - 1.0) * 100 + 900);
}

double PositionToGamma(int s)
{
    // Not the exact inverse of GammaToPosition in the lower segment, where positions start at 1:
    // position 1 is 0.1, but 0.1 maps back to 0. Position 900 is 0.999, which the two-decimal
    // field shows as 1.00.
    return s <= 900 ? 0.1 + (s - 1) / 1000.0 : 1.0 + (s - 900) / 100.0;
}

} // namespace

// ---- The integer adjusters ----

void CImageProcessDialog5::WriteBrightnessBlock(MINILAB_IMAGE_INFO* pRecord)
{
    // iBrightness and iD stay uncorrected in the record and the block is worked out afresh from
    // both, so repeated changes do not add up. The integer division drops the remainder:
    // brightness 30 with iD 25 gives 30 - 2 = 28, and an iD from -9 to 9 changes nothing.
    const int v = qBound(-100, pRecord->iBrightness - pRecord->iD / 10, 100);
    TableBlock(pRecord, IP_BRIGHTNESS, 0)->nVal = int16_t(v);
}

// The common end of the field, slider and button paths. It stores the value, brings slider and
// buttons into line, then rebuilds the preview from the record, so the record must be written
// first.
void CImageProcessDialog5::SetAdjuster(int iAdjuster, const QString& strText)
{
    QLineEdit* const edits[4] = {sharpnessEdit, saturationEdit, brightnessEdit, contrastEdit};
    QSlider* const sliders[4] = {sharpnessSlider, saturationSlider, brightnessSlider, contrastSlider};
    QPushButton* const lowers[4] = {sharpnessDecreaseButton, saturationDecreaseButton, brightnessDecreaseButton,
                                    contrastDecreaseButton};
    QPushButton* const raises[4] = {sharpnessIncreaseButton, saturationIncreaseButton, brightnessIncreaseButton,
                                    contrastIncreaseButton};
    // 1: a text that is no whole number becomes "0", which runs this again.
    bool bOk = false;
    int v = strText.toInt(&bOk, 10);
    if (!bOk) {
        edits[iAdjuster]->setText(QStringLiteral("0"));
        v = 0;
    }
    // 2, 3
    MINILAB_IMAGE_INFO* pRecord = CurrentRecord(true);
    if (!pRecord)
        return;
    switch (iAdjuster) {
    case 0: SharpenBlock(pRecord)->nVal = uint8_t(v); break;
    case 1: SaturationBlock(pRecord)->nVal = int16_t(v); break;
    case 2:
        pRecord->iBrightness = v;
        WriteBrightnessBlock(pRecord);
        break;
    default: TableBlock(pRecord, IP_CONTRAST, 0)->nVal = int16_t(v); break;
    }
    // 4, 5
    sliders[iAdjuster]->setValue(v);
    // The lower end is asked of the slider, while the upper end is 100 for all four adjusters.
    lowers[iAdjuster]->setEnabled(v != sliders[iAdjuster]->minimum());
    raises[iAdjuster]->setEnabled(v != 100);
    // 6
    UpdatePreview();
    // This queues the write and does not carry it out, so a run of quick changes shares one write.
    SaveRestoreData(0x01);
}

void CImageProcessDialog5::SlideAdjuster(int iAdjuster, int iValue)
{
    QLineEdit* const edits[4] = {sharpnessEdit, saturationEdit, brightnessEdit, contrastEdit};
    QSlider* const sliders[4] = {sharpnessSlider, saturationSlider, brightnessSlider, contrastSlider};
    // Draws the handle at its new place at once; otherwise it would wait until the preview rebuild
    // below has returned to the event loop.
    sliders[iAdjuster]->repaint();
    const QString strText = QString::number(iValue);
    edits[iAdjuster]->setText(strText);
    // Called directly because a line edit reports no change when it is given the text it already
    // holds.
    SetAdjuster(iAdjuster, strText);
}

void CImageProcessDialog5::StepAdjuster(int iAdjuster)
{
    QLineEdit* const edits[4] = {sharpnessEdit, saturationEdit, brightnessEdit, contrastEdit};
    QSlider* const sliders[4] = {sharpnessSlider, saturationSlider, brightnessSlider, contrastSlider};
    QPushButton* const lowers[4] = {sharpnessDecreaseButton, saturationDecreaseButton, brightnessDecreaseButton,
                                    contrastDecreaseButton};
    QPushButton* const raises[4] = {sharpnessIncreaseButton, saturationIncreaseButton, brightnessIncreaseButton,
                                    contrastIncreaseButton};
    // The field, not the slider, is the starting value; a text that is no whole number counts as
    // 0.
    const int v = edits[iAdjuster]->text().toInt();
    int n = v;
    if (sender() == raises[iAdjuster])
        n += 1;
    else if (sender() == lowers[iAdjuster])
        n -= 1;
    // With a maximum of 100, a press at 100 gives 101, is cut back to 100 and equals v, so nothing
    // is stored or rebuilt. A field at 150 goes to 100 instead.
    n = qBound(sliders[iAdjuster]->minimum(), n, sliders[iAdjuster]->maximum());
    if (n != v)
        SlideAdjuster(iAdjuster, n);
}

// The index picks the entry in the widget arrays and the case in SetAdjuster, so their order must
// stay the same in all of them.
void CImageProcessDialog5::slotSetSharpness(QString strSharpness) { SetAdjuster(0, strSharpness); }
void CImageProcessDialog5::slotSetSharpnessBySlider(int sharpness) { SlideAdjuster(0, sharpness); }
void CImageProcessDialog5::slotChangeSharpnessByButton() { StepAdjuster(0); }
void CImageProcessDialog5::slotSetSaturation(QString strSaturation) { SetAdjuster(1, strSaturation); }
void CImageProcessDialog5::slotSetSaturationBySlider(int saturation) { SlideAdjuster(1, saturation); }
void CImageProcessDialog5::slotChangeSaturationByButton() { StepAdjuster(1); }
void CImageProcessDialog5::slotSetBrightness(QString strBrightness) { SetAdjuster(2, strBrightness); }
void CImageProcessDialog5::slotSetBrightnessBySlider(int brightness) { SlideAdjuster(2, brightness); }
void CImageProcessDialog5::slotChangeBrightnessByButton() { StepAdjuster(2); }
void CImageProcessDialog5::slotSetContrast(QString strContrast) { SetAdjuster(3, strContrast); }
void CImageProcessDialog5::slotSetContrastBySlider(int contrast) { SlideAdjuster(3, contrast); }
void CImageProcessDialog5::slotChangeContrastByButton() { StepAdjuster(3); }

// ---- Gamma ----

void CImageProcessDialog5::slotSetGammaByEdit(QString strGamma)
{
    // 1: a text that is no number counts as 0.
    bool bOk = false;
    double g = strGamma.toDouble(&bOk);
    if (!bOk)
        g = 0;
    // 2
    const int s = GammaToPosition(g);
    if (s > 1799)
        gammaEdit->setText(QStringLiteral("9.99"));
    // 3
    m_bGammaUpdating = true;
    // The flag keeps the slider's signal from rewriting the field during typing: 0.123 would turn
    // into 0.12. The slider itself holds an out-of-range position to its limits.
    gammaSlider->setValue(s);
    m_bGammaUpdating = false;
    // 4
    slotSetGamma(gammaEdit->text());
}

void CImageProcessDialog5::slotSetGammaBySlider(int gamma)
{
    gammaSlider->repaint();
    // Done before the flag is looked at, so that a typed value updates the buttons too.
    gammaDecreaseButton->setEnabled(gamma != 1);
    gammaIncreaseButton->setEnabled(gamma != 1799);
    if (m_bGammaUpdating)
        return;
    const QString strText = QString::asprintf("%.2f", PositionToGamma(gamma));
    gammaEdit->setText(strText);
    // The record gets the two-decimal text, not the exact position: position 250 is 0.349 and is
    // stored as 0.35.
    slotSetGamma(strText);
}

void CImageProcessDialog5::slotSetGamma(QString strGamma)
{
    // 1
    bool bOk = false;
    const float g = strGamma.toFloat(&bOk);
    if (!bOk) {
        // The field must be set before the call, because slotSetGammaByEdit ends by reading the
        // field and not its argument. With the bad text still there the two would call each other
        // without end.
        gammaEdit->setText(QStringLiteral("1.0"));
        slotSetGammaByEdit(QStringLiteral("1.0"));
        return;
    }
    // 2
    MINILAB_IMAGE_INFO* pRecord = CurrentRecord(true);
    if (!pRecord)
        return;
    SetImageEffectBlock(pRecord, IP_GAMMA, &g);
    // 3: the position of the two-decimal value; 0.10 maps to 0 and a float
    // just below 9.99 to 1798, where the buttons could do nothing more.
    const int s = GammaToPosition(std::round(double(g) * 100.0) / 100.0);
    gammaDecreaseButton->setEnabled(s > 1);
    gammaIncreaseButton->setEnabled(s < 1799);
    // 4
    UpdatePreview();
    SaveRestoreData(0x01);
}

void CImageProcessDialog5::slotChangeGammaByButton()
{
    // The field read as a double of two decimals: 1.01 is position 901, not
    // the 900 a float just below 1.01 would give.
    const double g = std::round(gammaEdit->text().toDouble() * 100.0) / 100.0;
    int s = 0;
    if (sender() == gammaIncreaseButton) {
        // A press moves the value by 0.01, which is ten positions below 1.0 and one above. The
        // added 0.001 makes up for the lower segment starting at 1: 0.50 leads to about 411, shown
        // as 0.51, and 1.00 leads to 901, which is 1.01.
        s = GammaToPosition(g + 0.001);
        // One press from below 1.0 ends at 1.00 at most.
        s = s < 900 ? qMin(s + 10, 900) : s + 1;
    } else if (sender() == gammaDecreaseButton) {
        s = GammaToPosition(g);
        // Position 900 still belongs to the lower segment: 1.00 goes to 890, shown as 0.99, while
        // 1.01 goes from 901 to 900, shown as 1.00.
        s = s <= 900 ? s - 10 : s - 1;
    } else {
        return;
    }
    s = qBound(1, s, 1799);
    if (s != gammaSlider->value()) {
        gammaSlider->setValue(s);
        // The slider's own signal ran the slider operation when it moved.
    } else {
        // An unmoved slider sends no signal, as when the clamp ends at the position it already
        // has, so the field and record are brought up to date by hand.
        slotSetGammaBySlider(s);
    }
}

// ---- Auto colour ----

void CImageProcessDialog5::slotAutoColor(bool bOn)
{
    MINILAB_IMAGE_INFO* pRecord = CurrentRecord(true);
    if (!pRecord)
        return;
    {
        // Setting the button's state below must not send its signal and run this slot again.
        const QSignalBlocker block(autoColorButton);
        if (bOn) {
            // A stored light-enhancement block (from a kiosk order, say) is
            // kept as it is.
            if (!pRecord->pIPParam[IP_LIGHT_ENHANCE]) {
                auto* b = static_cast<uint8_t*>(SetImageEffectBlock(pRecord, IP_LIGHT_ENHANCE));
                b[0] = 1; // version
                b[1] = 1; // mode: on
            }
        } else {
            // Switching off drops a stored block as well; switching on again then makes a new one
            // with the two fields above.
            RemoveImageEffectBlock(pRecord, IP_LIGHT_ENHANCE);
        }
        autoColorButton->setChecked(bOn);
    }
    UpdatePreview();
    UpdateAdjustControls();
    SaveRestoreData(0x01);
}

// ---- Colour balance ----

void CImageProcessDialog5::slotChangeYmcd()
{
    auto* pButton = qobject_cast<QPushButton*>(sender());
    if (!pButton)
        return;
    QPushButton* const adds[4] = {addYmcd_Y, addYmcd_M, addYmcd_C, addYmcd_K};
    QPushButton* const subtracts[4] = {subtractYmcd_Y, subtractYmcd_M, subtractYmcd_C, subtractYmcd_K};
    QRadioButton* const radios[4] = {yRadio, mRadio, cRadio, dRadio};
    for (int j = 0; j < 4; ++j) {
        if (pButton == adds[j] || pButton == subtracts[j]) {
            // Must come before the step, since ChangeYmcdValue takes its channel from the checked
            // radio button.
            radios[j]->setChecked(true);
            ChangeYmcdValue(pButton == adds[j] ? 1 : -1);
            // Neither ChangeYmcdValue nor SetYmcdValue queues the restore write, so a caller has
            // to do it.
            SaveRestoreData(0x01);
            return;
        }
    }
}

void CImageProcessDialog5::ChangeYmcdValue(int iIncrement)
{
    const int iChannel = m_pYmcdButtonGroup->checkedId();
    if (iChannel < 0)
        return;
    bool bOk = false;
    // The radio button's own text holds the current value. One that is no whole number leaves the
    // channel as it is.
    const int v = m_pYmcdButtonGroup->button(iChannel)->text().toInt(&bOk, 10);
    if (!bOk)
        return;
    SetYmcdValue(iChannel, qBound(-100, v + iIncrement, 100));
}

void CImageProcessDialog5::SetYmcdValue(int iChannel, int iValue)
{
    QRadioButton* const radios[4] = {yRadio, mRadio, cRadio, dRadio};
    QPushButton* const adds[4] = {addYmcd_Y, addYmcd_M, addYmcd_C, addYmcd_K};
    QPushButton* const subtracts[4] = {subtractYmcd_Y, subtractYmcd_M, subtractYmcd_C, subtractYmcd_K};
    if (iChannel < 0 || iChannel > 3)
        return;
    // 1, 2
    radios[iChannel]->setText(QString::number(iValue));
    radios[iChannel]->repaint();
    subtracts[iChannel]->setEnabled(iValue != -100);
    adds[iChannel]->setEnabled(iValue != 100);
    // 3, 4
    MINILAB_IMAGE_INFO* pRecord = CurrentRecord(true);
    if (!pRecord)
        return;
    switch (iChannel) {
    // The sign is turned round and the channels run backwards: 30 on the first control is stored
    // as -30 for table channel 2.
    case 0: TableBlock(pRecord, IP_CHANNEL_LEVEL_3, 2)->nVal = int16_t(-iValue); break;
    case 1: TableBlock(pRecord, IP_CHANNEL_LEVEL_2, 1)->nVal = int16_t(-iValue); break;
    case 2: TableBlock(pRecord, IP_CHANNEL_LEVEL_1, 0)->nVal = int16_t(-iValue); break;
    default:
        // The fourth channel has no block of its own. It works through brightness at a tenth of
        // its value with the sign reversed: 50 here lowers a brightness of 20 to 15, while the
        // brightness field keeps showing 20.
        pRecord->iD = iValue;
        WriteBrightnessBlock(pRecord);
        break;
    }
    // 5
    UpdatePreview();
}
