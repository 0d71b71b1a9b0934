#include "CRestoreJobDialog.h"

#include "SkinFiles.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>

CRestoreJobDialog::CRestoreJobDialog(const unsigned char* pSetting, QWidget* parent, Qt::WindowFlags f)
    : QDialog(parent, f), m_pSetting(pSetting)
{
    setFixedSize(500, 400);
    // A title bar without system menu or buttons. The flags keep the dialog's
    // own window type: without it a dialog with a parent would become a
    // plain child widget drawn inside the main window, which holds no input
    // while it runs and is no window for the operator to answer.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    m_pOkButton = new QPushButton(QStringLiteral("Ok"), this);
    m_pOkButton->setObjectName(QStringLiteral("OkButton"));
    m_pCancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    m_pCancelButton->setObjectName(QStringLiteral("CancelButton"));
    m_pProgressBar = new QProgressBar(this);
    m_pProgressBar->setObjectName(QStringLiteral("RestoreJobProgessBar"));
    m_pProgressBar->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    m_pJobTable = new QTableWidget(this);
    m_pJobTable->setObjectName(QStringLiteral("JobTableWidget"));
    m_pJobTable->setColumnCount(1);
    m_pJobTable->setSelectionMode(QAbstractItemView::NoSelection);
    m_pJobTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pJobTable->verticalHeader()->hide();
    m_pJobTable->verticalHeader()->setDefaultSectionSize(20);
    m_pJobTable->horizontalHeader()->hide();
    m_pJobTable->horizontalHeader()->setStretchLastSection(true);
    // Places inside the fixed 500 x 400 dialog: the table above the progress
    // bar, the two buttons at the lower right.
    m_pJobTable->setGeometry(20, 20, 460, 290);
    m_pProgressBar->setGeometry(20, 320, 460, 24);
    m_pOkButton->setGeometry(280, 356, 95, 30);
    m_pCancelButton->setGeometry(385, 356, 95, 30);

    connect(m_pOkButton, &QPushButton::clicked, this, &CRestoreJobDialog::ok);
    connect(m_pCancelButton, &QPushButton::clicked, this, &CRestoreJobDialog::cancel);
    LoadSkin();

    QRect desktop;
    if (const QScreen* pScreen = QGuiApplication::primaryScreen())
        desktop = pScreen->virtualGeometry();
    const int x = (desktop.width() - width()) / 2;
    const int y = (desktop.height() - height()) / 2;
    setGeometry(x, y, width(), height());

    connect(&m_CheckTimer, &QTimer::timeout, this, &CRestoreJobDialog::timeout);
    m_CheckTimer.start(10);
}

CRestoreJobDialog::~CRestoreJobDialog()
{
    m_CheckTimer.stop();
    delete m_pOkButton;
    delete m_pCancelButton;
    delete m_pProgressBar;
    m_pJobTable->clear();
    delete m_pJobTable;
}

void CRestoreJobDialog::SetJobCount(int iCount)
{
    m_pProgressBar->setRange(0, iCount);
    m_pJobTable->setRowCount(iCount);
}

void CRestoreJobDialog::SetJobRow(int iIndex)
{
    // Rows outside the count would be dropped by the table; keep to it.
    if (iIndex < 0 || iIndex >= m_pJobTable->rowCount())
        return;
    QTableWidgetItem* pItem = new QTableWidgetItem(QStringLiteral("\tOXM Job%1    ").arg(iIndex + 1));
    m_pJobTable->setItem(iIndex, 0, pItem);
    pItem->setFlags(Qt::ItemIsEnabled);
    m_pProgressBar->setValue(iIndex + 1);
}

void CRestoreJobDialog::LoadSkin()
{
    setStyleSheet(LoadDialogSkin(QStringLiteral("CRestoreJobDialog"), m_pSetting ? *m_pSetting : 1));
}

void CRestoreJobDialog::ok() { done(1); }

void CRestoreJobDialog::cancel() { done(0); }

void CRestoreJobDialog::timeout()
{
    if (m_pJobTable->rowCount() > 0)
        m_CheckTimer.stop();
    else
        done(0);
}
