#include "CFunctionPropertyDialog.h"

#include "CKeyEdit.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CFunctionPropertyDialog::CFunctionPropertyDialog(FunctionPropertyContext* context, QWidget* parent,
                                                 Qt::WindowFlags flags)
    : QDialog(parent, flags), m_pContext(context)
{
    if (const GroupShortcutTable* pTable = ShortcutTableOfGroup(1))
        m_groupOneAtStart = *pTable;
    MINILAB_FUNCTION_BUTTON_INFO fallback;
    MINILAB_FUNCTION_BUTTON_INFO& button = context && context->pFunctionButton ? *context->pFunctionButton : fallback;
    const unsigned char bLanguage = context ? context->bLanguage : 1;
    const QString strFolder = context ? context->strAppFolder : QString();

    // 2
    setFixedSize(400, 100);
    setWindowTitle(QStringLiteral("Function Set"));
    // 3, 4, 5: created in focus order.
    m_pOkButton = new QPushButton(QStringLiteral("Ok"), this);
    m_pOkButton->setObjectName(QStringLiteral("OkButton"));
    connect(m_pOkButton, &QPushButton::clicked, this, &CFunctionPropertyDialog::ok);
    m_pButtonNameLabel = new QLabel(QStringLiteral("Button Name"), this);
    m_pButtonNameLabel->setObjectName(QStringLiteral("ButtonNameLabel"));
    m_pButtonTextLineEdit = new QLineEdit(this);
    m_pButtonTextLineEdit->setObjectName(QStringLiteral("ButtonTextLineEdit"));
    m_pQuickKeyCheckbox = new QCheckBox(QStringLiteral("Quick Key"), this);
    m_pQuickKeyCheckbox->setObjectName(QStringLiteral("QuickKeyCheckbox"));
    m_pSecondKeyLineEdit = new CKeyEdit(1, this);
    m_pSecondKeyLineEdit->setObjectName(QStringLiteral("SecondKeyLineEdit"));
    setTabOrder(m_pOkButton, m_pButtonTextLineEdit);
    setTabOrder(m_pButtonTextLineEdit, m_pQuickKeyCheckbox);
    setTabOrder(m_pQuickKeyCheckbox, m_pSecondKeyLineEdit);

    // Name and field on the first line, the switch and the key field on the
    // second, Ok at the right.
    m_pButtonNameLabel->setGeometry(12, 14, 110, 28);
    m_pButtonTextLineEdit->setGeometry(126, 14, 170, 28);
    m_pQuickKeyCheckbox->setGeometry(12, 58, 110, 28);
    m_pSecondKeyLineEdit->setGeometry(126, 58, 170, 28);
    m_pOkButton->setGeometry(308, 35, 80, 30);

    // 8 (the switch first, so the translation below sees it as built)
    m_pQuickKeyCheckbox->setChecked(button.boQuickKey);
    m_pSecondKeyLineEdit->setEnabled(button.boQuickKey);

    // 10: the captions in the operator's language. The data texts (the
    // button's name and its key) are set afterwards, so that the translation
    // never rewrites them.
    LoadKeyMapSkin(this, QStringLiteral("CFunctionPropertyDialog"), bLanguage, strFolder, nullptr);

    // 6, 7, 9
    m_pButtonTextLineEdit->setText(button.strText);
    m_pSecondKeyLineEdit->m_uiKeyCode = button.uiKeyMap;
    m_pSecondKeyLineEdit->setText(button.uiKeyMap != 0 ? CKeyEdit::KeyToText(static_cast<int>(button.uiKeyMap))
                                                       : QString());
    m_pSecondKeyLineEdit->m_strActionName = m_pSecondKeyLineEdit->text();

    // 11
    connect(m_pQuickKeyCheckbox, &QCheckBox::clicked, this, &CFunctionPropertyDialog::checkBoxClick);
}

CFunctionPropertyDialog::~CFunctionPropertyDialog()
{
    // A dialog destroyed without ending has not been confirmed either.
    if (!m_bSettled) {
        if (GroupShortcutTable* pTable = ShortcutTableOfGroup(1))
            *pTable = m_groupOneAtStart;
        m_bSettled = true;
    }
    delete m_pSecondKeyLineEdit;
    delete m_pQuickKeyCheckbox;
    delete m_pButtonTextLineEdit;
    delete m_pButtonNameLabel;
    delete m_pOkButton;
}

void CFunctionPropertyDialog::done(int r)
{
    if (!m_bSettled) {
        // Closed, cancelled or rejected: the key field's filings go.
        if (GroupShortcutTable* pTable = ShortcutTableOfGroup(1))
            *pTable = m_groupOneAtStart;
        m_bSettled = true;
    }
    QDialog::done(r);
}

void CFunctionPropertyDialog::ok()
{
    // The record first, then the end of the dialog.
    if (m_pContext && m_pContext->pFunctionButton) {
        MINILAB_FUNCTION_BUTTON_INFO& button = *m_pContext->pFunctionButton;
        button.strText = m_pButtonTextLineEdit->text();
        button.uiKeyMap = m_pSecondKeyLineEdit->m_uiKeyCode;
        button.boQuickKey = m_pQuickKeyCheckbox->isChecked();
        if (GroupShortcutTable* pTable = ShortcutTableOfGroup(1)) {
            pTable->remove(button.uiKeyMap);
            pTable->add(button.uiKeyMap, SHORTCUT_OWNER_INFO{1, button.strText});
        }
    }
    m_bSettled = true;
    done(1);
}

void CFunctionPropertyDialog::checkBoxClick()
{
    const bool bOn = m_pQuickKeyCheckbox->isChecked();
    m_pSecondKeyLineEdit->setEnabled(bOn);
    if (bOn) {
        m_pSecondKeyLineEdit->selectAll();
        m_pSecondKeyLineEdit->setFocus();
    }
}
