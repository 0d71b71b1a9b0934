/*
 * Lets the operator choose pictures or a folder to load and writes the choice into the caller's
 * request, m_pLoadInfo. The constructor sets up the controls from that request, ok() checks the
 * choice and writes it back, and cancel() only closes. For another round with the same dialog,
 * PauseWhileHidden stops the thumbnail drawing and PrepareToChooseAgain empties the result lists
 * and starts it again. m_bItemSlotsEnabled is lowered while code changes the printer list, so that
 * itemSelectionChanged does not take the change for a click. Without a request the dialog still
 * opens, and Ok just closes it.
 */
#include "CLoadFileDialog.h"

#include "CKvFileDialog.h"
#include "ChosenPictures.h"
#include "CKvShellTree5.h"
#include "CMainCtrlDialog.h"
#include "CPaperSizeWidget.h"
#include "ImportDialogStyle.h"
#include "ImportPrinterEntries.h"
#include "SkinnedMessageBox.h"
#include "TranslateLookups.h"

#include <QCheckBox>
#include <QDomDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>

namespace {

// One name serves as the section for the title, the style sheet and the message box.
const QString kSection = QStringLiteral("CLoadFileDialog");
// Used both as the list's icon size and as the size the entries are painted in, so the two must
// stay the same.
const QSize kEntrySize(120, 100);
const QSize kPictureSize(55, 100);
// The one printer choice the dialog hands back; the station routes its
// jobs to a bound printer.
const char* const kFixedPrinterKey = "5RT908172634409";
// Ok on files or a folder without a picture to load.
const char* const kNothingToLoad = "No picture to load in the chosen files or folder.";

} // namespace

CLoadFileDialog::CLoadFileDialog(MINILAB_FILE_LOAD_INFO* pLoadInfo, QWidget* parent, Qt::WindowFlags f)
    : CKvShellFileDialog(parent, f), m_pLoadInfo(pLoadInfo), m_pOkButton(nullptr), m_pCancelButton(nullptr),
      m_pAutoSelectCheckBox(nullptr), m_pPrinterListWidget(nullptr), m_pPaperSizeWidget(nullptr),
      m_pPaperStatusLabel(nullptr), m_pPaperSizeLabel(nullptr), m_bItemSlotsEnabled(true)
{
    MINILAB_FILE_LOAD_INFO empty;
    // Without a request the constructor reads default values from a local record. That record ends
    // with the constructor, so the other methods have to test m_pLoadInfo themselves.
    MINILAB_FILE_LOAD_INFO& info = m_pLoadInfo ? *m_pLoadInfo : empty;
    setFixedSize(720, 530);

    // 2. The title, translated when the document has it.
    setWindowTitle(ImportDialogTitle(kSection, info.bLanguage, info.strAppFolder, QStringLiteral("Load File")));

    // 3. Buttons, the box and the labels; Ok and Cancel at the bottom right
    // under the file view.
    m_pOkButton = new QPushButton(QStringLiteral("Ok"), this);
    m_pOkButton->setObjectName(QStringLiteral("OkButton"));
    m_pOkButton->setEnabled(true);
    m_pOkButton->setGeometry(500, 475, 100, 40);
    m_pCancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    m_pCancelButton->setObjectName(QStringLiteral("CancelButton"));
    m_pCancelButton->setGeometry(610, 475, 100, 40);
    m_pAutoSelectCheckBox = new QCheckBox(QStringLiteral("AutoSelectPrinters"), this);
    m_pAutoSelectCheckBox->setObjectName(QStringLiteral("AutoSelectPrinterCheckBox"));
    m_pAutoSelectCheckBox->hide();
    m_pPaperStatusLabel = new QLabel(QStringLiteral("PaperStatus"), this);
    m_pPaperStatusLabel->setObjectName(QStringLiteral("PaperStatusLabel"));
    m_pPaperStatusLabel->hide();
    m_pPaperSizeLabel = new QLabel(QStringLiteral("PaperSize"), this);
    m_pPaperSizeLabel->setObjectName(QStringLiteral("PaperSizeLabel"));
    m_pPaperSizeLabel->hide();

    // 4. The printer list.
    m_pPrinterListWidget = new CPrintersListWidget(qobject_cast<CMainCtrlDialog*>(parent), this);
    m_pPrinterListWidget->setObjectName(QStringLiteral("PrinterListWidget"));
    m_pPrinterListWidget->setDragEnabled(false);
    m_pPrinterListWidget->setViewMode(QListView::IconMode);
    m_pPrinterListWidget->setUniformItemSizes(true);
    m_pPrinterListWidget->setIconSize(kEntrySize);
    m_pPrinterListWidget->setSpacing(8);
    m_pPrinterListWidget->setFlow(QListView::LeftToRight);
    m_pPrinterListWidget->setMovement(QListView::Static);
    m_pPrinterListWidget->setAcceptDrops(false);
    m_pPrinterListWidget->setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(m_pPrinterListWidget, &QListWidget::itemClicked, this, &CLoadFileDialog::printerItemClicked);
    connect(m_pPrinterListWidget, &QListWidget::itemSelectionChanged, this, &CLoadFileDialog::itemSelectionChanged);
    connect(m_pPrinterListWidget, &QListWidget::currentItemChanged, this, &CLoadFileDialog::currentItemChanged);

    // 5. The bound printers that suit the paper group, in slot order; with
    // AutoSelectPrinters off the printers chosen last time are chosen again.
    m_bItemSlotsEnabled = false;
    // The slots connected above already listen, and setSelected emits itemSelectionChanged; with
    // the flag down that is not handled as a click.
    for (const QString& key : BoundPrinterKeys(info.phashPrinters)) {
        QListWidgetItem* pItem = AddImportPrinterEntry(m_pPrinterListWidget, key, info.phashPrinters, kEntrySize,
                                                       kPictureSize, info.iPaperGroup, info.strAppFolder,
                                                       info.bLanguage);
        // An entry may come back null and is then skipped. The last choice is matched by printer
        // key, so it holds even if the printers stand in another order now.
        if (pItem && !info.bAutoSelectPrinters && info.lstSelectedPrinters.contains(key))
            pItem->setSelected(true);
    }
    m_bItemSlotsEnabled = true;

    // 6. The file dialog.
    if (m_pFileDialog) {
        m_pFileDialog->SetMemberButtonChecked(info.bScanSubFolder);
        m_pFileDialog->setGeometry(210, 10, 510, 400);
        // Allows several files to be picked at once.
        m_pFileDialog->setFileMode(QFileDialog::ExistingFiles);
        m_pFileDialog->setNameFilter(QStringLiteral(
            "All Image Files (*.jpg *.jpeg *.bmp *.png *.tif *.gif);;JPG Files (*.jpg *.jpeg);;BMP Files "
            "(*.bmp);;PNG Files (*.png);;TIF Files (*.tif);;GIF Files(*.gif)"));
        m_pFileDialog->SetThumbnailSize(120, 120);
    }
    SetShellTreeGeometry(10, 20, 200, 375);

    // 7.-9.
    LoadStyleSheet();
    m_pPrinterListWidget->hide();
    // The folder is opened before the view is switched, so the view chosen next starts on the
    // right folder.
    directoryPath(info.strOpenFilePath);
    // In the view of the last Ok.
    ShowFileView(info.iFileView);

    // 10.-12.
    connect(m_pOkButton, &QPushButton::clicked, this, &CLoadFileDialog::ok);
    connect(m_pCancelButton, &QPushButton::clicked, this, &CLoadFileDialog::cancel);
    connect(m_pAutoSelectCheckBox, &QCheckBox::clicked, this, &CLoadFileDialog::autoSelectPrinters);
    // Under any other parent no status signal is connected, and the entries keep the look they
    // were given above.
    if (auto* pConsole = qobject_cast<CMainCtrlDialog*>(parent))
        connect(pConsole, &CMainCtrlDialog::changePrinterStatus, this, &CLoadFileDialog::changePrinterStatus);
    m_pAutoSelectCheckBox->setChecked(info.bAutoSelectPrinters);
    // The slot hangs on clicked, which setChecked does not emit, so it has to be called by hand to
    // bring the list's selection mode in line with the box.
    autoSelectPrinters(m_pAutoSelectCheckBox->isChecked());
    // The tree and the file dialog already got this filter from the base class; here the dialog's
    // own controls join them, so that eventFilter can steer Tab from them too.
    for (QObject* pWatched : {static_cast<QObject*>(m_pPrinterListWidget), static_cast<QObject*>(m_pOkButton),
                              static_cast<QObject*>(m_pCancelButton), static_cast<QObject*>(m_pAutoSelectCheckBox)})
        pWatched->installEventFilter(this);

    // 13. Tab order; the tree has the focus.
    if (m_pShellTree && m_pFileDialog)
        setTabOrder(m_pShellTree, m_pFileDialog);
    if (m_pFileDialog)
        setTabOrder(m_pFileDialog, m_pPrinterListWidget);
    // Each call places its second widget right after its first, so the chain has to be built from
    // front to back.
    setTabOrder(m_pPrinterListWidget, m_pAutoSelectCheckBox);
    setTabOrder(m_pAutoSelectCheckBox, m_pOkButton);
    setTabOrder(m_pOkButton, m_pCancelButton);
    if (m_pShellTree)
        m_pShellTree->setFocus();
}

CLoadFileDialog::~CLoadFileDialog()
{
    if (m_pAutoSelectCheckBox)
        m_pAutoSelectCheckBox->setChecked(false);
    if (m_pPrinterListWidget)
        m_pPrinterListWidget->clear();
    // Deleting a child takes it off its parent's list, so QObject does not delete it again later.
    // The labels are left to the parent.
    delete m_pPrinterListWidget;
    m_pPrinterListWidget = nullptr;
    delete m_pOkButton;
    m_pOkButton = nullptr;
    delete m_pCancelButton;
    m_pCancelButton = nullptr;
    delete m_pAutoSelectCheckBox;
    m_pAutoSelectCheckBox = nullptr;
}

void CLoadFileDialog::LoadStyleSheet()
{
    // Language and program folder come from the request; without one the dialog keeps its plain
    // look.
    if (m_pLoadInfo)
        LoadImportDialogStyle(this, kSection, m_pLoadInfo->bLanguage, m_pLoadInfo->strAppFolder);
}

// ---- Slots ---------------------------------------------------------------------------

void CLoadFileDialog::fileDialogTimer() {}

void CLoadFileDialog::ok()
{
    // There is no request to fill, so the dialog only reports acceptance.
    if (!m_pLoadInfo)
        return done(1);
    MINILAB_FILE_LOAD_INFO& info = *m_pLoadInfo;
    if (m_pFileDialog) {
        // At the computer level no folder is shown: no file, and the folder
        // of last time is kept.
        const QString shown = m_pFileDialog->CurrentDirectoryPath();
        QStringList lstFiles = selectedFiles();
        // With nothing picked, the folder on show is itself the choice: with /media/card open and
        // no file selected, lstFiles becomes that one path.
        if (lstFiles.isEmpty() && !shown.isEmpty())
            lstFiles.append(shown);
        // Read before the check, because whether a folder counts as holding pictures may depend on
        // its sub-folders being scanned.
        const bool bScanSubFolder = m_pFileDialog->IsMemberButtonChecked();
        // A choice that holds no picture would come back to the console
        // with nothing loaded and nothing said: the operator is told, and
        // chooses again (the request keeps its entry values meanwhile).
        if (!tessel::ChoiceHoldsPictures(lstFiles, bScanSubFolder)) {
            TellWarning(QLatin1String(kNothingToLoad));
            return;
        }
        if (!shown.isEmpty())
            info.strOpenFilePath = shown;
        // The view is stored so that the next dialog built on this request opens in it.
        info.iFileView = ShownFileView();
        info.lstFiles = lstFiles;
        info.bScanSubFolder = bScanSubFolder;
    }
    info.bAutoSelectPrinters = m_pAutoSelectCheckBox->isChecked();
    // Must follow the line above, or the request would store the cleared state. No click is
    // emitted, so the list's selection mode stays as it is.
    m_pAutoSelectCheckBox->setChecked(false);

    MINILAB_SELECT_PRINTER_INFO choice;
    choice.strPrinterKey = QLatin1String(kFixedPrinterKey);
    choice.iPaperGroup = info.iPaperGroup;
    choice.iPrintLayout = 0;
    choice.bPrinterFlag = true;
    // Appended, not assigned: PrepareToChooseAgain has to empty the list between two rounds, or a
    // second Ok would leave two entries.
    info.lstPrinters.append(choice);

    // Only a choice made by hand replaces the remembered printers. With automatic selection on,
    // the earlier ones stay in the request for a time when it is off again.
    if (!info.bAutoSelectPrinters) {
        info.lstSelectedPrinters.clear();
        for (int row = 0; row < m_pPrinterListWidget->count(); ++row) {
            QListWidgetItem* pItem = m_pPrinterListWidget->item(row);
            // The printer's key lies under Qt::UserRole + 1 of its entry; the same key finds its
            // record in phashPrinters.
            if (pItem->isSelected())
                info.lstSelectedPrinters.append(pItem->data(Qt::UserRole + 1).toString());
        }
    }
    done(1);
}

void CLoadFileDialog::PauseWhileHidden()
{
    // Holds the drawing until PrepareToChooseAgain lets it go on.
    if (m_pFileDialog)
        m_pFileDialog->PauseThumbDrawing(true);
}

// To be called before the dialog is shown again. Only the results of the last round are emptied;
// the folder, the view and the options in the request stay for the operator to go on from.
void CLoadFileDialog::PrepareToChooseAgain()
{
    if (m_pLoadInfo) {
        m_pLoadInfo->lstFiles.clear();
        m_pLoadInfo->lstExtraFiles.clear();
        m_pLoadInfo->lstPrinters.clear();
        // Ok cleared the box after reading it.
        m_pAutoSelectCheckBox->setChecked(m_pLoadInfo->bAutoSelectPrinters);
        // As in the constructor, setChecked does not reach the slot, so the list's mode is set by
        // this call.
        autoSelectPrinters(m_pAutoSelectCheckBox->isChecked());
    }
    // Drawing goes on only if the thumbnail page is the one showing; on the other pages it stays
    // paused.
    if (m_pFileDialog && m_pFileDialog->IsThumbnailPageShowing())
        m_pFileDialog->PauseThumbDrawing(false);
}

void CLoadFileDialog::ShowFileView(int iView)
{
    if (!m_pFileDialog)
        return;
    const char* pszButton = nullptr;
    switch (iView) {
    case kFileViewList: pszButton = "listModeButton"; break;
    case kFileViewDetail: pszButton = "detailModeButton"; break;
    case kFileViewThumbnails: pszButton = "ThumbnailModeBtn"; break;
    default: return; // none chosen yet: the file dialog's own
    }
    // Clicking the file dialog's own button runs whatever a click by the operator would run, so
    // its button state and page change together. If no button has that name, the view stays as it
    // is.
    if (auto* pButton = m_pFileDialog->findChild<QToolButton*>(QLatin1String(pszButton)))
        pButton->click();
}

int CLoadFileDialog::ShownFileView()
{
    if (!m_pFileDialog)
        return kFileViewOwn;
    // Asked first, because QFileDialog's viewMode knows only detail and list and could not tell
    // the thumbnail page from them.
    if (m_pFileDialog->IsThumbnailPageShowing())
        return kFileViewThumbnails;
    return m_pFileDialog->viewMode() == QFileDialog::Detail ? kFileViewDetail : kFileViewList;
}

void CLoadFileDialog::TellWarning(const QString& strText)
{
    MINILAB_MESSAGE_BOX_INFO box;
    // Without a request, language 1 and an empty program folder are used.
    box.language = m_pLoadInfo ? m_pLoadInfo->bLanguage : 1;
    box.icon = QMessageBox::Information;
    box.parent = this;
    box.programFolder = m_pLoadInfo ? m_pLoadInfo->strAppFolder : QString();
    box.context = kSection;
    box.title = QStringLiteral("Warning");
    box.text = strText;
    box.button1 = QStringLiteral("Ok");
    ShowSkinnedMessageBox(&box);
}

// Writes nothing to the request; the result 0 tells the caller that the dialog was not accepted.
void CLoadFileDialog::cancel() { done(0); }

void CLoadFileDialog::autoSelectPrinters(bool checked)
{
    m_bItemSlotsEnabled = false;
    if (checked) {
        m_pAutoSelectCheckBox->setChecked(false);
        if (m_pPaperSizeWidget)
            m_pPaperSizeWidget->AutoSelectPrinters();
        m_pAutoSelectCheckBox->setChecked(true);
        // While printers are selected automatically, the operator cannot change the selection in
        // the list.
        m_pPrinterListWidget->setSelectionMode(QAbstractItemView::NoSelection);
    } else {
        m_pPrinterListWidget->setSelectionMode(QAbstractItemView::ExtendedSelection);
    }
    m_bItemSlotsEnabled = true;
}

void CLoadFileDialog::buttonClicked(QAbstractButton* button)
{
    m_bItemSlotsEnabled = false;
    if (m_pAutoSelectCheckBox->isChecked()) {
        // The list is open to selection only until autoSelectPrinters, called next, closes it
        // again.
        m_pPrinterListWidget->setSelectionMode(QAbstractItemView::ExtendedSelection);
        autoSelectPrinters(true);
    } else if (m_pPaperSizeWidget) {
        m_pPaperSizeWidget->UpdatePrinterSelection(button);
    }
    m_bItemSlotsEnabled = true;
}

void CLoadFileDialog::printerItemClicked(QListWidgetItem* item)
{
    if (!item)
        return;
    // A click counts only with the box off; with it on, the operator is told to clear the box
    // first.
    if (!m_pAutoSelectCheckBox->isChecked()) {
        m_bItemSlotsEnabled = false;
        if (m_pPaperSizeWidget)
            m_pPaperSizeWidget->CheckPrinterPaperSelection(item);
        m_bItemSlotsEnabled = true;
        return;
    }
    TellWarning(QStringLiteral("Please uncheck \"AutoSelectPrinters\""));
}

void CLoadFileDialog::itemSelectionChanged()
{
    if (m_bItemSlotsEnabled)
        printerItemClicked(m_pPrinterListWidget->currentItem());
    m_bItemSlotsEnabled = false;
}

void CLoadFileDialog::RedrawEntry(QListWidgetItem* pItem, bool bFrame)
{
    if (!pItem || !m_pLoadInfo)
        return;
    const QString key = pItem->data(Qt::UserRole + 1).toString();
    MINILAB_PRINTER_INFO printer;
    // A key without a record in the hash is still painted, from an empty record, so the entry does
    // not keep an outdated picture.
    if (m_pLoadInfo->phashPrinters && m_pLoadInfo->phashPrinters->contains(key)) {
        printer = m_pLoadInfo->phashPrinters->value(key);
    } else {
        // The empty record: every number 0.
        printer.iPaperBit = 0;
        printer.iSlotIndex = 0;
    }
    PaintImportPrinterEntry(pItem, key, printer, kEntrySize, kPictureSize, m_pLoadInfo->strAppFolder,
                            m_pLoadInfo->bLanguage, bFrame);
}

void CLoadFileDialog::currentItemChanged(QListWidgetItem* current, QListWidgetItem* previous)
{
    // The frame marks the current entry, so a change paints two: the new one with it and the old
    // one without. Either may be null, for instance when the first entry becomes current.
    if (current)
        RedrawEntry(current, true);
    if (previous)
        RedrawEntry(previous, false);
}

void CLoadFileDialog::changePrinterStatus(QString strPrinterName)
{
    // Despite its name the argument is compared as a printer key; a key not in the hash changes
    // nothing.
    if (!m_pLoadInfo || !m_pLoadInfo->phashPrinters || !m_pLoadInfo->phashPrinters->contains(strPrinterName))
        return;
    for (int row = 0; row < m_pPrinterListWidget->count(); ++row) {
        QListWidgetItem* pItem = m_pPrinterListWidget->item(row);
        // Only the first entry with this key is repainted, then the search ends.
        if (pItem->data(Qt::UserRole + 1).toString() == strPrinterName) {
            RedrawEntry(pItem, false);
            return;
        }
    }
}

// ---- Keys ----------------------------------------------------------------------------

bool CLoadFileDialog::Reachable(QWidget* pWidget) const
{
    // A hidden widget takes no focus: it counts as not enabled.
    return pWidget && pWidget->isEnabled() && pWidget->isVisibleTo(this);
}

bool CLoadFileDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Anything but a key press goes straight to the base class, as do the keys not listed below,
    // so its handling of Escape and Return still works here.
    if (event->type() != QEvent::KeyPress)
        return CKvShellFileDialog::eventFilter(watched, event);
    // Key and modifiers are compared as one value, so Ctrl+Tab does not match the plain Tab
    // branch.
    const QKeyCombination keys = static_cast<QKeyEvent*>(event)->keyCombination();
    QWidget* pScanBox = m_pFileDialog ? m_pFileDialog->ScanSubFolderCheckBox() : nullptr;
    QWidget* pTree = m_pShellTree;
    QWidget* pFileView = m_pFileDialog ? m_pFileDialog->CurrentView() : nullptr;
    QWidget* pList = m_pPrinterListWidget;
    QWidget* pTarget = nullptr;
    bool boListed = false;

    if (keys == QKeyCombination(Qt::Key_Tab)) {
        if (watched == pScanBox) {
            // While the printer list is hidden, as the constructor leaves it, Tab goes from the
            // scan box to Cancel.
            pTarget = Reachable(pList) ? pList : m_pCancelButton;
            boListed = true;
        } else if (watched == pList) {
            pTarget = m_pAutoSelectCheckBox;
            boListed = true;
        } else if (watched == m_pCancelButton) {
            // Closes the ring: after the last button the focus starts again at the tree.
            pTarget = pTree;
            boListed = true;
        } else if (watched == pTree) {
            pTarget = pFileView;
            boListed = true;
        }
    } else if (keys == QKeyCombination(Qt::ShiftModifier, Qt::Key_Backtab)) {
        // This combo box belongs to the inside of QFileDialog, so it is known by its object name
        // and not by a pointer.
        if (watched && watched->objectName() == QLatin1String("lookInCombo")) {
            pTarget = pTree;
            boListed = true;
        } else if (watched == pList) {
            pTarget = pScanBox;
            boListed = true;
        } else if (watched == m_pCancelButton) {
            // Going back from Cancel, the nearest control that can take the focus is chosen: Ok,
            // then the box, then the list, and the scan box if none of them can.
            pTarget = Reachable(m_pOkButton)             ? static_cast<QWidget*>(m_pOkButton)
                      : Reachable(m_pAutoSelectCheckBox) ? static_cast<QWidget*>(m_pAutoSelectCheckBox)
                      : Reachable(pList)                 ? pList
                                                         : pScanBox;
            boListed = true;
        } else if (watched == m_pAutoSelectCheckBox) {
            pTarget = pList;
            boListed = true;
        } else if (watched == pTree) {
            pTarget = m_pCancelButton;
            boListed = true;
        }
    } else if (keys == QKeyCombination(Qt::ControlModifier, Qt::Key_Tab)) {
        // Ctrl+Tab goes by the widget that has the focus, not by the one watched, and jumps
        // between groups. With the printer list hidden the round is tree, file view, Cancel and
        // back to the tree.
        QWidget* pFocus = focusWidget();
        if (pFocus && pFocus == pTree)
            pTarget = pFileView;
        else if (pFocus && pFocus == pList)
            pTarget = m_pAutoSelectCheckBox;
        else if (pFocus && (pFocus == m_pAutoSelectCheckBox || pFocus == m_pCancelButton || pFocus == m_pOkButton))
            pTarget = pTree;
        else
            pTarget = Reachable(pList) ? pList : m_pCancelButton;
        boListed = true;
    }
    if (!boListed)
        return CKvShellFileDialog::eventFilter(watched, event);
    // A listed key is used up even when its target is null; the focus then stays where it is.
    if (pTarget)
        pTarget->setFocus(Qt::TabFocusReason);
    // True ends the event here; otherwise Qt would make its own Tab step on top of this one.
    return true;
}
