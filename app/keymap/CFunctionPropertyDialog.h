#ifndef CFUNCTION_PROPERTY_DIALOG_H
#define CFUNCTION_PROPERTY_DIALOG_H

// The small dialog in which the operator names one function button and sets
// its quick key (a group-1 key field) and whether the quick key is on. Ok
// writes the three into the button's record and files the key in the
// group-1 table as {1, name}; any other end leaves the record, and puts the
// group-1 table back as it was when the dialog opened.

#include "KeyMapShared.h"

#include <QDialog>

class CKeyEdit;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

struct FunctionPropertyContext
{
    unsigned char bLanguage = 1;
    QString strAppFolder;
    MINILAB_FUNCTION_BUTTON_INFO* pFunctionButton = nullptr;
};

class CFunctionPropertyDialog : public QDialog
{
    Q_OBJECT

public:
    CFunctionPropertyDialog(FunctionPropertyContext* context, QWidget* parent, Qt::WindowFlags flags);
    ~CFunctionPropertyDialog() override;

    void done(int r) override;

public slots:
    void ok();
    void checkBoxClick();

private:
    FunctionPropertyContext* m_pContext = nullptr;
    QPushButton* m_pOkButton = nullptr;
    QLabel* m_pButtonNameLabel = nullptr;
    QLineEdit* m_pButtonTextLineEdit = nullptr;
    QCheckBox* m_pQuickKeyCheckbox = nullptr;
    CKeyEdit* m_pSecondKeyLineEdit = nullptr;
    // The group-1 table as it stood at construction, put back unless Ok
    // ends the dialog.
    GroupShortcutTable m_groupOneAtStart;
    bool m_bSettled = false; // the table is final: stored by Ok, or put back
};

#endif
