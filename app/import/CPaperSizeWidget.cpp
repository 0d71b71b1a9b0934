/*
 * Turns the entries of a printer list into paper size buttons, restores the saved sizes and tells
 * which printer is set to which size. There are two shapes: radio buttons with one group per
 * printer, or check boxes with one group per size. The constructor builds the mask, the hidden
 * buttons and the starting choice in that order, and LayoutButtons later places and shows them.
 * With check boxes, m_boChosen is kept beside Qt's checked state, and code that changes a choice
 * has to look after both. SavePaperSizes passes the selected choices on and can write the settings
 * that RestoreChoice reads.
 */
#include "CPaperSizeWidget.h"

#include "ImportPrinterEntries.h"
#include "KVTool5.h"
#include "MinilabWork.h"
#include "PaperCodes.h"
#include "PaperSizeButtons.h"
#include "PrinterStatusEntry.h"
#include "TesselPlaces.h"

#include <QButtonGroup>
#include <QDomDocument>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMap>

namespace {

// Ties the three forms of one size together. Masks and entries work with the group bit, while
// buttons and the settings file hold the code, so the two must not be mixed: 6x9 is group 8 but
// code 16.
struct PaperSize
{
    const char* text;
    // One bit per size, so that sizes can be joined in a mask: 4x6 with 6x8 is 1 | 4 = 5.
    uint group;
    // Does not rise with the size order: 6x8 has 32 and 6x9 has 16. Sort by position in the table,
    // not by this value.
    int code;
};

// The order of buttons, groups and labels everywhere.
const PaperSize kSizes[] = {{"4x6", 1, 1},   {"5x7", 2, 4},    {"6x8", 4, 32},
                            {"6x9", 8, 16},  {"8x10", 16, 64}, {"8x12", 32, 128}};

const QString kSection = QStringLiteral("PaperSize");
// A saved count above this is no count the station wrote (it has four
// printers at most).
const int kMaxSavedEntries = 256;

// The sizes a printer's paper prints: 6x8 paper also 4x6, 6x9 paper also
// 6x8 and 4x6.
uint Expand(uint g)
{
    // Group 4 becomes 5 and group 8 becomes 13 (8 + 4 + 1); any other group, 0 included, comes
    // back as it is.
    uint sizes = g;
    if (g & 4)
        sizes |= 1;
    if (g & 8)
        sizes |= 4 | 1;
    return sizes;
}

int EntryGroup(QListWidgetItem* pItem) { return pItem ? pItem->data(Qt::UserRole + 2).toInt() : 0; }
// The sizes an entry's printer offers: those its row of the printer table
// names, or, for an entry drawn without them, its paper group expanded.
uint EntrySizes(QListWidgetItem* pItem)
{
    if (!pItem)
        return 0;
    const QVariant sizes = pItem->data(kPrinterEntrySizesRole);
    // isValid tells a stored size set of 0 from a role that was never set; only the second falls
    // back to the paper group.
    return sizes.isValid() ? uint(sizes.toInt()) : Expand(uint(EntryGroup(pItem)));
}
QString EntryKey(QListWidgetItem* pItem) { return pItem ? pItem->data(Qt::UserRole + 1).toString() : QString(); }

// The slot of a paper code among the sizes (4x6 0 ... 8x12 5).
int CodeSlot(int iCode)
{
    // The slots follow the order of kSizes and index the six-element arrays of the selection
    // methods. Code 0, which CheckedPaperCode returns when no size is checked, goes to the default
    // and shares slot 0 with 4x6.
    switch (iCode) {
    case 4:
        return 1;
    case 32:
        return 2;
    case 16:
        return 3;
    case 64:
        return 4;
    case 128:
        return 5;
    default:
        return 0;
    }
}

// Gives null for a radio button or a null pointer, so callers test the result before they touch
// m_boChosen.
CPaperSizeCheckBox* Box(QAbstractButton* pButton) { return qobject_cast<CPaperSizeCheckBox*>(pButton); }

} // namespace

// ---- Construction -----------------------------------------------------------------

CPaperSizeWidget::CPaperSizeWidget(void* pModeData, QHash<QString, MINILAB_PRINTER_INFO>* pPrinters,
                                   QListWidget* pPrinterList, QWidget* pParent, int iEntryWidth, int iEntryHeight,
                                   int iPictureWidth, int iPictureHeight, const QString& strAppFolder,
                                   uchar byLanguage, int iMode, bool boCheckBox)
    : QObject(nullptr), m_boCheckBox(boCheckBox), m_pModeData(pModeData), m_pPrinters(pPrinters),
      m_pPrinterList(pPrinterList), m_pParent(pParent), m_pRadioPanel(nullptr), m_pCheckPanel(nullptr),
      m_iMode(iMode)
{
    // With no printers or no list, both panel pointers stay null, and the public methods that need
    // a panel return early. MakeButtons and RestoreChoice do not test for it, so they may run only
    // once the panel exists.
    if (!pPrinters || pPrinters->isEmpty() || !pPrinterList)
        return;
    auto* pPanel = new tagPAPER_SIZE_PANEL();
    (m_boCheckBox ? m_pCheckPanel : m_pRadioPanel) = pPanel;
    pPanel->pGroupBox = new QGroupBox(pParent);
    pPanel->pGroupBox->setObjectName(QStringLiteral("PaperSizeGroupBox"));

    // The mode decides the type behind pModeData: an int size mask in mode 3, a MINILAB_WORK_INFO
    // in mode 2. A mode that does not match the pointer would make the cast read the wrong memory.
    uint uFixedMask = 0;
    uint uWorkMask = 0;
    if (iMode == 3)
        uFixedMask = pModeData ? uint(*static_cast<int*>(pModeData)) : 0;
    else if (iMode == 2)
        AddSizeEntries(QSize(iEntryWidth, iEntryHeight), QSize(iPictureWidth, iPictureHeight), strAppFolder,
                       byLanguage, &uWorkMask);

    // Has to come after AddSizeEntries, which adds entries to this same list in mode 2; counted
    // earlier, their sizes would be absent from the mask.
    uint uMask = 0;
    for (int r = 0; r < pPrinterList->count(); ++r)
        uMask |= EntrySizes(pPrinterList->item(r));
    if (iMode == 3)
        uMask = uFixedMask;
    // Sizes already in the work get no button or label. With entries offering 13 and a work that
    // holds 4x6 (1), the mask is 12: 6x8 and 6x9.
    if (iMode == 2)
        uMask &= ~uWorkMask;
    pPanel->uSizeMask = uMask;

    // MakeButtons reads the uSizeMask stored just above, and RestoreChoice needs the finished
    // buttons, so these steps cannot change places.
    MakeButtons(uWorkMask);
    for (const PaperSize& size : kSizes)
        if (uMask & size.group)
            pPanel->lstLabels.append(new QLabel(QLatin1String(size.text), pParent));
    RestoreChoice();
}

// Only the panels are owned here. The printer list and the mode data belong to the caller and are
// merely let go; one of the two panel pointers is null, which delete accepts.
CPaperSizeWidget::~CPaperSizeWidget()
{
    m_pModeData = nullptr;
    m_pPrinterList = nullptr;
    delete m_pRadioPanel;
    m_pRadioPanel = nullptr;
    delete m_pCheckPanel;
    m_pCheckPanel = nullptr;
}

// Adds list entries for printers that can still contribute a size to the work, and hands the sizes
// already taken back through puWorkMask. With no work given, the list and the mask stay untouched.
void CPaperSizeWidget::AddSizeEntries(QSize entrySize, QSize pictureSize, const QString& strAppFolder,
                                      uchar byLanguage, uint* puWorkMask)
{
    // The work's sizes are left out; a printer that has all of its own sizes
    // in the work is not listed.
    const auto* pWork = static_cast<const MINILAB_WORK_INFO*>(m_pModeData);
    if (!pWork)
        return;
    // Gathers the sizes the work already has from each printer. A new key starts at 0, so two
    // choices of one printer, 4x6 (1) and 6x8 (4), add up to 5.
    QHash<QString, uint> perKey;
    for (const MINILAB_SELECT_PRINTER_INFO& choice : pWork->lstPrinters) {
        *puWorkMask |= uint(choice.iPaperGroup);
        perKey[choice.strPrinterKey] |= uint(choice.iPaperGroup);
    }
    const uint uWork = *puWorkMask;
    for (const QString& key : BoundPrinterKeys(m_pPrinters)) {
        const uint g = uint(PrinterRibbonGroup(*m_pPrinters->constFind(key)));
        if (perKey.contains(key)) {
            const uint have = perKey.value(key);
            // The numbers are the expanded sets: 13 is all a 6x9 printer can print, 5 all a 6x8
            // printer can. A 6x9 printer used so far for 4x6 and 6x8 has 5, not 13, and goes on to
            // the next tests. For other papers, one choice already fills the printer.
            const bool boFull = (g & 8) ? have == 13 : (g & 4) ? have == 5 : true;
            if (boFull)
                continue;
        }
        // Must come before the test below: with g at 0, (uWork & 0) == 0 would hold for a reason
        // that has nothing to do with the work.
        if (g == 0)
            continue;
        // This test looks at the whole work, whichever printers supply it. If other printers
        // already cover 4x6, 6x8 and 6x9, a 6x9 printer not yet used is left out too.
        if ((g & 8) ? (uWork & 13) == 13 : (uWork & g) == g)
            continue;
        AddImportPrinterEntry(m_pPrinterList, key, m_pPrinters, entrySize, pictureSize, 0, strAppFolder,
                              byLanguage);
    }
}

// Builds the button groups in one of two layouts that the other methods rely on. With radio
// buttons, lstGroups is indexed by printer row; with check boxes, it is indexed by the size rows
// that exist, and the printer row is kept in the button.
void CPaperSizeWidget::MakeButtons(uint uWorkMask)
{
    tagPAPER_SIZE_PANEL* pPanel = Panel();
    const int n = m_pPrinterList->count();
    if (!m_boCheckBox) {
        for (int r = 0; r < n; ++r) {
            // Sizes the work has taken are switched off for this printer as well as removed from
            // the mask.
            const uint g = EntrySizes(m_pPrinterList->item(r)) & ~uWorkMask;
            tagPAPER_SIZE_GROUP group;
            group.pButtonGroup = new QButtonGroup(m_pParent);
            for (const PaperSize& size : kSizes) {
                // Every printer gets a button for each size in the mask, disabled where it cannot
                // print it. That keeps button k of each group on the same size, which
                // LayoutButtons needs to line the columns up with the labels.
                if (!(pPanel->uSizeMask & size.group))
                    continue;
                auto* pButton = new CPaperSizeRadioButton(QLatin1String(size.text), m_pParent, r);
                pButton->setEnabled(g & size.group);
                pButton->hide();
                group.lstButtons.append({size.code, pButton});
                group.pButtonGroup->addButton(pButton);
            }
            connect(group.pButtonGroup, &QButtonGroup::buttonClicked, this, &CPaperSizeWidget::buttonClicked);
            pPanel->lstGroups.append(group);
        }
        return;
    }
    // The boxes are collected by size first, because the loop runs over printers while a group has
    // to hold one size across all of them.
    QList<QPair<int, QAbstractButton*>> rows[6];
    for (int r = 0; r < n; ++r) {
        const uint g = EntrySizes(m_pPrinterList->item(r)) & ~uWorkMask;
        for (int s = 0; s < 6; ++s) {
            if (!(g & kSizes[s].group))
                continue;
            auto* pBox = new CPaperSizeCheckBox(QLatin1String(kSizes[s].text), m_pParent, r);
            pBox->setEnabled(true);
            pBox->hide();
            rows[s].append({kSizes[s].code, pBox});
        }
    }
    for (int s = 0; s < 6; ++s) {
        // A size no printer offers gets no group, so an index into lstGroups is not a slot of
        // kSizes. Find a row by the code of its buttons instead.
        if (rows[s].isEmpty())
            continue;
        // The hidden box closes the row: checking it chooses no printer.
        auto* pNone = new CPaperSizeCheckBox(QLatin1String(kSizes[s].text), m_pParent, -1);
        // An exclusive group keeps one button checked, so "no printer" needs a button of its own.
        // Being disabled and having row -1 keeps it out of lookups by printer, and it must stay
        // last: SyncPaperSizesWithPrinters and FindPrinterForPaperSize count on that place.
        pNone->setEnabled(false);
        pNone->hide();
        rows[s].append({kSizes[s].code, pNone});
        tagPAPER_SIZE_GROUP group;
        group.lstButtons = rows[s];
        group.pButtonGroup = new QButtonGroup(m_pParent);
        group.pButtonGroup->setExclusive(true);
        for (const auto& pair : rows[s])
            group.pButtonGroup->addButton(pair.second);
        connect(group.pButtonGroup, &QButtonGroup::buttonClicked, this, &CPaperSizeWidget::buttonClicked);
        pPanel->lstGroups.append(group);
    }
}

QString CPaperSizeWidget::SettingsFile() { return tessel::UserDataFolder() + QStringLiteral("/837MiniLab.xml"); }

// Puts the saved size back on each entry, or a default where nothing saved fits. Sizes are matched
// by printer key and not by position, so they survive a change in the order of the list.
void CPaperSizeWidget::RestoreChoice()
{
    tagPAPER_SIZE_PANEL* pPanel = Panel();
    CKVTool5 tool;
    QDomDocument doc;
    tool.InitialReadProfile(&doc, SettingsFile());
    QString text;
    tool.ReadProfile(kSection, QStringLiteral("Sum"), text, QString(), &doc);
    bool boNumber = false;
    int iSum = text.toInt(&boNumber);
    // A missing, unreadable or negative count leaves the saved table empty, and all entries then
    // take their defaults.
    if (!boNumber || iSum < 0)
        iSum = 0;
    iSum = qMin(iSum, kMaxSavedEntries);
    QHash<QString, int> saved;
    // The pairs are numbered from 1, as SavePaperSizes writes them. If a key occurs twice the
    // later pair wins, and a code that is no number becomes 0, which no button has.
    for (int i = 1; i <= iSum; ++i) {
        QString code, key;
        tool.ReadProfile(kSection, QStringLiteral("S%1").arg(i), code, QString(), &doc);
        tool.ReadProfile(kSection, QStringLiteral("P%1").arg(i), key, QString(), &doc);
        saved.insert(key, code.toInt());
    }

    for (int r = 0; r < m_pPrinterList->count(); ++r) {
        QListWidgetItem* pItem = m_pPrinterList->item(r);
        const QString key = EntryKey(pItem);
        const int g = EntryGroup(pItem);
        if (!m_boCheckBox) {
            if (r >= pPanel->lstGroups.size())
                continue;
            tagPAPER_SIZE_GROUP& group = pPanel->lstGroups[r];
            bool boDone = false;
            if (saved.contains(key)) {
                const int code = saved.value(key);
                for (const auto& pair : group.lstButtons) {
                    // The saved code must still have a button and suit the paper now loaded, since
                    // the paper may have changed since the save.
                    if (pair.first == code && PaperCodesCompatible(g, ::PaperCodeToGroup(code))) {
                        pair.second->setChecked(true);
                        boDone = true;
                        break;
                    }
                }
            }
            if (!boDone)
                SelectDefaultRadioButton(&group.lstButtons, r, m_pPrinterList);
            continue;
        }
        tagPAPER_SIZE_GROUP* pGroup = nullptr;
        // Looks for the row of the entry's own paper group by the code of its first button: an
        // entry of group 8 gets the row whose buttons carry code 16.
        for (tagPAPER_SIZE_GROUP& group : pPanel->lstGroups)
            if (!group.lstButtons.isEmpty() && ::PaperCodeToGroup(group.lstButtons.first().first) == g) {
                pGroup = &group;
                break;
            }
        if (!pGroup)
            continue;
        bool boDone = false;
        if (saved.contains(key)) {
            const int code = saved.value(key);
            // The box of this printer's own row.
            for (const auto& pair : pGroup->lstButtons) {
                // The row holds a box of the same code for each printer that offers the size, so
                // the code alone would not single out this printer.
                CPaperSizeCheckBox* pBox = Box(pair.second);
                if (pBox && pBox->m_iPrinterRow == r && pair.first == code &&
                    PaperCodesCompatible(g, ::PaperCodeToGroup(code))) {
                    pBox->setChecked(true);
                    pBox->m_boChosen = true;
                    boDone = true;
                    break;
                }
            }
        }
        if (!boDone)
            SelectDefaultCheckBox(&pGroup->lstButtons, r, m_pPrinterList);
    }
}

// ---- Defaults ---------------------------------------------------------------------

void CPaperSizeWidget::SelectDefaultRadioButton(QList<QPair<int, QAbstractButton*>>* plstButtons, int iRow,
                                                QListWidget* pPrinterList)
{
    // Checks one enabled button of a printer's group, and none if all are disabled.
    if (!plstButtons || !pPrinterList || iRow < 0 || iRow >= pPrinterList->count())
        return;
    // A 6x9 printer starts on its largest size it can print, any other on
    // its smallest.
    const bool boLast = EntryGroup(pPrinterList->item(iRow)) == 8;
    // The same loop runs both ways: with four buttons and a 6x9 printer, i = 0 looks at index 3,
    // then 2, and so on.
    for (int i = 0; i < plstButtons->size(); ++i) {
        QAbstractButton* pButton = plstButtons->at(boLast ? plstButtons->size() - 1 - i : i).second;
        if (pButton && pButton->isEnabled()) {
            pButton->setChecked(true);
            return;
        }
    }
}

// Sets the starting choice of one size row. iRow serves only to look up the paper group; the
// button is picked by its place in the row.
void CPaperSizeWidget::SelectDefaultCheckBox(QList<QPair<int, QAbstractButton*>>* plstButtons, int iRow,
                                             QListWidget* pPrinterList)
{
    if (!plstButtons || plstButtons->isEmpty() || !pPrinterList || iRow < 0 || iRow >= pPrinterList->count())
        return;
    QAbstractButton* pChecked = nullptr;
    if (EntryGroup(pPrinterList->item(iRow)) == 8) {
        // The last button is the hidden box, so a row reached through a 6x9 entry starts with no
        // printer.
        pChecked = plstButtons->last().second;
    } else {
        for (const auto& pair : *plstButtons)
            if (pair.second && pair.second->isEnabled()) {
                pChecked = pair.second;
                break;
            }
    }
    if (!pChecked)
        return;
    pChecked->setChecked(true);
    if (CPaperSizeCheckBox* pBox = Box(pChecked))
        pBox->m_boChosen = true;
}

// ---- Layout -----------------------------------------------------------------------

void CPaperSizeWidget::LayoutButtons(QRect rect, QList<int> lstColumnX)
{
    tagPAPER_SIZE_PANEL* pPanel = Panel();
    if (!pPanel || !m_pPrinterList)
        return;
    int iSizeRows = 0;
    for (const PaperSize& size : kSizes)
        if (pPanel->uSizeMask & size.group)
            ++iSizeRows;
    // In mode 3 the mask comes from outside, while the boxes follow what the printers offer, so
    // there can be more box rows than sizes in the mask.
    if (m_boCheckBox)
        iSizeRows = qMax(iSizeRows, int(pPanel->lstGroups.size()));
    // Every size row inside the rectangle; up to four rows keep a quarter of
    // the height each.
    const int H = rect.height() / qMax(4, iSizeRows);
    const int W = rect.width() / 5;
    if (!m_boCheckBox) {
        if (!lstColumnX.isEmpty() && lstColumnX.size() < pPanel->lstGroups.size())
            return;
        pPanel->pGroupBox->setGeometry(rect);
        for (int p = 0; p < pPanel->lstGroups.size(); ++p) {
            const QList<QPair<int, QAbstractButton*>>& buttons = pPanel->lstGroups.at(p).lstButtons;
            for (int k = 0; k < buttons.size(); ++k) {
                const int x = rect.left() + (lstColumnX.isEmpty() ? W * p + 10 : lstColumnX.at(p));
                buttons.at(k).second->setGeometry(x, rect.top() + H * k, 80, 20);
                buttons.at(k).second->show();
            }
        }
    } else {
        if (!lstColumnX.isEmpty() && lstColumnX.size() < m_pPrinterList->count())
            return;
        pPanel->pGroupBox->setGeometry(rect);
        for (int k = 0; k < pPanel->lstGroups.size(); ++k) {
            const QList<QPair<int, QAbstractButton*>>& buttons = pPanel->lstGroups.at(k).lstButtons;
            for (int j = 0; j < buttons.size(); ++j) {
                const int r = ButtonRow(buttons.at(j).second);
                // Leaves the hidden box unplaced and out of sight.
                if (r < 0)
                    continue;
                // Given columns are looked up by printer row r and not by j, because a row has
                // boxes only for the printers that offer its size.
                const int x = rect.left() + (lstColumnX.isEmpty() ? W * j + 10 : lstColumnX.value(r));
                buttons.at(j).second->setGeometry(x, rect.top() + H * k, 80, 20);
                buttons.at(j).second->show();
            }
        }
    }
    for (int k = 0; k < pPanel->lstLabels.size(); ++k) {
        pPanel->lstLabels.at(k)->setGeometry(rect.right() - 30, rect.top() + H * k, 80, 20);
        pPanel->lstLabels.at(k)->show();
    }
}

// ---- The choice per entry ---------------------------------------------------------

int CPaperSizeWidget::ButtonRow(const QAbstractButton* pButton)
{
    if (auto* pRadio = qobject_cast<const CPaperSizeRadioButton*>(pButton))
        return pRadio->m_iPrinterRow;
    if (auto* pBox = qobject_cast<const CPaperSizeCheckBox*>(pButton))
        return pBox->m_iPrinterRow;
    return -1;
}

// Tells which code stands for a paper group at this printer, whether or not its button is enabled
// or checked; 0 means it has no such button.
int CPaperSizeWidget::GetPaperCode(int iRow, int iPaperGroup)
{
    tagPAPER_SIZE_PANEL* pPanel = Panel();
    if (!m_pPrinterList || iRow < 0 || !pPanel)
        return 0;
    if (!m_boCheckBox) {
        if (iRow >= pPanel->lstGroups.size())
            return 0;
        for (const auto& pair : pPanel->lstGroups.at(iRow).lstButtons)
            if (::PaperCodeToGroup(pair.first) == iPaperGroup)
                return pair.first;
        return 0;
    }
    for (const tagPAPER_SIZE_GROUP& group : pPanel->lstGroups)
        for (const auto& pair : group.lstButtons)
            if (ButtonRow(pair.second) == iRow && ::PaperCodeToGroup(pair.first) == iPaperGroup)
                return pair.first;
    return 0;
}

// Stricter than GetPaperCode: the button must also be enabled, which with radio buttons means that
// the printer can print the size.
bool CPaperSizeWidget::HasEnabledPaperGroup(int iRow, int iPaperGroup)
{
    tagPAPER_SIZE_PANEL* pPanel = Panel();
    if (!m_pPrinterList || iRow < 0 || !pPanel)
        return false;
    auto matches = [&](const QPair<int, QAbstractButton*>& pair) {
        return pair.second->isEnabled() && ::PaperCodeToGroup(pair.first) == iPaperGroup;
    };
    if (!m_boCheckBox) {
        if (iRow >= pPanel->lstGroups.size())
            return false;
        for (const auto& pair : pPanel->lstGroups.at(iRow).lstButtons)
            if (matches(pair))
                return true;
        return false;
    }
    for (const tagPAPER_SIZE_GROUP& group : pPanel->lstGroups)
        for (const auto& pair : group.lstButtons)
            if (ButtonRow(pair.second) == iRow && matches(pair))
                return true;
    return false;
}

// Sets a size from code, without a click. A radio group clears its other buttons by itself; for
// check boxes the m_boChosen flags are moved by hand as well.
void CPaperSizeWidget::CheckPaperCode(int iRow, int iPaperCode)
{
    tagPAPER_SIZE_PANEL* pPanel = Panel();
    if (!m_pPrinterList || iRow < 0 || !pPanel)
        return;
    if (!m_boCheckBox) {
        if (iRow >= pPanel->lstGroups.size())
            return;
        for (const auto& pair : pPanel->lstGroups.at(iRow).lstButtons)
            if (pair.first == iPaperCode) {
                pair.second->setChecked(true);
                return;
            }
        return;
    }
    for (const tagPAPER_SIZE_GROUP& group : pPanel->lstGroups) {
        bool boFound = false;
        for (const auto& pair : group.lstButtons) {
            CPaperSizeCheckBox* pBox = Box(pair.second);
            if (!pBox || pair.first != iPaperCode)
                continue;
            if (pBox->m_iPrinterRow == iRow) {
                pBox->setChecked(true);
                pBox->m_boChosen = true;
                boFound = true;
            } else {
                // Qt unchecks the other boxes of the group but knows nothing of this flag. Left
                // set, it would make FindPrinterForPaperSize name the former printer. The hidden
                // box has the same code and is cleared here too.
                pBox->m_boChosen = false;
            }
        }
        if (boFound)
            return;
    }
}

bool CPaperSizeWidget::IsButtonPrinterSelected(QAbstractButton* pButton)
{
    if (!m_pPrinterList || !pButton)
        return false;
    const int r = ButtonRow(pButton);
    if (r < 0 || r >= m_pPrinterList->count())
        return false;
    return m_pPrinterList->item(r)->isSelected();
}

// Returns the size now set for a printer entry, or 0 if there is none. Most of the selection and
// saving code below reads a printer's size through it.
int CPaperSizeWidget::CheckedPaperCode(QListWidgetItem* pPrinter)
{
    tagPAPER_SIZE_PANEL* pPanel = Panel();
    if (!pPrinter || !pPanel)
        return 0;
    // The entry carries its own row number, which has to equal the position it had when
    // MakeButtons ran; entries moved or inserted later would read another printer's buttons.
    const int r = pPrinter->data(Qt::UserRole + 4).toInt();
    if (!m_boCheckBox) {
        if (r < 0 || r >= pPanel->lstGroups.size())
            return 0;
        for (const auto& pair : pPanel->lstGroups.at(r).lstButtons)
            if (pair.second->isEnabled() && pair.second->isChecked())
                return pair.first;
        return 0;
    }
    // The first size, in size order, for which this printer's box is
    // enabled and checked.
    for (const tagPAPER_SIZE_GROUP& group : pPanel->lstGroups)
        for (const auto& pair : group.lstButtons)
            if (ButtonRow(pair.second) == r && pair.second->isEnabled() && pair.second->isChecked())
                return pair.first;
    return 0;
}

int CPaperSizeWidget::CheckedCodeOfRow(int iRow)
{
    if (!m_pPrinterList || iRow < 0 || iRow >= m_pPrinterList->count())
        return 0;
    return CheckedPaperCode(m_pPrinterList->item(iRow));
}

// Turns the selected entries into printer choices. They go to plstOut if it is given, otherwise
// into the work in mode 2; only the plstOut path also writes the settings file.
void CPaperSizeWidget::SavePaperSizes(QList<MINILAB_SELECT_PRINTER_INFO>* plstOut)
{
    if (!Panel() || !m_pPrinterList || !m_pPrinters)
        return;
    auto* pWork = (m_iMode == 2) ? static_cast<MINILAB_WORK_INFO*>(m_pModeData) : nullptr;
    if (!plstOut && !pWork)
        return;
    for (QListWidgetItem* pItem : m_pPrinterList->selectedItems()) {
        const QString key = EntryKey(pItem);
        // The key is checked first because the iterator from constFind is dereferenced below
        // without a test.
        if (!m_pPrinters->contains(key))
            continue;
        const int code = CheckedPaperCode(pItem);
        if (code == 0)
            continue;
        const int g = EntryGroup(pItem);
        MINILAB_SELECT_PRINTER_INFO choice;
        choice.strPrinterKey = key;
        choice.iPaperGroup = ::PaperCodeToGroup(code);
        // Layout 2 marks 4x6 chosen on larger paper: code 1 on group 8 or 4 gives 2, while code 1
        // on 4x6 paper gives 0.
        choice.iPrintLayout = (code == 1 && (g == 8 || g == 4)) ? 2 : 0;
        choice.bPrinterFlag = m_pPrinters->constFind(key)->boApplyMatte;
        if (plstOut) {
            plstOut->append(choice);
            continue;
        }
        // Finds the index of the group bit: group 4 is 1 << 2 and sets boSize[2].
        for (int k = 0; k < 6; ++k)
            if ((1 << k) == choice.iPaperGroup)
                pWork->boSize[k] = true;
        pWork->lstPrinters.append(choice);
    }
    if (!plstOut)
        return;

    CKVTool5 tool;
    QDomDocument doc;
    QFile* pFile = nullptr;
    const QString file = SettingsFile();
    tool.InitialWriteProfile(&doc, file, &pFile);
    const int n = m_pPrinterList->count();
    // Saves all entries, not only the selected ones, so that each printer finds its size again. An
    // entry with no size is saved with code 0 and gets its default at the next start.
    for (int i = 0; i < n; ++i) {
        tool.WriteProfile(kSection, QStringLiteral("S%1").arg(i + 1), QString::number(CheckedCodeOfRow(i)), &doc,
                          pFile, false);
        tool.WriteProfile(kSection, QStringLiteral("P%1").arg(i + 1), EntryKey(m_pPrinterList->item(i)), &doc,
                          pFile, false);
    }
    tool.WriteProfile(kSection, QStringLiteral("Sum"), QString::number(n), &doc, pFile, true);
    tool.EndWriteProfile(pFile);
}

// ---- Selection operations ---------------------------------------------------------

void CPaperSizeWidget::SyncPaperSizesWithPrinters(QAbstractButton* pClicked, int* piRow, int* piPaperCode,
                                                   bool* pbChecked)
{
    if (piRow)
        *piRow = 0;
    if (piPaperCode)
        *piPaperCode = 0;
    if (!m_pPrinterList || !pClicked || !m_boCheckBox || !m_pCheckPanel)
        return;
    for (const tagPAPER_SIZE_GROUP& group : m_pCheckPanel->lstGroups) {
        for (const auto& pair : group.lstButtons) {
            if (pair.second != pClicked)
                continue;
            CPaperSizeCheckBox* pBox = Box(pClicked);
            if (!pBox)
                break;
            // By the time the signal arrives the exclusive group has already checked the clicked
            // box, so isChecked cannot tell a first click from a second. m_boChosen still holds
            // the state before the click.
            if (!pBox->m_boChosen) {
                for (const auto& other : group.lstButtons)
                    if (CPaperSizeCheckBox* pOther = Box(other.second))
                        pOther->m_boChosen = false;
                pClicked->setChecked(true);
                pBox->m_boChosen = true;
                if (pbChecked)
                    *pbChecked = true;
            } else {
                // A button of an exclusive group cannot simply be unchecked; checking the hidden
                // box takes the mark away from the clicked one.
                group.lstButtons.last().second->setChecked(true);
                pBox->m_boChosen = false;
                if (pbChecked)
                    *pbChecked = false;
            }
            if (piRow)
                *piRow = pBox->m_iPrinterRow;
            if (piPaperCode)
                *piPaperCode = pair.first;
            break;
        }
    }
    // Rebuilt over all rows, because a printer can be chosen for several sizes: losing one of them
    // must not deselect it while another remains.
    m_pPrinterList->clearSelection();
    for (const tagPAPER_SIZE_GROUP& group : m_pCheckPanel->lstGroups)
        for (const auto& pair : group.lstButtons) {
            CPaperSizeCheckBox* pBox = Box(pair.second);
            if (pBox && pBox->m_boChosen && pBox->m_iPrinterRow >= 0 && pBox->m_iPrinterRow < m_pPrinterList->count())
                m_pPrinterList->item(pBox->m_iPrinterRow)->setSelected(true);
        }
}

// Sets every size row back to "no printer". The selection of the printer list is not touched, so a
// caller that wants it cleared does that itself.
void CPaperSizeWidget::ResetPaperSizeChecks()
{
    if (!m_boCheckBox || !m_pCheckPanel)
        return;
    for (const tagPAPER_SIZE_GROUP& group : m_pCheckPanel->lstGroups)
        for (const auto& pair : group.lstButtons) {
            CPaperSizeCheckBox* pBox = Box(pair.second);
            if (!pBox)
                continue;
            // Checking the hidden box makes the group uncheck the others, so the printer boxes
            // need only their flag cleared.
            if (pBox->m_iPrinterRow == -1) {
                pBox->setChecked(true);
                pBox->m_boChosen = true;
            } else {
                pBox->m_boChosen = false;
            }
        }
}

// After a size change on a selected printer, deselects other printers set to the same size, so
// that no two selected ones share a slot.
void CPaperSizeWidget::UpdatePrinterSelection(QAbstractButton* pClicked)
{
    if (!m_pPrinterList || !pClicked)
        return;
    const int r = ButtonRow(pClicked);
    if (r < 0 || r >= m_pPrinterList->count() || !m_pPrinterList->item(r)->isSelected())
        return;
    int counts[6] = {0, 0, 0, 0, 0, 0};
    // A copy of the selection, since setSelected(false) below changes it during the loop.
    const QList<QListWidgetItem*> selected = m_pPrinterList->selectedItems();
    if (!selected.isEmpty())
        counts[CodeSlot(CheckedCodeOfRow(r))] = 1;
    // The clicked printer keeps its size; among the others the first per
    // size stays selected.
    for (QListWidgetItem* pItem : selected) {
        if (m_pPrinterList->row(pItem) == r)
            continue;
        // With the clicked printer on 5x7, slot 1 already counts 1, so another selected printer on
        // 5x7 is dropped, while the first one on 4x6 stays.
        const int slot = CodeSlot(CheckedPaperCode(pItem));
        if (counts[slot] >= 1)
            pItem->setSelected(false);
        ++counts[slot];
    }
}

// Finds the printer chosen for one size, given as a group bit and not as a code. pstrSerial
// receives the entry's key and is written only on success.
bool CPaperSizeWidget::FindPrinterForPaperSize(int iSizeBit, QString* pstrSerial)
{
    if (!m_boCheckBox || !m_pCheckPanel || !m_pPrinterList)
        return false;
    // Stops one short of the end to pass over the hidden box, which ResetPaperSizeChecks also
    // flags as chosen.
    for (const tagPAPER_SIZE_GROUP& group : m_pCheckPanel->lstGroups)
        for (int j = 0; j + 1 < group.lstButtons.size(); ++j) {
            CPaperSizeCheckBox* pBox = Box(group.lstButtons.at(j).second);
            if (!pBox || !pBox->m_boChosen || ::PaperCodeToGroup(group.lstButtons.at(j).first) != iSizeBit)
                continue;
            if (pBox->m_iPrinterRow < 0 || pBox->m_iPrinterRow >= m_pPrinterList->count())
                continue;
            if (pstrSerial)
                *pstrSerial = EntryKey(m_pPrinterList->item(pBox->m_iPrinterRow));
            return true;
        }
    return false;
}

// Selects at most one known printer per size slot, the first in list order taking it.
void CPaperSizeWidget::AutoSelectPrinters()
{
    if (!m_pPrinterList)
        return;
    m_pPrinterList->clearSelection();
    if (m_pPrinterList->count() == 0)
        return;
    int ribbons = 0;
    for (int r = 0; r < m_pPrinterList->count(); ++r)
        ribbons |= EntryGroup(m_pPrinterList->item(r));
    // If both 4x6 and 6x9 printers are listed, slot 0 is kept for a printer with 4x6 paper. With a
    // 6x9 printer set to 4x6 in row 0 and a 4x6 printer in row 1, row 0 is passed over and row 1
    // selected.
    const bool boBoth = (ribbons & 1) && (ribbons & 8);
    bool taken[6] = {false, false, false, false, false, false};
    for (int r = 0; r < m_pPrinterList->count(); ++r) {
        QListWidgetItem* pItem = m_pPrinterList->item(r);
        const int slot = CodeSlot(CheckedPaperCode(pItem));
        if (!m_pPrinters || !m_pPrinters->contains(EntryKey(pItem)) || taken[slot])
            continue;
        if (boBoth && slot == 0 && EntryGroup(pItem) != 1)
            continue;
        pItem->setSelected(true);
        taken[slot] = true;
    }
}

int CPaperSizeWidget::GetButtonRow(const QAbstractButton* pButton)
{
    if (!m_pPrinterList || !pButton)
        return -1;
    return ButtonRow(pButton);
}

// The :: is needed: without it the name would mean this method, and it would call itself without
// end.
int CPaperSizeWidget::PaperCodeToGroup(int iPaperCode) { return ::PaperCodeToGroup(iPaperCode); }

// Keeps a newly clicked printer from sharing its size with another selected one. It deselects the
// first match and stops, so it clears a single clash per call.
void CPaperSizeWidget::CheckPrinterPaperSelection(QListWidgetItem* pClicked)
{
    if (!pClicked || !m_pPrinters || !m_pPrinterList || !m_pPrinters->contains(EntryKey(pClicked)))
        return;
    const int code = CheckedPaperCode(pClicked);
    for (int r = 0; r < m_pPrinterList->count(); ++r) {
        QListWidgetItem* pItem = m_pPrinterList->item(r);
        if (pItem == pClicked || !pItem->isSelected())
            continue;
        if (m_pPrinters->contains(EntryKey(pItem)) && CheckedPaperCode(pItem) == code) {
            pItem->setSelected(false);
            return;
        }
    }
}
