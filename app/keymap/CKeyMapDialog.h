#ifndef CKEY_MAP_DIALOG_H
#define CKEY_MAP_DIALOG_H

// The key-map dialog: the 51 shortcuts of the console, the work dialog and
// the single-image edit dialog in a two-column tree ("Action", "ShortCut")
// under their three groups, edited in place; "Default" restores the default
// keys; below the tree the nine function buttons, each bound to one of the
// quick adjustments, with a name and a quick key set in the function
// property dialog. The dialog works on its own copy: Ok writes the keys
// (entries 0 to 50) and the nine buttons into the caller's record and ends
// with 1; Cancel or closing ends with 0 and writes nothing. Building the
// dialog refills the four shortcut tables.

#include "KeyMapShared.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QStringList>

class CKeyDelegate;
class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;

struct FUNCTION_BUTTON_ROW
{
    QLabel* pLabel = nullptr;       // "Function%1Label"
    QComboBox* pComboBox = nullptr; // "Function%1ComboBox"
    QPushButton* pSetButton = nullptr; // "Set%1Button"
    bool bReady = true;             // the row takes its combo box's changes
};

class CKeyMapDialog : public QDialog
{
    Q_OBJECT

public:
    CKeyMapDialog(KEYMAP_SETTING_INFO* pKeyMapInfo, QWidget* parent, Qt::WindowFlags flags);
    ~CKeyMapDialog() override;

    // The working copy of a function button (0 to 8).
    const MINILAB_FUNCTION_BUTTON_INFO& functionButton(int iRow) const { return m_FunctionButton[iRow]; }

public slots:
    void ok();
    void cancel();
    void reset();
    void selectFunctionText1(int iItem);
    void setFunctionProperty1();
    void selectFunctionText2(int iItem);
    void setFunctionProperty2();
    void selectFunctionText3(int iItem);
    void setFunctionProperty3();
    void selectFunctionText4(int iItem);
    void setFunctionProperty4();
    void selectFunctionText5(int iItem);
    void setFunctionProperty5();
    void selectFunctionText6(int iItem);
    void setFunctionProperty6();
    void selectFunctionText7(int iItem);
    void setFunctionProperty7();
    void selectFunctionText8(int iItem);
    void setFunctionProperty8();
    void selectFunctionText9(int iItem);
    void setFunctionProperty9();

private:
    void buildFunctionButtons();
    QString functionCaption(int iRow) const;
    void createFunctionRow(int iRow);
    void updateFunctionRow(int iRow);
    void fillFunctionComboBox(QComboBox* pComboBox, int iRow);
    void refreshFunctionComboBox(QComboBox* pComboBox, int iRow);
    int functionIndexOfItem(QComboBox* pComboBox, int iItem);
    void selectFunctionText(int iRow, int iItem, bool bByUser);
    void setFunctionProperty(int iRow);
    void placeWidgets();

    KEYMAP_SETTING_INFO* m_pKeyMapInfo = nullptr;
    QList<KEYMAP_ACTION_INFO> m_lstKeyAction;
    QTreeWidget* m_pKeyTreeWidget = nullptr;
    QPushButton* m_pOkButton = nullptr;
    QPushButton* m_pCancelButton = nullptr;
    QPushButton* m_pDefaultButton = nullptr;
    QStringList m_lstFunctionText;
    QStringList m_lstFunctionPrefix;
    QHash<QString, int> m_hashFunctionIndex;
    MINILAB_FUNCTION_BUTTON_INFO m_FunctionButton[MINILAB_FUNCTION_BUTTONS];
    FUNCTION_BUTTON_ROW m_FunctionRow[MINILAB_FUNCTION_BUTTONS];
    CKeyDelegate* m_pKeyDelegate = nullptr;
};

#endif
