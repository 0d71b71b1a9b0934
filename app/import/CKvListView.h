#ifndef CKV_LIST_VIEW_H
#define CKV_LIST_VIEW_H

// The thumbnail page of the station's file dialog: a list view in icon mode
// whose scrolling points the dialog's drawing thread at the first visible
// row, so that the pictures in view are drawn first.

#include <QListView>
#include <QMenu>
#include <QPoint>

class CKvFileDialog;

class CKvListView : public QListView
{
    Q_OBJECT

public:
    // The owner is the file dialog, which is also the parent.
    explicit CKvListView(QWidget* pOwner);
    ~CKvListView() override;

    // Does nothing; the dialog keeps the hidden-files choice itself.
    void SetShowHiddenFiles(bool bShow);

    CKvFileDialog* m_pOwner;
    QMenu m_Menu; // never opened

signals:
    void showHiddenFilesAction(bool bHide);

public slots:
    // A right click shows no menu.
    void onShowContextMenu(QPoint pt);

protected:
    void scrollContentsBy(int dx, int dy) override;
};

#endif
