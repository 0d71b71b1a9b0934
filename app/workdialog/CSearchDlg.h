#ifndef CSEARCH_DLG_H
#define CSEARCH_DLG_H

// The work dialog's search: the operator types the number of a picture (1
// the first) to go to it. The field takes digits only and keeps its number
// within the caller's range; OK hands the number back in m_iItemNumber.

#include <QDialog>
#include <QString>

class QLineEdit;

class CSearchDlg : public QDialog
{
    Q_OBJECT

public:
    CSearchDlg(int iMinNumber, int iMaxNumber, int iItemNumber, const QString& strAppFolder, unsigned char bLanguage,
               QWidget* parent, Qt::WindowFlags f);
    ~CSearchDlg() override;

    int m_iItemNumber;

private slots:
    void OnOk();
    void OnCancel();
    void OpSearchLineEditTextChanged(QString strChangeText);

private:
    int m_iMinNumber;
    int m_iMaxNumber;
    QLineEdit* m_pSearchItemEdit;
    QString m_strAppFolder;
    bool m_boSettingText = false; // the rule's own change of the text
};

#endif
