/*
 * A scroll is carried out by QListView first; then the row near the top left corner of the view
 * goes to the drawing thread of the owning dialog. If the owner is no CKvFileDialog, or has no
 * thread, the list just scrolls.
 */
#include "CKvListView.h"

#include "CDrawThumbThread.h"
#include "CKvFileDialog.h"

#include <QAction>

CKvListView::CKvListView(QWidget* pOwner) : QListView(pOwner), m_pOwner(qobject_cast<CKvFileDialog*>(pOwner))
{
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &CKvListView::onShowContextMenu);
    QAction* pAction = m_Menu.addAction(QStringLiteral("Hide Files"));
    pAction->setCheckable(true);
    connect(pAction, &QAction::triggered, this, &CKvListView::showHiddenFilesAction);
}

CKvListView::~CKvListView() = default;

void CKvListView::SetShowHiddenFiles(bool) {}

void CKvListView::onShowContextMenu(QPoint) {}

void CKvListView::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    CDrawThumbThread* pThread = m_pOwner ? m_pOwner->DrawThumbThread() : nullptr;
    if (!pThread)
        return;
    const QSize icon = iconSize();
    // With 120 x 120 icons the first probe is (60, 60); if it hits no cell, (120, 120) is tried.
    // Missing both gives row 0.
    QModelIndex index = indexAt(QPoint(icon.width() / 2, icon.height() / 2));
    if (!index.isValid())
        index = indexAt(QPoint(icon.width(), icon.height()));
    pThread->SetStartIndex(index.isValid() ? index.row() : 0);
}
