/*
 * Puts a non-native save-file dialog inside a window with a print-size chooser below it and leaves
 * the operator's choice in public fields. The constructor builds the size rows and their codes
 * side by side, reads the remembered folder and only then connects the signals. A size change
 * records just the row; accepting the inner dialog turns that row into a code, remembers the
 * folder and accepts the outer dialog. Rejecting the inner dialog rejects the outer one without
 * storing the folder. Nothing here writes the image itself.
 */
#include "CFileSaveDlg.h"

#include "KVTool5.h"
#include "SpecialFolders.h"
#include "TesselPlaces.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace {
const char* const kSizeTexts[7] = {"4x6", "5x7", "6x8", "6x9", "8x10", "8x12", "6xN"};
}

QString CFileSaveDlg::SettingFile() { return tessel::UserDataFolder() + QStringLiteral("/ImageSave.xml"); }

CFileSaveDlg::CFileSaveDlg(SaveSizeFlags flags, QWidget* parent, Qt::WindowFlags f) : QDialog(parent, f)
{
    auto* pLabel = new QLabel(tr("Save Size :"), this);
    pLabel->setObjectName(QStringLiteral("SaveSizeLabel"));
    auto* pCombo = new QComboBox(this);
    pCombo->setObjectName(QStringLiteral("SaveSizeComboBox"));
    pCombo->clear();
    pCombo->setEditable(false);

    m_iSaveSizeCode = 0;
    m_iSaveSizeIndex = 0;
    for (int& code : m_aiSizeCode)
        code = 0;
    for (int k = 0; k < 7; ++k) {
        if (!flags.bSize[k])
            continue;
        // Codes are packed by row, so a row number is not a size code. With only 5x7 and 8x10
        // allowed, the array starts 2, 5 and the rest stays 0; choosing row 1 then yields code 5.
        m_aiSizeCode[m_iSaveSizeIndex++] = k + 1;
        pCombo->addItem(QString::fromLatin1(kSizeTexts[k]));
    }
    m_iSaveSizeIndex = 0;
    // With no size allowed this is 0, which is no size's code.
    m_iSaveSizeCode = m_aiSizeCode[0];
    pCombo->setCurrentIndex(0);
    if (pCombo->count() < 2)
        pCombo->setEnabled(false);

    m_strSettingFile = SettingFile();
    CKVTool5 tool;
    // A failed read and an empty stored value both fall back to the default folder.
    if (!tool.ReadProfile(QStringLiteral("Image"), QStringLiteral("SaveFolder"), m_strSaveFolder,
                          tessel::DefaultBrowseFolder(), m_strSettingFile)
        || m_strSaveFolder.isEmpty())
        m_strSaveFolder = tessel::DefaultBrowseFolder();

    // A native dialog cannot live inside another window.
    m_pFileDialog = new QFileDialog(this, Qt::SubWindow);
    m_pFileDialog->setOption(QFileDialog::DontUseNativeDialog, true);
    m_pFileDialog->setVisible(true);
    m_pFileDialog->setFileMode(QFileDialog::AnyFile);
    m_pFileDialog->setDirectory(m_strSaveFolder);
    m_pFileDialog->setAcceptMode(QFileDialog::AcceptSave);
    m_pFileDialog->setNameFilter(QStringLiteral("jpg files (*.jpg)"));
    m_pFileDialog->setSizeGripEnabled(false);

    const int W = m_pFileDialog->width();
    const int H = m_pFileDialog->height();
    m_pFileDialog->move(0, 0);
    pLabel->setGeometry(10, H + 5, 100, 25);
    pCombo->setGeometry(120, H + 5, 200, 25);
    resize(W, H + 50);
    if (QScreen* pScreen = QGuiApplication::primaryScreen()) {
        const QRect rcScreen = pScreen->geometry();
        move(rcScreen.left() + (rcScreen.width() - W) / 2, rcScreen.top() + (rcScreen.height() - (H + 50)) / 2);
    }
    setSizeGripEnabled(false);
    setWindowTitle(tr("Save image"));

    connect(pCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, &CFileSaveDlg::SavePaperSizeChange);
    connect(m_pFileDialog, &QFileDialog::accepted, this, &CFileSaveDlg::FolderSelectionOK);
    connect(m_pFileDialog, &QFileDialog::rejected, this, &QDialog::reject);
}

CFileSaveDlg::~CFileSaveDlg() = default;

void CFileSaveDlg::SavePaperSizeChange(int iSavePaperSize) { m_iSaveSizeIndex = iSavePaperSize; }

void CFileSaveDlg::FolderSelectionOK()
{
    m_strSaveFolder = m_pFileDialog->directory().absolutePath();
    const QStringList files = m_pFileDialog->selectedFiles();
    m_strSaveFile = files.isEmpty() ? QString() : files.first();
    // The range test keeps a row of -1, which a combo box reports when nothing is current, from
    // indexing the array.
    m_iSaveSizeCode = (m_iSaveSizeIndex >= 0 && m_iSaveSizeIndex < 7) ? m_aiSizeCode[m_iSaveSizeIndex] : 0;
    QDir().mkpath(QFileInfo(m_strSettingFile).absolutePath());
    CKVTool5 tool;
    tool.WriteProfile(QStringLiteral("Image"), QStringLiteral("SaveFolder"), m_strSaveFolder, m_strSettingFile);
    accept();
}
