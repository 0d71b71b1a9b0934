#ifndef CADD_SIZE_DLG_H
#define CADD_SIZE_DLG_H

// The work dialog's add-size dialog: the printers that can still take a size
// the work does not hold, each with a column of size options (the paper-size
// selector in its add-size mode). OK adds one printer choice per selected
// printer with a checked size and marks the size present; Cancel changes
// nothing.

#include "MinilabPrinter.h"

#include <QDialog>
#include <QHash>
#include <QString>

class CPaperSizeWidget;
class QListWidget;
struct MINILAB_WORK_INFO;

class CAddSizeDlg : public QDialog
{
    Q_OBJECT

public:
    CAddSizeDlg(MINILAB_WORK_INFO* pWorkInfo, QHash<QString, MINILAB_PRINTER_INFO>* pPrinterTable,
                const QString& strAppFolder, unsigned char bLanguage, QWidget* parent, Qt::WindowFlags f);
    ~CAddSizeDlg() override;

private slots:
    void OnOk();
    void OnCancel();

private:
    QListWidget* m_pPrinterList;
    MINILAB_WORK_INFO* m_pWorkInfo;
    QHash<QString, MINILAB_PRINTER_INFO>* m_pPrinterTable;
    QString m_strAppFolder;
    CPaperSizeWidget* m_pPaperSizeWidget;
};

#endif
