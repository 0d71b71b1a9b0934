#include "CSettingDialog.h"

#include "CMainCtrlDialog.h"
#include "PromptLayer.h"
#include "TranslateLookups.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSplitter>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeView>
#include <QtMath>

#include <algorithm>

namespace {

// The folder chooser's one size: on the smallest station screen (1024 x
// 768) it lies on the screen with its frame, and its detail view shows the
// name, type and date of a folder whole.
const QSize kFolderChooserSize(760, 480);
// The width of the places beside the view: their widest name, within these.
const int kPlacesMinWidth = 100;
const int kPlacesMaxWidth = 220;
const int kPlacesMargin = 8;

// The folder box shows two lines at least and grows to four for a long
// path (past that it scrolls), its Browse button beside it as tall.
constexpr int kFolderBoxTop = 360;
constexpr int kFolderBoxMinLines = 2;
constexpr int kFolderBoxMaxLines = 4;

// Sizes the folder box to its text in the box's own font: however that font
// resolves on the machine, no line is cut.
void FitFolderBox(QTextEdit* pEdit, QPushButton* pBrowse)
{
    const int iFrame = 2 * pEdit->frameWidth();
    QTextDocument* pDocument = pEdit->document();
    const int iMargin = qCeil(2 * pDocument->documentMargin());
    const qreal dLine = QFontMetricsF(pEdit->font()).lineSpacing();
    // The width the text wraps in with the scroll bar hidden.
    pDocument->setTextWidth(pEdit->width() - iFrame);
    const int iText = qCeil(pDocument->size().height());
    const int iMost = qCeil(kFolderBoxMaxLines * dLine) + iMargin + 1;
    const int iHeight = qBound(qCeil(kFolderBoxMinLines * dLine) + iMargin + 1, iText, iMost) + iFrame;
    pEdit->setVerticalScrollBarPolicy(iText > iMost ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    pEdit->setGeometry(pEdit->x(), kFolderBoxTop, pEdit->width(), iHeight);
    pBrowse->setGeometry(pBrowse->x(), kFolderBoxTop, pBrowse->width(), iHeight);
}

} // namespace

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
        SharetextEdit->setGeometry(260, kFolderBoxTop, 411, 41);
        SharetextEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        SharetextEdit->setLineWrapMode(QTextEdit::WidgetWidth);
        SharetextEdit->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        QFont bold(QStringLiteral("Arial"), 12);
        bold.setWeight(QFont::Bold);
        SharetextEdit->setFont(bold);
        SharetextEdit->setReadOnly(true);
        SharetextEdit->document()->setDocumentMargin(1);
        BrowseButton = new QPushButton(pDialog);
        BrowseButton->setObjectName(QStringLiteral("BrowseButton"));
        BrowseButton->setGeometry(670, kFolderBoxTop, 91, 41);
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
    FitFolderBox(m_pForm->SharetextEdit, m_pForm->BrowseButton);
}

CSettingDialog::~CSettingDialog() { delete m_pForm; }

void CSettingDialog::on_BrowseButton_clicked()
{
    const std::unique_ptr<QFileDialog> pChooser = MakeFolderChooser(this, m_strFolder);
    if (tessel::RunModalDialog(pChooser.get()) != QDialog::Accepted)
        return;
    // The folder the operator selected; the shown folder when none is.
    QString strChosen = pChooser->selectedFiles().value(0);
    if (strChosen.isEmpty())
        strChosen = pChooser->directory().absolutePath();
    const QString strFolder = QDir::cleanPath(QDir::fromNativeSeparators(QFileInfo(strChosen).absoluteFilePath()));
    m_strFolder = strFolder;
    m_pForm->SharetextEdit->setPlainText(m_strFolder);
    FitFolderBox(m_pForm->SharetextEdit, m_pForm->BrowseButton);
    m_pInfo->strData = m_strFolder;
}

std::unique_ptr<QFileDialog> CSettingDialog::MakeFolderChooser(QWidget* pParent, const QString& strFolder)
{
    auto pChooser = std::make_unique<QFileDialog>(pParent, QString(), QString(), QString());
    pChooser->setFileMode(QFileDialog::Directory);
    pChooser->setOption(QFileDialog::ShowDirsOnly);
    pChooser->setDirectory(strFolder);
    pChooser->setOption(QFileDialog::DontUseNativeDialog);
    pChooser->setObjectName(QStringLiteral("FolderChooser"));
    // The chooser keeps one size, as the station's other dialogs do: the
    // window manager draws no resize handle and the dialog no size grip.
    pChooser->setSizeGripEnabled(false);
    pChooser->setFixedSize(kFolderChooserSize);
    // The detail view's size, type and date columns fit their texts,
    // headers included, whatever widths an earlier file dialog left in the
    // user's file-dialog state (every file dialog restores them); the name
    // column takes the rest.
    if (auto* pTree = pChooser->findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* pHeader = pTree->header();
        pHeader->setStretchLastSection(false);
        pHeader->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int iColumn = 1; iColumn < pHeader->count(); ++iColumn)
            pHeader->setSectionResizeMode(iColumn, QHeaderView::ResizeToContents);
        pTree->setTextElideMode(Qt::ElideRight);
    }
    // The places beside the view show their names whole (a file dialog
    // whose places are hidden, as the station's file view's are, leaves
    // them no width at all in that state).
    auto* pSplitter = pChooser->findChild<QSplitter*>(QStringLiteral("splitter"));
    auto* pSidebar = pChooser->findChild<QListView*>(QStringLiteral("sidebar"));
    if (pSplitter && pSidebar && pSplitter->count() == 2) {
        const int iPlaces = std::clamp(pSidebar->sizeHintForColumn(0) + 2 * pSidebar->frameWidth() + kPlacesMargin,
                                       kPlacesMinWidth, kPlacesMaxWidth);
        pSplitter->setSizes({iPlaces, kFolderChooserSize.width() - iPlaces});
    }
    return pChooser;
}
