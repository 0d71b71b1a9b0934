#ifndef CJOB_STATUS_H
#define CJOB_STATUS_H

// The first cell of a row of the "Load Kiosk" order table: the row's tick
// box and its delete button "X", and what the dialog's slots need to know
// of the row's order.

#include <QCheckBox>
#include <QPushButton>
#include <QString>
#include <QWidget>

class CJobStatus : public QWidget
{
    Q_OBJECT

public:
    explicit CJobStatus(QWidget* parent = nullptr);

    unsigned int m_uMissingGroups = 0;     // sizes without a printer, as the check sees them now
    unsigned int m_uMissingGroupsRead = 0; // the same, as the order was read
    bool m_boSingleSize = true;            // exactly one of 4x6, 5x7, 6x8, 6x9 ordered
    QString m_strXmlFile;
    int m_iJobIndex = 0;
    QString m_strBarcode;
    QCheckBox m_chkSelect;
    QPushButton m_btnDelete;

signals:
    void checkItem(int iJobIndex);
    void delItem(int iJobIndex, QString strXmlFile);

private slots:
    void checkboxItem();
    void delBtnItem();
};

#endif
