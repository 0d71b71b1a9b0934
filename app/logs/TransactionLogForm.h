/*
 * Builds a log viewer dialog with two independent choices, a date range and an interval, above a
 * result tree. setupUi creates the widgets parent first, stores them in the public fields, lets
 * retranslateUi set the texts and connects the dialog's named slots last. retranslateUi
 * dereferences those fields without checks, so it may only run after setupUi; after that it can be
 * repeated for each language change. The form holds no log data and makes no query itself.
 */
#ifndef TESSEL_TRANSACTION_LOG_FORM_H
#define TESSEL_TRANSACTION_LOG_FORM_H

// The hand-written form of the transaction log viewer: sixteen widgets at
// fixed places, "Arial" 12 on the viewer, the texts under the context
// "CTransactionLogDlg".

#include <QComboBox>
#include "LogFormWidgets.h"

#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

class Ui_CTransactionLogDlg
{
public:
    QLabel* TransactionLabel = nullptr;
    // Gets no entries from this form; neither setupUi nor retranslateUi adds one.
    QComboBox* FunctionComboBox = nullptr;
    QPushButton* ClearPushButton = nullptr;
    QPushButton* SavePushButton = nullptr;
    QGroupBox* DateGroupBox = nullptr;
    QRadioButton* AllRadioButton = nullptr;
    QRadioButton* DateRadioButton = nullptr;
    QDateTimeEdit* StartDateTimeEdit = nullptr;
    QDateTimeEdit* EndDateTimeEdit = nullptr;
    QLabel* DateLabel = nullptr;
    QGroupBox* IntervalGroupBox = nullptr;
    QRadioButton* DetailRadioButton = nullptr;
    QRadioButton* MonthlyRadioButton = nullptr;
    QRadioButton* YearlyRadioButton = nullptr;
    QTreeWidget* DBTreeWidget = nullptr;
    QPushButton* QueryPushButton = nullptr;

    void setupUi(QDialog* pDlg)
    {
        // A name that the caller set beforehand is kept. The translation context is a separate
        // literal in retranslateUi and does not follow it.
        if (pDlg->objectName().isEmpty())
            pDlg->setObjectName(QStringLiteral("CTransactionLogDlg"));
        pDlg->resize(630, 583);
        QFont font(QStringLiteral("Arial"));
        font.setPointSize(12);
        // Child widgets inherit this font unless they are given one of their own.
        pDlg->setFont(font);
        TransactionLabel = tessel::logs::MakeFormWidget<QLabel>(pDlg, "TransactionLabel", 10, 20, 131, 21);
        FunctionComboBox = tessel::logs::MakeFormWidget<QComboBox>(pDlg, "FunctionComboBox", 150, 20, 181, 22);
        ClearPushButton = tessel::logs::MakeFormWidget<QPushButton>(pDlg, "ClearPushButton", 20, 520, 81, 31);
        SavePushButton = tessel::logs::MakeFormWidget<QPushButton>(pDlg, "SavePushButton", 120, 520, 81, 31);
        DateGroupBox = tessel::logs::MakeFormWidget<QGroupBox>(pDlg, "DateGroupBox", 10, 50, 611, 41);
        // The parent decides which radio buttons exclude each other: All and From form one set in
        // DateGroupBox, the three interval buttons another in IntervalGroupBox. Moving a button to
        // another parent changes its set.
        AllRadioButton = tessel::logs::MakeFormWidget<QRadioButton>(DateGroupBox, "AllRadioButton", 20, 10, 81, 18);
        DateRadioButton = tessel::logs::MakeFormWidget<QRadioButton>(DateGroupBox, "DateRadioButton", 160, 10, 83, 18);
        StartDateTimeEdit = tessel::logs::MakeFormWidget<QDateTimeEdit>(DateGroupBox, "StartDateTimeEdit", 270, 10, 111, 22);
        StartDateTimeEdit->setMinimumTime(QTime(0, 0));
        StartDateTimeEdit->setCalendarPopup(true);
        EndDateTimeEdit = tessel::logs::MakeFormWidget<QDateTimeEdit>(DateGroupBox, "EndDateTimeEdit", 470, 10, 121, 22);
        EndDateTimeEdit->setCalendarPopup(true);
        DateLabel = tessel::logs::MakeFormWidget<QLabel>(DateGroupBox, "DateLabel", 410, 10, 21, 16);
        IntervalGroupBox = tessel::logs::MakeFormWidget<QGroupBox>(pDlg, "IntervalGroupBox", 10, 100, 611, 41);
        DetailRadioButton = tessel::logs::MakeFormWidget<QRadioButton>(IntervalGroupBox, "DetailRadioButton", 20, 10, 83, 18);
        MonthlyRadioButton = tessel::logs::MakeFormWidget<QRadioButton>(IntervalGroupBox, "MonthlyRadioButton", 230, 10, 83, 18);
        YearlyRadioButton = tessel::logs::MakeFormWidget<QRadioButton>(IntervalGroupBox, "YearlyRadioButton", 450, 10, 83, 18);
        DBTreeWidget = tessel::logs::MakeFormWidget<QTreeWidget>(pDlg, "DBTreeWidget", 10, 140, 611, 361);
        // Ownership of the item passes to the tree in setHeaderItem; its single text gives the
        // tree one column.
        auto* pHeader = new QTreeWidgetItem();
        pHeader->setText(0, QStringLiteral("1"));
        DBTreeWidget->setHeaderItem(pHeader);
        // Must be created after IntervalGroupBox. The box spans x 10 to 621 from y 100, so the
        // button at x 540 lies on top of it, and Qt stacks later siblings higher; created earlier,
        // it would be covered by the box.
        QueryPushButton = tessel::logs::MakeFormWidget<QPushButton>(pDlg, "QueryPushButton", 540, 100, 81, 31);
        retranslateUi(pDlg);
        QMetaObject::connectSlotsByName(pDlg);
    }

    void retranslateUi(QDialog* pDlg)
    {
        // translate returns the source text when no translation is found, so the English texts
        // below double as the fallback.
        auto tr = [](const char* s) { return QCoreApplication::translate("CTransactionLogDlg", s); };
        pDlg->setWindowTitle(tr("Dialog"));
        TransactionLabel->setText(tr("Transaction log :"));
        ClearPushButton->setText(tr("Clear log"));
        SavePushButton->setText(tr("Save"));
        DateGroupBox->setTitle(QString());
        AllRadioButton->setText(tr("All"));
        DateRadioButton->setText(tr("From"));
        StartDateTimeEdit->setDisplayFormat(tr("yyyy/MM/dd"));
        EndDateTimeEdit->setDisplayFormat(tr("yyyy/MM/dd"));
        DateLabel->setText(tr("To"));
        IntervalGroupBox->setTitle(QString());
        DetailRadioButton->setText(tr("Detail"));
        MonthlyRadioButton->setText(tr("Monthly"));
        YearlyRadioButton->setText(tr("Yearly"));
        QueryPushButton->setText(tr("Query"));
    }

};

#endif
