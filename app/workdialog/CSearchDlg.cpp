/*
 * Keeps a number field within a range while the operator types. The first text goes in before the
 * change signal is connected; from then on each edit runs through OpSearchLineEditTextChanged,
 * which may write a corrected text back. OK parses the final text into m_iItemNumber and ends with
 * result 1, while Cancel ends with 0 and leaves that member alone.
 */
#include "CSearchDlg.h"

#include "TranslateLookups.h"

#include <QLineEdit>
#include <QPushButton>

CSearchDlg::CSearchDlg(int iMinNumber, int iMaxNumber, int iItemNumber, const QString& strAppFolder,
                       unsigned char bLanguage, QWidget* parent, Qt::WindowFlags f)
    : QDialog(parent, f), m_iItemNumber(iItemNumber), m_iMinNumber(iMinNumber), m_iMaxNumber(iMaxNumber),
      m_pSearchItemEdit(nullptr), m_strAppFolder(strAppFolder)
{
    resize(200, 170);
    setWindowTitle(QStringLiteral("Search"));
    m_pSearchItemEdit = new QLineEdit(QString::number(iItemNumber), this);
    m_pSearchItemEdit->setObjectName(QStringLiteral("SearchItemEdit"));
    m_pSearchItemEdit->setGeometry(45, 40, 110, 20);
    m_pSearchItemEdit->setAlignment(Qt::AlignCenter);
    m_pSearchItemEdit->setFocus();
    m_pSearchItemEdit->selectAll();
    // Connected after the first text: the number given is shown as it is.
    connect(m_pSearchItemEdit, &QLineEdit::textChanged, this, &CSearchDlg::OpSearchLineEditTextChanged);
    auto* pOk = new QPushButton(QStringLiteral("OK"), this);
    pOk->setGeometry(30, 120, 60, 30);
    auto* pCancel = new QPushButton(QStringLiteral("Cancel"), this);
    pCancel->setGeometry(110, 120, 60, 30);
    connect(pOk, &QPushButton::clicked, this, &CSearchDlg::OnOk);
    connect(pCancel, &QPushButton::clicked, this, &CSearchDlg::OnCancel);
    TranslateDialog(this, bLanguage, m_strAppFolder, QStringLiteral("CWorkImgDlg"));
}

CSearchDlg::~CSearchDlg() = default;

void CSearchDlg::OnOk()
{
    bool boNumber = false;
    const int n = m_pSearchItemEdit->text().toInt(&boNumber);
    // Text that is no int, such as an empty field, is handed back as 0.
    m_iItemNumber = boNumber ? n : 0;
    done(1);
}

void CSearchDlg::OnCancel() { done(0); }

void CSearchDlg::OpSearchLineEditTextChanged(QString strChangeText)
{
    if (m_boSettingText)
        return;
    // Every non-digit goes in one pass; then the range, once.
    QString digits;
    digits.reserve(strChangeText.size());
    for (const QChar c : strChangeText)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    // An empty string and a number too large for an int both fail here and count as 0. With a
    // range of 1 to 40, "57" becomes "40", and "" becomes "1".
    bool boNumber = false;
    int n = digits.toInt(&boNumber);
    if (!boNumber)
        n = 0;
    // Digits within the range stay as typed, so "007" is not shortened.
    QString text = digits;
    if (m_iMaxNumber < m_iMinNumber)
        text = QString::number(m_iMinNumber); // no number fits: the minimum stays
    else if (n > m_iMaxNumber)
        text = QString::number(m_iMaxNumber);
    else if (n < m_iMinNumber)
        text = QString::number(m_iMinNumber);
    if (text == strChangeText)
        return;
    // setText emits textChanged at once and re-enters this slot; the flag makes that inner call
    // return.
    m_boSettingText = true;
    m_pSearchItemEdit->setText(text);
    m_boSettingText = false;
}
