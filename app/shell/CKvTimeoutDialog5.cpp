#include "CKvTimeoutDialog5.h"

#include "SkinFiles.h"

#include <QKeyEvent>
#include <QTimer>

CKvTimeoutDialog5::CKvTimeoutDialog5(QWidget* parent, Qt::WindowFlags f) : QDialog(parent, f) {}

CKvTimeoutDialog5::~CKvTimeoutDialog5() { CloseMaskDialog(); }

bool CKvTimeoutDialog5::IsActivityEvent(const QEvent* e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return true;
    default:
        return false;
    }
}

void CKvTimeoutDialog5::SetTimeout(int iMilliseconds)
{
    if (iMilliseconds == 0)
        return;
    if (!m_pTimeoutTimer) {
        m_pTimeoutTimer = new QTimer(this);
        connect(m_pTimeoutTimer, &QTimer::timeout, this, &CKvTimeoutDialog5::OnTimeOut);
    }
    m_pTimeoutTimer->start(iMilliseconds);
    m_iTimeout = iMilliseconds;
    InstallActivityFilter();
}

void CKvTimeoutDialog5::StopTimeout()
{
    if (m_pTimeoutTimer)
        m_pTimeoutTimer->stop();
}

void CKvTimeoutDialog5::RestartTimeout()
{
    if (m_iTimeout != 0 && m_pTimeoutTimer)
        m_pTimeoutTimer->start(m_iTimeout);
}

int CKvTimeoutDialog5::GetTimeout() { return m_iTimeout; }

void CKvTimeoutDialog5::InstallActivityFilter()
{
    const QObjectList children = this->children();
    for (QObject* pChild : children)
        pChild->installEventFilter(this);
}

void CKvTimeoutDialog5::InstallActivityFilterRecursive(QObject* pFilter, QObject* pParent)
{
    if (!pFilter || !pParent)
        return;
    const QObjectList children = pParent->children();
    for (QObject* pChild : children) {
        if (pChild == pFilter)
            continue; // an object never filters its own events
        pChild->installEventFilter(pFilter);
        InstallActivityFilterRecursive(pFilter, pChild);
    }
}

void CKvTimeoutDialog5::ShowMaskDialog(const QString& strQssFile, double dOpacity)
{
    CloseMaskDialog();
    m_pMaskDlg = new QDialog(this, Qt::FramelessWindowHint);
    m_pMaskDlg->setObjectName(QStringLiteral("MaskDlg"));
    if (!strQssFile.isEmpty()) {
        QString strSheet;
        if (ReadSkinText(strQssFile, &strSheet))
            m_pMaskDlg->setStyleSheet(strSheet);
    }
    m_pMaskDlg->setWindowOpacity(dOpacity);
    m_pMaskDlg->setGeometry(geometry());
    m_pMaskDlg->show();
}

void CKvTimeoutDialog5::CloseMaskDialog()
{
    delete m_pMaskDlg;
    m_pMaskDlg = nullptr;
}

bool CKvTimeoutDialog5::event(QEvent* e)
{
    if (IsActivityEvent(e) && m_pTimeoutTimer && m_pTimeoutTimer->isActive())
        RestartTimeout();
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape)
        return true;
    return QDialog::event(e);
}

bool CKvTimeoutDialog5::eventFilter(QObject* watched, QEvent* e)
{
    if (IsActivityEvent(e) && m_pTimeoutTimer && m_pTimeoutTimer->isActive())
        RestartTimeout();
    return QDialog::eventFilter(watched, e);
}

void CKvTimeoutDialog5::OnTimeOut()
{
    if (m_pTimeoutTimer)
        m_pTimeoutTimer->stop();
    emit TimeOutSignal(this);
}
