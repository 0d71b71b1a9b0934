/*
 * Builds a fixed-size about dialog from hand-placed labels and fills one of them with the version
 * of the station program. The constructor runs in a strict order: the form struct creates the
 * widgets, the info record is stored, the version is read with the help of that record, and the
 * texts are translated last. The version read loads a helper library from the program folder for
 * one call, and every way it can fail ends in an empty string, so the dialog still opens.
 */
#include "CAboutDialog.h"

#include "CMainCtrlDialog.h"
#include "PluginPath.h"
#include "TranslateLookups.h"
#include "VerProbe.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLibrary>

#include <array>

namespace {

// Both buffers of the version call hold this many UTF-16 units, the
// terminating zero included.
constexpr uint32_t kVersionBufferUnits = 256;

// The position is in pixels relative to the dialog. The dialog is the label's Qt parent and so
// deletes it; callers keep the pointer only to adjust the label further.
QLabel* PlacedLabel(QDialog* pDialog, const char* pszName, int x, int y, int w, int h, const QString& strText)
{
    auto* pLabel = new QLabel(pDialog);
    pLabel->setObjectName(QString::fromLatin1(pszName));
    pLabel->setGeometry(x, y, w, h);
    pLabel->setText(strText);
    return pLabel;
}

} // namespace

// The dialog's widgets, built on it in their fixed order.
struct CAboutDialogForm
{
    QDialogButtonBox* buttonBox = nullptr;
    QLabel* ApVerLabel = nullptr;
    QLabel* label_2 = nullptr;
    QLabel* label_3 = nullptr;
    QLabel* label_4 = nullptr;
    QLabel* label_5 = nullptr;
    QLabel* label_6 = nullptr;
    QLabel* label_7 = nullptr;
    QLabel* label_8 = nullptr;
    QLabel* label_9 = nullptr;

    // Creates the widgets as children of the dialog, so the struct itself owns nothing. It must
    // run once before any of the pointers above is used, since they are null until then.
    void setupUi(QDialog* pDialog)
    {
        if (pDialog->objectName().isEmpty())
            pDialog->setObjectName(QStringLiteral("CAboutDialog"));
        pDialog->resize(800, 600);
        pDialog->setMinimumSize(800, 600);
        // The widgets are placed for this one size: the window is not
        // resizable, so a window manager draws no resize handle along its
        // bottom edge and no stretched form shows empty ground.
        pDialog->setMaximumSize(800, 600);
        buttonBox = new QDialogButtonBox(pDialog);
        buttonBox->setObjectName(QStringLiteral("buttonBox"));
        buttonBox->setGeometry(180, 540, 221, 41);
        buttonBox->setOrientation(Qt::Horizontal);
        buttonBox->setStandardButtons(QDialogButtonBox::NoButton);
        // Starts with no text; the constructor fills it once the version has been read.
        ApVerLabel = PlacedLabel(pDialog, "ApVerLabel", 300, 30, 211, 41, QString());
        ApVerLabel->setFont(QFont(QStringLiteral("Arial"), 12));
        ApVerLabel->setAlignment(Qt::AlignCenter);
        label_2 = PlacedLabel(pDialog, "label_2", 300, 80, 211, 31, QStringLiteral("www.kelv.example"));
        label_2->setAlignment(Qt::AlignCenter);
        label_3 = PlacedLabel(pDialog, "label_3", 110, 140, 121, 50, QStringLiteral("Instructions: "));
        label_4 = PlacedLabel(pDialog, "label_4", 110, 190, 601, 41, QStringLiteral("1. Select photo size"));
        label_5 = PlacedLabel(pDialog, "label_5", 110, 250, 351, 41,
                              QStringLiteral("2. Select default print copies per photo"));
        label_6 = PlacedLabel(pDialog, "label_6", 110, 300, 491, 41,
                              QStringLiteral("3. Click \"Import Photos\" to import photos "));
        label_7 = PlacedLabel(pDialog, "label_7", 110, 360, 461, 41,
                              QStringLiteral("4. Edit and adjust photos for print"));
        label_8 = PlacedLabel(pDialog, "label_8", 110, 400, 641, 81,
                              QStringLiteral("5. Click \"Print\" to send your printing information to Kelv Quenda "
                                             "for printing"));
        // The text is too long for one line of 641 pixels, so it wraps inside the 81 pixel height.
        label_8->setWordWrap(true);
        label_9 = PlacedLabel(pDialog, "label_9", 60, 490, 681, 91,
                              QStringLiteral("Tip: For Y723 printers, each time you stopped and started printing "
                                             "again, a fair amount of paper will be wasted, it is recommended to stop "
                                             "printing less than 9 times per paper roll."));
        label_9->setWordWrap(true);
        pDialog->setWindowTitle(QStringLiteral("Setting"));
        QObject::connect(buttonBox, &QDialogButtonBox::accepted, pDialog, &QDialog::accept);
        QObject::connect(buttonBox, &QDialogButtonBox::rejected, pDialog, &QDialog::reject);
        QMetaObject::connectSlotsByName(pDialog);
    }
};

CAboutDialog::CAboutDialog(MINILAB_DIALOG_INFO* pInfo, QWidget* parent, Qt::WindowFlags f) : QDialog(parent, f)
{
    // 2 to 4
    m_pForm = new CAboutDialogForm;
    m_strVersion.clear();
    m_pForm->setupUi(this);
    // Has to be set before GetProgramVersion runs, which takes the program folder from it. Only
    // the address is kept, the record stays the caller's.
    m_pInfo = pInfo;
    // 5, 6
    m_strVersion = GetProgramVersion();
    // With an empty version the line keeps its fixed part and ends right after the "V".
    m_pForm->ApVerLabel->setText(QStringLiteral("Kelv Tessel V%1 ").arg(m_strVersion));
    // 7
    TranslateDialog(this, m_pInfo->bLanguage, m_pInfo->strAppFolder, QStringLiteral("CAboutDlg"));
}

// Frees the struct of pointers only; the widgets go with the dialog as its children. The body
// stands here because the header merely declares CAboutDialogForm, and delete needs the full type.
CAboutDialog::~CAboutDialog() { delete m_pForm; }

// The station program's file version through the version library of the
// program folder (never of the current folder), loaded for this read only.
// Any failure gives an empty version; a path that does not fit the buffer
// gives one without a call.
QString CAboutDialog::GetProgramVersion()
{
    QString strVersion;
    const QString strProgram = m_pInfo->strAppFolder + QStringLiteral("/Tessel");
    if (m_pInfo->strAppFolder.isEmpty() || uint32_t(strProgram.size()) >= kVersionBufferUnits)
        return strVersion;
    // Zero-filled, so the copied path is terminated without an extra step: the check above lets
    // through at most 255 units, which leaves the last one at zero.
    std::array<char16_t, kVersionBufferUnits> path{};
    std::array<char16_t, kVersionBufferUnits> version{};
    // Passed by address and counted in UTF-16 units, not bytes.
    uint32_t length = kVersionBufferUnits;
    QLibrary library(tessel::ResolvePluginPath(m_pInfo->strAppFolder + QStringLiteral("/VerProbe")));
    if (!library.load())
        return strVersion;
    auto pGet = reinterpret_cast<GetApplicationVersionFunc>(library.resolve("GetApplicationVersion"));
    if (!pGet) {
        // From here on the library is loaded, so each way out has to unload it.
        library.unload();
        return strVersion;
    }
    std::copy(strProgram.utf16(), strProgram.utf16() + strProgram.size(), path.begin());
    if (pGet(path.data(), version.data(), &length)) {
        // Forces a terminator, because fromUtf16 without a length reads until it meets a zero.
        version.back() = 0;
        strVersion = QString::fromUtf16(version.data());
    }
    library.unload();
    strVersion.replace(QLatin1Char(','), QLatin1Char('.'));
    return strVersion;
}
