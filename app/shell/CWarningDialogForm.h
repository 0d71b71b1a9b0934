#ifndef CWARNING_DIALOG_FORM_H
#define CWARNING_DIALOG_FORM_H

// The form of the warning dialog about photos that cannot be imported: a
// heading, an explanation above a read-only box of file names, a closing
// explanation and the buttons Ok and Cancel.

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QTextEdit>

class Ui_CWarningDialog
{
public:
    QDialogButtonBox* buttonBox = nullptr;
    QLabel* label = nullptr;
    QLabel* label_2 = nullptr;
    QLabel* label_3 = nullptr;
    QTextEdit* FileNametextEdit = nullptr;

    void setupUi(QDialog* dialog)
    {
        if (dialog->objectName().isEmpty())
            dialog->setObjectName(QStringLiteral("CWarningDialog"));
        dialog->resize(575, 370);
        // The widgets are placed for this one size: the window is not
        // resizable, so a window manager draws no resize handle along its
        // bottom edge and no stretched form shows empty ground.
        dialog->setFixedSize(575, 370);
        buttonBox = new QDialogButtonBox(dialog);
        buttonBox->setObjectName(QStringLiteral("buttonBox"));
        buttonBox->setGeometry(QRect(120, 330, 241, 41));
        buttonBox->setAutoFillBackground(false);
        buttonBox->setOrientation(Qt::Horizontal);
        buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        label = new QLabel(dialog);
        label->setObjectName(QStringLiteral("label"));
        label->setGeometry(QRect(40, 10, 91, 31));
        label_2 = new QLabel(dialog);
        label_2->setObjectName(QStringLiteral("label_2"));
        label_2->setGeometry(QRect(40, 50, 471, 51));
        label_2->setWordWrap(true);
        label_3 = new QLabel(dialog);
        label_3->setObjectName(QStringLiteral("label_3"));
        label_3->setGeometry(QRect(40, 260, 471, 71));
        label_3->setWordWrap(true);
        FileNametextEdit = new QTextEdit(dialog);
        FileNametextEdit->setObjectName(QStringLiteral("FileNametextEdit"));
        FileNametextEdit->setGeometry(QRect(40, 110, 471, 141));
        FileNametextEdit->setReadOnly(true);

        retranslateUi(dialog);
        QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
        QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
        QMetaObject::connectSlotsByName(dialog);
    }

    void retranslateUi(QDialog* dialog)
    {
        // The station's title for its warnings, as its message boxes carry it.
        dialog->setWindowTitle(QCoreApplication::translate("CWarningDialog", "Warning"));
        label->setText(QCoreApplication::translate("CWarningDialog", "Warning:"));
        label_2->setText(QCoreApplication::translate(
            "CWarningDialog", "The photo images you have chosen below may be damanged, unsupported file format, or "
                              "unsupported file compression:"));
        label_3->setText(QCoreApplication::translate(
            "CWarningDialog", "Kelv Tessel cannot import these photo images, please click 'OK' to continue using "
                              "Kelv Tessel without importing unsupported photo images, or click on 'Cancel' to "
                              "re-select your photo images."));
    }
};

#endif
