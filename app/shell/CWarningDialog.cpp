#include "CWarningDialog.h"

#include "CWarningDialogForm.h"
#include "TranslateLookups.h"

#include <QEvent>

CWarningDialog::CWarningDialog(MINILAB_WARNING_INFO* pInfo, QWidget* parent, Qt::WindowFlags f)
    : QDialog(parent, f), ui(new Ui_CWarningDialog)
{
    ui->setupUi(this);
    m_pInfo = pInfo;
    if (m_pInfo) {
        ui->FileNametextEdit->setPlainText(m_pInfo->strFileList);
        TranslateDialog(this, m_pInfo->bLanguage, m_pInfo->strAppDir, QStringLiteral("CWarningDialog"));
    }
}

CWarningDialog::~CWarningDialog() { delete ui; }

void CWarningDialog::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}
