#include "CSettingDialog.h"

#include "CMainCtrlDialog.h"
#include "PromptLayer.h"
#include "TranslateLookups.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTextDocument>
#include <QTextEdit>

// The dialog's widgets, built on it in their fixed order.
struct CSettingDialogForm
{
    QDialogButtonBox* buttonBox = nullptr;
    QTextEdit* SharetextEdit = nullptr;
    QPushButton* BrowseButton = nullptr;
    QLabel* Sharelabel = nullptr;
    QLabel* label = nullptr;

    void setupUi(QDialog* pDialog)
    {
        if (pDialog->objectName().isEmpty())
            pDialog->setObjectName(QStringLiteral("CSettingDialog"));
        pDialog->resize(800, 600);
        // The widgets are placed for this one size: the window is not
        // resizable, so a window manager draws no resize handle along its
        // bottom edge and no stretched form shows empty ground.
        pDialog->setFixedSize(800, 600);
        buttonBox = new QDialogButtonBox(pDialog);
        buttonBox->setObjectName(QStringLiteral("buttonBox"));
        buttonBox->setGeometry(590, 540, 181, 41);
        buttonBox->setOrientation(Qt::Horizontal);
        buttonBox->setStandardButtons(QDialogButtonBox::Cancel | QDialogButtonBox::Ok);
        SharetextEdit = new QTextEdit(pDialog);
        SharetextEdit->setObjectName(QStringLiteral("SharetextEdit"));
        SharetextEdit->setGeometry(260, 360, 411, 41);
        QFont bold(QStringLiteral("Arial"), 12);
        bold.setWeight(QFont::Bold);
        SharetextEdit->setFont(bold);
        SharetextEdit->setReadOnly(true);
        // Two lines of a long folder path fit the box.
        SharetextEdit->document()->setDocumentMargin(1);
        BrowseButton = new QPushButton(pDialog);
        BrowseButton->setObjectName(QStringLiteral("BrowseButton"));
        BrowseButton->setGeometry(670, 360, 91, 41);
        Sharelabel = new QLabel(pDialog);
        Sharelabel->setObjectName(QStringLiteral("Sharelabel"));
        Sharelabel->setGeometry(10, 360, 241, 31);
        QFont normal(QStringLiteral("Arial"), 16);
        normal.setWeight(QFont::Normal);
        Sharelabel->setFont(normal);
        label = new QLabel(pDialog);
        label->setObjectName(QStringLiteral("label"));
        label->setGeometry(190, 210, 421, 71);
        label->setAlignment(Qt::AlignCenter);
        pDialog->setWindowTitle(QStringLiteral("Setting"));
        BrowseButton->setText(QStringLiteral("Browse"));
        Sharelabel->setText(QStringLiteral("Please select print job folder"));
        label->setText(QStringLiteral("Please select print job folder"));
        QObject::connect(buttonBox, &QDialogButtonBox::accepted, pDialog, &QDialog::accept);
        QObject::connect(buttonBox, &QDialogButtonBox::rejected, pDialog, &QDialog::reject);
        QMetaObject::connectSlotsByName(pDialog);
    }
};

CSettingDialog::CSettingDialog(MINILAB_DIALOG_INFO* pInfo, QWidget* parent, Qt::WindowFlags f)
    : QDialog(parent, f)
{
    // 2 to 5
    m_strFolder.clear();
    m_pForm = new CSettingDialogForm;
    m_pForm->setupUi(this);
    m_pInfo = pInfo;
    m_strFolder = m_pInfo->strData;
    // 6
    TranslateDialog(this, m_pInfo->bLanguage, m_pInfo->strAppFolder, QStringLiteral("CSettingDlg"));
    // 7
    m_pForm->SharetextEdit->setPlainText(m_strFolder);
}

CSettingDialog::~CSettingDialog() { delete m_pForm; }

void CSettingDialog::on_BrowseButton_clicked()
{
    QFileDialog chooser(this, QString(), QString(), QString());
    chooser.setFileMode(QFileDialog::Directory);
    chooser.setOption(QFileDialog::ShowDirsOnly);
    chooser.setDirectory(m_strFolder);
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    chooser.setObjectName(QStringLiteral("FolderChooser"));
    if (tessel::RunModalDialog(&chooser) != QDialog::Accepted)
        return;
    // The folder the operator selected; the shown folder when none is.
    QString strChosen = chooser.selectedFiles().value(0);
    if (strChosen.isEmpty())
        strChosen = chooser.directory().absolutePath();
    const QString strFolder = QDir::cleanPath(QDir::fromNativeSeparators(QFileInfo(strChosen).absoluteFilePath()));
    m_strFolder = strFolder;
    m_pForm->SharetextEdit->setPlainText(m_strFolder);
    m_pInfo->strData = m_strFolder;
}
