#include "MyDialog.h"

#include "CKvFileDialog.h"
#include "CKvMonScene5.h"
#include "MessageSink.h"
#include "RunSelectTemplateDialog.h"
#include "TemplatePaths.h"
#include "TranslateLookups.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace {

const char kSection[] = "CLoadFileDialog";
const QPoint kThumbnailPlace(130, 410);
// Below the lowest widget of the template variant.
const int kFormMargin = 10;

} // namespace

MyDialog::MyDialog(MINILAB_PHOTO_PICK_INFO* pInfo, QWidget* parent, Qt::WindowFlags f)
    : CKvShellFileDialog(parent, f), m_pInfo(pInfo)
{
    MINILAB_PHOTO_PICK_INFO empty;
    const MINILAB_PHOTO_PICK_INFO& info = m_pInfo ? *m_pInfo : empty;
    const bool bTemplate = info.iHasTemplate != 0;
    // 2: the template variant's height is fitted below (FitForm).
    resize(700, 450);
    // 3
    if (m_pFileDialog) {
        m_pFileDialog->setGeometry(200, 10, 500, 400);
        m_pFileDialog->setNameFilter(QStringLiteral(
            "All Image Files (*.jpg *.jpeg *.bmp *.png *.tif *.gif);;JPG Files (*.jpg *.jpeg);;BMP Files "
            "(*.bmp);;PNG Files (*.png);;TIF Files (*.tif);;GIF Files(*.gif)"));
        m_pFileDialog->setFileMode(QFileDialog::ExistingFiles);
    }
    SetShellTreeGeometry(3, 10, 197, 400);
    // 4
    m_pOkBtn = new QPushButton(QStringLiteral("Ok"), this);
    m_pOkBtn->setObjectName(QStringLiteral("OkButton"));
    auto* pCancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    pCancelBtn->setObjectName(QStringLiteral("CancelButton"));
    // 5
    if (!bTemplate) {
        m_pOkBtn->setGeometry(480, 410, 100, 30);
        pCancelBtn->setGeometry(590, 410, 100, 30);
    } else {
        m_pTemplateCheck = new QCheckBox(QStringLiteral("Template :"), this);
        m_pTemplateCheck->setObjectName(QStringLiteral("TemplateCheck"));
        m_pTemplateCheck->setGeometry(20, 410, 100, 30);
        m_pTemplateLabel = new QLabel(this);
        m_pTemplateLabel->setObjectName(QStringLiteral("TemplateLabel"));
        m_pTemplateLabel->setGeometry(130, 410, 100, 100);
        // A thin frame shows where the preview goes, also for a template
        // whose thumbnail is mostly white.
        m_pTemplateLabel->setFrameShape(QFrame::Box);
        m_pBrowseBtn = new QPushButton(QStringLiteral("Browse"), this);
        m_pBrowseBtn->setObjectName(QStringLiteral("BrowseButton"));
        m_pBrowseBtn->setGeometry(20, 450, 80, 30);
        m_pOkBtn->setGeometry(480, 500, 100, 30);
        pCancelBtn->setGeometry(590, 500, 100, 30);
        connect(m_pTemplateCheck, &QCheckBox::clicked, this, &MyDialog::OnSelectEFrameCheck);
        connect(m_pBrowseBtn, &QPushButton::clicked, this, &MyDialog::OnSelectEFrameBtnClick);
        m_strTemplatePath = info.strTemplatePath;
        m_lstRecently = info.lstRecently;
        m_pTemplateCheck->setChecked(true);
        m_pTemplateCheck->hide();
    }
    // 6
    connect(m_pOkBtn, &QPushButton::clicked, this, &MyDialog::OnOkBtn);
    connect(pCancelBtn, &QPushButton::clicked, this, &MyDialog::OnCancelBtn);
    // 7
    if (m_pFileDialog)
        m_pFileDialog->SetMemberButtonChecked(info.bScanSubFolder);
    // 8
    connect(&m_Timer, &QTimer::timeout, this, &MyDialog::OnTimer);
    // 9
    setWindowTitle(QStringLiteral("Select Photos"));
    TranslateDialog(this, info.bLanguage, info.strWorkingFolder, QString::fromLatin1(kSection));
    // The template's thumbnail is read now and after each accepted Browse,
    // never while painting; the scene plug-in is loaded once, from the
    // program folder, and a failure to load it is reported here, once.
    if (bTemplate) {
        m_pScene = static_cast<CKvMonScene5*>(
            m_Tool.CreateRZ7Class(info.strWorkingFolder + QStringLiteral("/CKvMonScene5")));
        ReadTemplateThumbnail();
        ShowTemplateThumbnail();
    }
    FitForm();
    // 10
    OnTimer();
    m_Timer.start(10);
}

MyDialog::~MyDialog()
{
    m_Timer.stop();
    m_Tool.ReleaseRZ7Class(&m_pScene);
}

void MyDialog::ReadTemplateThumbnail()
{
    m_imgTemplate = QImage();
    if (!m_pScene || m_strTemplatePath.isEmpty())
        return;
    ++m_iThumbnailReads;
    QImage image;
    if (m_pScene->GetThumbnail(m_strTemplatePath, &image) == 1 && !image.isNull())
        m_imgTemplate = image;
}

void MyDialog::ShowTemplateThumbnail()
{
    // The preview label paints the kept picture at its own size from its
    // top-left corner (the label sits on top of the dialog's own painting).
    if (!m_pTemplateLabel)
        return;
    m_pTemplateLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pTemplateLabel->setPixmap(m_imgTemplate.isNull() ? QPixmap() : QPixmap::fromImage(m_imgTemplate));
    const int iFrame = 2 * m_pTemplateLabel->frameWidth();
    m_pTemplateLabel->setGeometry(kThumbnailPlace.x(), kThumbnailPlace.y(),
                                  std::max(100, m_imgTemplate.width() + iFrame),
                                  std::max(100, m_imgTemplate.height() + iFrame));
    FitForm();
}

void MyDialog::FitForm()
{
    // The widgets are placed for one size: the window is not resizable, so a
    // window manager draws no resize handle along its bottom edge. With a
    // template the form ends a margin below the buttons or the preview,
    // whichever reaches lower, with no empty band under them.
    int iBottom = 450;
    if (m_pTemplateLabel)
        iBottom = std::max(m_pOkBtn->geometry().bottom(), m_pTemplateLabel->geometry().bottom()) + 1 + kFormMargin;
    setFixedSize(700, iBottom);
}

void MyDialog::OnOkBtn()
{
    if (m_pInfo) {
        m_pInfo->lstFiles = selectedFiles();
        if (m_pFileDialog) {
            // At the computer level no folder is shown: the folder of last
            // time is kept rather than the process's current folder.
            const QString strShown = m_pFileDialog->CurrentDirectoryPath();
            if (!strShown.isEmpty())
                m_pInfo->strFolder = strShown;
            m_pInfo->bScanSubFolder = m_pFileDialog->IsMemberButtonChecked();
        }
        m_pInfo->strTemplatePath = m_strTemplatePath;
        m_pInfo->lstRecently = m_lstRecently;
    }
    done(1);
}

void MyDialog::OnCancelBtn()
{
    done(0);
}

void MyDialog::OnTimer()
{
    const bool bSelected = !selectedFiles().isEmpty();
    if (m_pOkBtn && m_pOkBtn->isEnabled() != bSelected)
        m_pOkBtn->setEnabled(bSelected);
}

void MyDialog::OnSelectEFrameCheck(bool bChecked)
{
    if (m_pBrowseBtn)
        m_pBrowseBtn->setEnabled(bChecked);
}

void MyDialog::OnSelectEFrameBtnClick()
{
    if (!m_pInfo)
        return;
    MINILAB_SELECT_TEMPLATE_INFO request;
    request.bLanguage = m_pInfo->bLanguage;
    request.bTemplateType = 2;
    request.dwPaperSize = static_cast<quint32>(m_pInfo->iPaperMask);
    request.strAppFolder = m_pInfo->strWorkingFolder;
    request.strDbFile = m_pInfo->strDataFolder + QStringLiteral("/Setting.sqlite");
    request.strUserFolder = m_pInfo->strDataFolder;
    request.strTemplatePath = m_strTemplatePath;
    // The chooser shows the recently used templates of the settings and
    // adds the one chosen.
    request.lstRecently = m_lstRecently;
    if (RunSelectTemplateDialog(&request, this, Qt::WindowFlags()) == 1) {
        // A template without its frame pictures would print the photos
        // without their frame: it is refused, the last one stays.
        const QStringList lstMissing = MissingFramePictures(request.strTemplatePath);
        if (!lstMissing.isEmpty()) {
            tessel::ShowMessage(tessel::MessageKind::Warning, QStringLiteral("Warning"),
                                QStringLiteral("The frame template %1 cannot be used: its frame picture %2 is "
                                               "missing or cannot be read.")
                                    .arg(QDir::toNativeSeparators(request.strTemplatePath),
                                         QDir::toNativeSeparators(lstMissing.first())),
                                this);
            return;
        }
        m_strTemplatePath = request.strTemplatePath;
        m_lstRecently = request.lstRecently;
        ReadTemplateThumbnail();
        ShowTemplateThumbnail();
    }
}

void MyDialog::paintEvent(QPaintEvent* event)
{
    // The template's thumbnail is the preview label's; painting reads no
    // file and loads no plug-in.
    CKvShellFileDialog::paintEvent(event);
}
