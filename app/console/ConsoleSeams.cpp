#include "ConsoleSeams.h"

#include "PromptLayer.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QVariant>

namespace {

const char kRequestProperty[] = "tesselLoadFileRequest";

// The load-file dialog's one printer choice: the console's paper group under
// a key the printer table does not hold; the main window picks the printer.
const QString kFixedPrinterKey = QStringLiteral("5RT908172634409");

} // namespace

int RunLoadFileDialog(MINILAB_FILE_LOAD_INFO* pRequest, QWidget* pParent)
{
    if (!pRequest)
        return 0;
    QFileDialog dialog(pParent, QStringLiteral("Load File"), pRequest->strOpenFilePath);
    dialog.setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    dialog.setObjectName(QStringLiteral("CLoadFileDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilter(QStringLiteral("Images (*.jpg *.jpeg *.JPG *.JPEG *.png *.PNG *.bmp *.BMP *.tif *.tiff)"));
    dialog.setProperty(kRequestProperty, QVariant::fromValue(reinterpret_cast<quintptr>(pRequest)));
    dialog.resize(900, 640);
    // The chooser's own Ok fills the request; an answer script that plays
    // the dialog fills it itself and ends the dialog.
    QObject::connect(&dialog, &QFileDialog::filesSelected, &dialog, [&dialog, pRequest](const QStringList& lstFiles) {
        pRequest->strOpenFilePath = QDir::cleanPath(dialog.directory().absolutePath());
        pRequest->lstFiles = lstFiles;
        if (pRequest->lstFiles.isEmpty())
            pRequest->lstFiles.append(pRequest->strOpenFilePath);
        MINILAB_SELECT_PRINTER_INFO choice;
        choice.strPrinterKey = kFixedPrinterKey;
        choice.iPaperGroup = pRequest->iPaperGroup;
        choice.iPrintLayout = 0;
        choice.bPrinterFlag = true;
        pRequest->lstPrinters.append(choice);
    });
    const int iResult = tessel::RunModalDialog(&dialog);
    return iResult == QDialog::Accepted ? 1 : 0;
}

MINILAB_FILE_LOAD_INFO* LoadFileRequestOf(QDialog* pDialog)
{
    if (!pDialog)
        return nullptr;
    const QVariant value = pDialog->property(kRequestProperty);
    return value.isValid() ? reinterpret_cast<MINILAB_FILE_LOAD_INFO*>(value.value<quintptr>()) : nullptr;
}
