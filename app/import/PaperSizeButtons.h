#ifndef PAPER_SIZE_BUTTONS_H
#define PAPER_SIZE_BUTTONS_H

// The size buttons of the paper-size selector: a radio button per offered
// size in a printer's column, or a check box per printer in a size's row.
// Each knows the row of its printer's entry in the printer list (-1 for the
// hidden box that closes a size row); a check box also whether the selector
// counts it as the chosen printer of its size.

#include <QCheckBox>
#include <QRadioButton>

class CPaperSizeRadioButton : public QRadioButton
{
    Q_OBJECT

public:
    CPaperSizeRadioButton(const QString& strText, QWidget* pParent, int iPrinterRow)
        : QRadioButton(strText, pParent), m_iPrinterRow(iPrinterRow)
    {
    }

    int m_iPrinterRow;
};

class CPaperSizeCheckBox : public QCheckBox
{
    Q_OBJECT

public:
    CPaperSizeCheckBox(const QString& strText, QWidget* pParent, int iPrinterRow)
        : QCheckBox(strText, pParent), m_iPrinterRow(iPrinterRow), m_boChosen(false)
    {
    }

    int m_iPrinterRow;
    bool m_boChosen;
};

#endif
