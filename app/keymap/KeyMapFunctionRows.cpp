// The key-map dialog's nine function-button rows: a label with the button's
// text, a combo box of the quick adjustments that no other row holds ("None"
// always last), and "Set", which opens the function property dialog.

#include "CFunctionPropertyDialog.h"
#include "CKeyMapDialog.h"
#include "PromptLayer.h"
#include "QuickAdjustActions.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace {

// A stored action outside the list reads as none.
int SanitisedIndex(int iIndex) { return iIndex >= -1 && iIndex < QUICK_ADJUST_NONE ? iIndex : -1; }

} // namespace

void CKeyMapDialog::buildFunctionButtons()
{
    const KEYMAP_SETTING_INFO& info = *m_pKeyMapInfo;
    const unsigned char bLanguage = info.bLanguage;
    const QString& strFolder = info.strAppFolder;
    // 1
    m_lstFunctionText.clear();
    m_lstFunctionPrefix.clear();
    for (int p = 0; p < QUICK_ADJUST_ACTION_COUNT; ++p) {
        m_lstFunctionText << TranslateFunctionText(bLanguage, strFolder, QuickAdjustShownText(p, info.iQuickAdjustUnit));
        m_lstFunctionPrefix << (p < 2 ? m_lstFunctionText.at(p)
                                      : TranslateFunctionText(bLanguage, strFolder,
                                                              QString::fromLatin1(QuickAdjustAction(p).pszName)));
    }
    // 2
    m_hashFunctionIndex.clear();
    for (int p = 0; p < QUICK_ADJUST_ACTION_COUNT; ++p)
        m_hashFunctionIndex.insert(m_lstFunctionText.at(p), p);
    m_hashFunctionIndex.insert(m_lstFunctionText.at(QUICK_ADJUST_NONE), -1);
    // 3
    for (int i = 0; i < MINILAB_FUNCTION_BUTTONS; ++i) {
        m_FunctionButton[i] = info.functionButton[i];
        m_FunctionButton[i].iIndex = SanitisedIndex(m_FunctionButton[i].iIndex);
        createFunctionRow(i);
    }
    // 4
    for (int i = 0; i < MINILAB_FUNCTION_BUTTONS; ++i)
        updateFunctionRow(i);
    // 5
    using Select = void (CKeyMapDialog::*)(int);
    using Set = void (CKeyMapDialog::*)();
    static const Select kSelect[MINILAB_FUNCTION_BUTTONS] = {
        &CKeyMapDialog::selectFunctionText1, &CKeyMapDialog::selectFunctionText2, &CKeyMapDialog::selectFunctionText3,
        &CKeyMapDialog::selectFunctionText4, &CKeyMapDialog::selectFunctionText5, &CKeyMapDialog::selectFunctionText6,
        &CKeyMapDialog::selectFunctionText7, &CKeyMapDialog::selectFunctionText8, &CKeyMapDialog::selectFunctionText9};
    static const Set kSet[MINILAB_FUNCTION_BUTTONS] = {
        &CKeyMapDialog::setFunctionProperty1, &CKeyMapDialog::setFunctionProperty2,
        &CKeyMapDialog::setFunctionProperty3, &CKeyMapDialog::setFunctionProperty4,
        &CKeyMapDialog::setFunctionProperty5, &CKeyMapDialog::setFunctionProperty6,
        &CKeyMapDialog::setFunctionProperty7, &CKeyMapDialog::setFunctionProperty8,
        &CKeyMapDialog::setFunctionProperty9};
    for (int i = 0; i < MINILAB_FUNCTION_BUTTONS; ++i) {
        connect(m_FunctionRow[i].pSetButton, &QPushButton::clicked, this, kSet[i]);
        connect(m_FunctionRow[i].pComboBox, &QComboBox::currentIndexChanged, this, kSelect[i]);
    }
}

QString CKeyMapDialog::functionCaption(int iRow) const
{
    return QStringLiteral("%1 %2")
        .arg(TranslateKeyMapText(KeyMapLanguage, KeyMapAppPath, QStringLiteral("Function")))
        .arg(iRow + 1);
}

void CKeyMapDialog::createFunctionRow(int iRow)
{
    FUNCTION_BUTTON_ROW& row = m_FunctionRow[iRow];
    const QString strNumber = QString::number(iRow + 1);
    row.pLabel = new QLabel(functionCaption(iRow), this);
    row.pLabel->setObjectName(QStringLiteral("Function%1Label").arg(strNumber));
    row.pSetButton = new QPushButton(QStringLiteral("Set"), this);
    row.pSetButton->setObjectName(QStringLiteral("Set%1Button").arg(strNumber));
    row.pComboBox = new QComboBox(this);
    row.pComboBox->setObjectName(QStringLiteral("Function%1ComboBox").arg(strNumber));
    row.bReady = true;
}

void CKeyMapDialog::fillFunctionComboBox(QComboBox* pComboBox, int iRow)
{
    FUNCTION_BUTTON_ROW& row = m_FunctionRow[iRow];
    row.bReady = false;
    pComboBox->clear();
    QStringList lst = m_lstFunctionText;
    for (int j = 0; j < MINILAB_FUNCTION_BUTTONS; ++j) {
        const int p = m_FunctionButton[j].iIndex;
        if (j != iRow && p >= 0 && p < QUICK_ADJUST_NONE)
            lst.removeOne(m_lstFunctionText.at(p));
    }
    pComboBox->addItems(lst);
    row.bReady = true;
}

void CKeyMapDialog::refreshFunctionComboBox(QComboBox* pComboBox, int iRow)
{
    fillFunctionComboBox(pComboBox, iRow);
    FUNCTION_BUTTON_ROW& row = m_FunctionRow[iRow];
    row.bReady = false;
    const int p = m_FunctionButton[iRow].iIndex;
    if (p >= 0)
        pComboBox->setCurrentIndex(pComboBox->findText(m_lstFunctionText.at(p), Qt::MatchExactly | Qt::MatchCaseSensitive));
    else
        pComboBox->setCurrentIndex(pComboBox->count() - 1);
    row.bReady = true;
}

int CKeyMapDialog::functionIndexOfItem(QComboBox* pComboBox, int iItem)
{
    const QString strText = pComboBox->itemText(iItem);
    return m_hashFunctionIndex.value(strText, -1);
}

void CKeyMapDialog::updateFunctionRow(int iRow)
{
    FUNCTION_BUTTON_ROW& row = m_FunctionRow[iRow];
    MINILAB_FUNCTION_BUTTON_INFO& stored = m_pKeyMapInfo->functionButton[iRow];
    MINILAB_FUNCTION_BUTTON_INFO& working = m_FunctionButton[iRow];
    // 1
    fillFunctionComboBox(row.pComboBox, iRow);
    const int p = SanitisedIndex(stored.iIndex);
    if (p >= 0) {
        row.pComboBox->setCurrentIndex(
            row.pComboBox->findText(m_lstFunctionText.at(p), Qt::MatchExactly | Qt::MatchCaseSensitive));
        // A text made with another step takes the current one; a name of
        // the operator's stays.
        const QString& strPrefix = m_lstFunctionPrefix.at(p);
        if (stored.strText.left(strPrefix.size()) == strPrefix) {
            stored.strText = m_lstFunctionText.at(p);
            working.strText = m_lstFunctionText.at(p);
        }
        ShowFunctionCaption(row.pLabel, stored.strText);
        ShortcutTableOfGroup(1)->add(stored.uiKeyMap, SHORTCUT_OWNER_INFO{1, stored.strText});
    } else {
        // 3
        row.pComboBox->setCurrentIndex(row.pComboBox->count() - 1);
        working.strText = functionCaption(iRow);
    }
    // 4
    selectFunctionText(iRow, row.pComboBox->currentIndex(), false);
}

void CKeyMapDialog::selectFunctionText(int iRow, int iItem, bool bByUser)
{
    FUNCTION_BUTTON_ROW& row = m_FunctionRow[iRow];
    MINILAB_FUNCTION_BUTTON_INFO& working = m_FunctionButton[iRow];
    // 1
    if (!row.bReady)
        return;
    // 2
    const int p = functionIndexOfItem(row.pComboBox, iItem);
    working.iIndex = p;
    // 3
    if (bByUser)
        working.strText = p >= 0 ? m_lstFunctionText.at(p) : functionCaption(iRow);
    // 4
    for (int j = 0; j < MINILAB_FUNCTION_BUTTONS; ++j) {
        if (j != iRow)
            refreshFunctionComboBox(m_FunctionRow[j].pComboBox, j);
    }
    // 5
    if (bByUser)
        ShortcutTableOfGroup(1)->remove(working.uiKeyMap);
    // 6
    row.pSetButton->setEnabled(working.iIndex != -1);
    // 7
    if (p < 0 || bByUser) {
        working.uiKeyMap = 0;
        working.boQuickKey = true;
    }
    // 8
    ShowFunctionCaption(row.pLabel, working.strText);
}

void CKeyMapDialog::setFunctionProperty(int iRow)
{
    FunctionPropertyContext context;
    context.bLanguage = m_pKeyMapInfo->bLanguage;
    context.strAppFolder = m_pKeyMapInfo->strAppFolder;
    context.pFunctionButton = &m_FunctionButton[iRow];
    {
        CFunctionPropertyDialog dialog(&context, this, Qt::WindowCloseButtonHint);
        tessel::RunModalDialog(&dialog);
    }
    if (!m_FunctionButton[iRow].strText.isEmpty())
        ShowFunctionCaption(m_FunctionRow[iRow].pLabel, m_FunctionButton[iRow].strText);
}

void CKeyMapDialog::selectFunctionText1(int iItem) { selectFunctionText(0, iItem, true); }
void CKeyMapDialog::setFunctionProperty1() { setFunctionProperty(0); }
void CKeyMapDialog::selectFunctionText2(int iItem) { selectFunctionText(1, iItem, true); }
void CKeyMapDialog::setFunctionProperty2() { setFunctionProperty(1); }
void CKeyMapDialog::selectFunctionText3(int iItem) { selectFunctionText(2, iItem, true); }
void CKeyMapDialog::setFunctionProperty3() { setFunctionProperty(2); }
void CKeyMapDialog::selectFunctionText4(int iItem) { selectFunctionText(3, iItem, true); }
void CKeyMapDialog::setFunctionProperty4() { setFunctionProperty(3); }
void CKeyMapDialog::selectFunctionText5(int iItem) { selectFunctionText(4, iItem, true); }
void CKeyMapDialog::setFunctionProperty5() { setFunctionProperty(4); }
void CKeyMapDialog::selectFunctionText6(int iItem) { selectFunctionText(5, iItem, true); }
void CKeyMapDialog::setFunctionProperty6() { setFunctionProperty(5); }
void CKeyMapDialog::selectFunctionText7(int iItem) { selectFunctionText(6, iItem, true); }
void CKeyMapDialog::setFunctionProperty7() { setFunctionProperty(6); }
void CKeyMapDialog::selectFunctionText8(int iItem) { selectFunctionText(7, iItem, true); }
void CKeyMapDialog::setFunctionProperty8() { setFunctionProperty(7); }
void CKeyMapDialog::selectFunctionText9(int iItem) { selectFunctionText(8, iItem, true); }
void CKeyMapDialog::setFunctionProperty9() { setFunctionProperty(8); }
