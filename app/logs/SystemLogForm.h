/*
 * Builds the widgets of a log viewer dialog in code and gives them their translated texts. setupUi
 * creates the widgets, stores them in the public fields and ends by calling retranslateUi, so the
 * fields are null until it has run. Texts are kept apart from construction, which lets
 * retranslateUi run again after a language change without creating anything twice. The class frees
 * nothing: Qt's parent-child tree owns the widgets, and the pointers must not be used once the
 * dialog is gone.
 */
#ifndef TESSEL_SYSTEM_LOG_FORM_H
#define TESSEL_SYSTEM_LOG_FORM_H

// The hand-written form of the system log viewer: eleven widgets at fixed
// places, "Arial" 12 on the viewer, the texts under the context
// "CSystemLogDlg".

#include "LogFormWidgets.h"

#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

class Ui_CSystemLogDlg
{
public:
    QLabel* SystemLogLabel = nullptr;
    QPushButton* SavePushButton = nullptr;
    QPushButton* ClearPushButton = nullptr;
    QTreeWidget* SystemTreeWidget = nullptr;
    // A group box despite its name: it holds the radio buttons and the date range fields.
    QGroupBox* SystemLabel = nullptr;
    QRadioButton* AllRadioButton = nullptr;
    QRadioButton* DateRadioButton = nullptr;
    QDateTimeEdit* StartDateTimeEdit = nullptr;
    QDateTimeEdit* EndDateTimeEdit = nullptr;
    QLabel* DateLabel = nullptr;
    QPushButton* QueryPushButton = nullptr;

    void setupUi(QDialog* pDlg)
    {
        if (pDlg->objectName().isEmpty())
            pDlg->setObjectName(QStringLiteral("CSystemLogDlg"));
        pDlg->resize(651, 569);
        QFont font(QStringLiteral("Arial"));
        font.setPointSize(12);
        pDlg->setFont(font);
        SystemLogLabel = tessel::logs::MakeFormWidget<QLabel>(pDlg, "SystemLogLabel", 10, 20, 91, 21);
        SavePushButton = tessel::logs::MakeFormWidget<QPushButton>(pDlg, "SavePushButton", 120, 520, 81, 31);
        ClearPushButton = tessel::logs::MakeFormWidget<QPushButton>(pDlg, "ClearPushButton", 20, 520, 81, 31);
        SystemTreeWidget = tessel::logs::MakeFormWidget<QTreeWidget>(pDlg, "SystemTreeWidget", 10, 140, 611, 361);
        // The tree takes ownership of this item and its column count from it, here one column.
        // retranslateUi does not touch the "1".
        auto* pHeader = new QTreeWidgetItem();
        pHeader->setText(0, QStringLiteral("1"));
        SystemTreeWidget->setHeaderItem(pHeader);
        SystemLabel = tessel::logs::MakeFormWidget<QGroupBox>(pDlg, "SystemLabel", 10, 50, 611, 41);
        // Both radio buttons share this parent, which is what makes Qt treat them as exclusive;
        // neither is checked here.
        AllRadioButton = tessel::logs::MakeFormWidget<QRadioButton>(SystemLabel, "AllRadioButton", 20, 10, 81, 18);
        DateRadioButton = tessel::logs::MakeFormWidget<QRadioButton>(SystemLabel, "DateRadioButton", 160, 10, 83, 18);
        StartDateTimeEdit = tessel::logs::MakeFormWidget<QDateTimeEdit>(SystemLabel, "StartDateTimeEdit", 270, 10, 111, 22);
        StartDateTimeEdit->setMinimumTime(QTime(0, 0));
        StartDateTimeEdit->setCalendarPopup(true);
        EndDateTimeEdit = tessel::logs::MakeFormWidget<QDateTimeEdit>(SystemLabel, "EndDateTimeEdit", 470, 10, 121, 22);
        EndDateTimeEdit->setCalendarPopup(true);
        DateLabel = tessel::logs::MakeFormWidget<QLabel>(SystemLabel, "DateLabel", 410, 10, 21, 16);
        QueryPushButton = tessel::logs::MakeFormWidget<QPushButton>(pDlg, "QueryPushButton", 540, 100, 81, 31);
        retranslateUi(pDlg);
        // Connects slots of the dialog by the object names of its children, so it has to come
        // after the last widget is created.
        QMetaObject::connectSlotsByName(pDlg);
    }

    void retranslateUi(QDialog* pDlg)
    {
        auto tr = [](const char* s) { return QCoreApplication::translate("CSystemLogDlg", s); };
        pDlg->setWindowTitle(tr("Dialog"));
        SystemLogLabel->setText(tr("System log :"));
        SavePushButton->setText(tr("Save"));
        ClearPushButton->setText(tr("Clear log"));
        SystemLabel->setTitle(QString());
        AllRadioButton->setText(tr("All"));
        DateRadioButton->setText(tr("From"));
        // The format goes through translation too, so a language can reorder it. It shows no time
        // section, so the user can edit the date only.
        StartDateTimeEdit->setDisplayFormat(tr("yyyy/MM/dd"));
        EndDateTimeEdit->setDisplayFormat(tr("yyyy/MM/dd"));
        DateLabel->setText(tr("To"));
        QueryPushButton->setText(tr("Query"));
    }

};

#endif
