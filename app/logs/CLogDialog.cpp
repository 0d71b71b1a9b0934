// The log window around the transaction and system log viewers.

#include "CLogDialog.h"

#include "CSystemLogDlg.h"
#include "CTransactionLogDlg.h"
#include "KVTool5.h"
#include "TranslateLookups.h"

#include <QDomDocument>
#include <QKeyEvent>
#include <QTabBar>

CLogDialog::CLogDialog(LOG_DIALOG_INFO* pInfo, QWidget* parent, Qt::WindowFlags f) : QDialog(parent, f), m_pInfo(pInfo)
{
    const LOG_DIALOG_INFO info = pInfo ? *pInfo : LOG_DIALOG_INFO();
    // 2, 3
    setFixedSize(660, 610);
    {
        CKVTool5 tool;
        QDomDocument doc;
        tool.InitialTranslateDate(info.bLanguage, info.strAppFolder + QStringLiteral("/Translate"),
                                  QStringLiteral("Zelvio_Minilab"), &doc);
        QString title, font;
        int iSize = 0;
        if (tool.GetTranslateData(&doc, QStringLiteral("CLogDialog"), QStringLiteral("DialogTitle"), &title, &font,
                                  &iSize, QStringLiteral("Arial"), 12))
            setWindowTitle(title);
        else
            setWindowTitle(QStringLiteral("Log"));
    }
    // 4
    setFocus(Qt::OtherFocusReason);
    // 5, 6: each viewer gets a copy of its own.
    {
        LOG_DIALOG_INFO copy = info;
        m_pTransactionLogDlg = new CTransactionLogDlg(&copy, this, Qt::SubWindow);
    }
    m_pTransactionLogDlg->setObjectName(QStringLiteral("TransactionLogDialog"));
    m_pTransactionLogDlg->setGeometry(10, 40, 640, 560);
    {
        LOG_DIALOG_INFO copy = info;
        m_pSystemLogDlg = new CSystemLogDlg(&copy, this, Qt::SubWindow);
    }
    m_pSystemLogDlg->setObjectName(QStringLiteral("SystemLogDialog"));
    m_pSystemLogDlg->setGeometry(10, 40, 640, 560);
    // 7
    m_pSystemLogDlg->installEventFilter(this);
    m_pTransactionLogDlg->installEventFilter(this);
    // 8
    m_pTabBar = new QTabBar(this);
    m_pTabBar->setObjectName(QStringLiteral("LogTabBar"));
    m_pTabBar->insertTab(0, QStringLiteral("System"));
    m_pTabBar->insertTab(1, QStringLiteral("Transaction"));
    m_pTabBar->setGeometry(10, 10, 630, 20);
    connect(m_pTabBar, &QTabBar::currentChanged, this, &CLogDialog::currentChanged);
    m_pTabBar->setStyleSheet(QStringLiteral(
        "QTabBar::tab {border: 1px solid rgb(50,50,50);border-top-left-radius: 4px;border-top-right-radius: "
        "4px;padding: 2px;font-size: 12px;}QTabBar::tab:selected{background-color: rgb(247,148,28);}"));
    // 9
    TranslateDialog(this, info.bLanguage, info.strAppFolder, QStringLiteral("CLogDialog"));
    // 10
    m_pTabBar->setCurrentIndex(1);
}

CLogDialog::~CLogDialog()
{
    delete m_pTransactionLogDlg;
    m_pTransactionLogDlg = nullptr;
    delete m_pSystemLogDlg;
    m_pSystemLogDlg = nullptr;
    delete m_pTabBar;
    m_pTabBar = nullptr;
}

void CLogDialog::ok() { done(1); }

void CLogDialog::currentChanged(int iIndex)
{
    Q_UNUSED(iIndex);
    const bool bSystem = m_pTabBar && m_pTabBar->currentIndex() == 0;
    if (m_pSystemLogDlg)
        m_pSystemLogDlg->setVisible(bSystem);
    if (m_pTransactionLogDlg)
        m_pTransactionLogDlg->setVisible(!bSystem);
}

bool CLogDialog::eventFilter(QObject* watched, QEvent* e)
{
    if (watched != m_pSystemLogDlg && watched != m_pTransactionLogDlg)
        return QDialog::eventFilter(watched, e);
    if (e->type() != QEvent::KeyPress)
        return false;
    auto* pKey = static_cast<QKeyEvent*>(e);
    if ((pKey->key() | int(pKey->modifiers())) == Qt::Key_Escape) {
        reject();
        return true;
    }
    return false;
}
