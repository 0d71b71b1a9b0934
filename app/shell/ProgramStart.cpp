/*
 * Takes the station from its command line to the end of its event loop. RunStation parses the
 * options, takes the single-instance lock, checks the screen and only then builds the main window,
 * so a refused start never constructs it. The screen warning comes before that window exists and
 * therefore loads its own translation document, in the language of the default settings file.
 */
#include "ProgramStart.h"

#include "C837MiniLab.h"
#include "KVTool5.h"
#include "MessageSink.h"
#include "StationStart.h"
#include "TesselPlaces.h"

#include <QApplication>
#include <QDomDocument>

MINILAB_RUN_OPTIONS ParseRunOptions(const QStringList& lstArguments)
{
    MINILAB_RUN_OPTIONS options;
    for (int i = 1; i < lstArguments.size(); ++i) {
        const QString& strArg = lstArguments.at(i);
        // Mode 0 marks an argument that is no option; it leaves the options found so far
        // untouched.
        int iMode = 0;
        if (strArg == QLatin1String("-Edit"))
            iMode = 1;
        else if (strArg == QLatin1String("-Job"))
            iMode = 2;
        if (!iMode)
            continue;
        // All three fields are overwritten together. For "-Edit -Job 7" the first step gives mode
        // 1, number 0 and text "7"; the second gives mode 2, number 7 and empty text.
        options.iRunMode = iMode;
        options.iRunNumber = i + 1 < lstArguments.size() ? lstArguments.at(i + 1).toInt() : 0;
        options.strRunText = i + 2 < lstArguments.size() ? lstArguments.at(i + 2) : QString();
    }
    return options;
}

unsigned char DefaultLanguage(const QString& strAppFolder)
{
    CKVTool5 tool;
    QString strValue;
    tool.ReadProfile(QStringLiteral("GeneralDlg"), QStringLiteral("SelectLanguage"), strValue,
                     QStringLiteral("1"), strAppFolder + QStringLiteral("/N480BackendSet_Default.xml"));
    // Text that is not a number gives 0, and only the low byte is kept, so 258 becomes 2.
    return static_cast<unsigned char>(strValue.toInt() & 0xff);
}

void ShowScreenTooSmall(const QString& strAppFolder)
{
    CKVTool5 tool;
    QDomDocument doc;
    tool.InitialTranslateDate(DefaultLanguage(strAppFolder), strAppFolder + QStringLiteral("/Translate"),
                              QStringLiteral("Zelvio_Minilab"), &doc);
    // Falls back to the English source text when the lookup fails or yields nothing, so the
    // warning is never blank.
    auto translate = [&](const QString& strText) {
        QString strOut;
        if (!tool.GetTranslateData(&doc, QStringLiteral("CPrintErrorDialog"), strText, &strOut, nullptr,
                                   nullptr, QStringLiteral("Arial"), 12) ||
            strOut.isEmpty())
            return strText;
        return strOut;
    };
    tessel::ShowMessage(tessel::MessageKind::About, translate(QStringLiteral("Warning")),
                        translate(QStringLiteral("Your screen resolution is below 1024 x 768, please adjust "
                                                 "your screen resolution to 1024 x 768 or above in order to "
                                                 "use Kelv Quenda.")));
}

int RunStation(const QStringList& lstArguments)
{
    const MINILAB_RUN_OPTIONS options = ParseRunOptions(lstArguments);

    // One station per user, held until the function returns.
    tessel::SingleInstanceLock lock(tessel::StationLockName());
    // Tried before the screen check, so a second start reports the running station whatever the
    // screen size.
    if (!lock.tryLock()) {
        tessel::ShowMessage(tessel::MessageKind::About, QStringLiteral("Error"),
                            QStringLiteral("Tessel already run!"));
        return 0;
    }

    if (!tessel::ScreenLargeEnough(tessel::PrimaryScreenGeometry())) {
        ShowScreenTooSmall(tessel::ProgramFolder());
        return 0;
    }

    // Declared outside the block so that the result outlives the window. The window is destroyed
    // at the block's end while the lock is still held, which keeps a new station from starting
    // during the teardown.
    int iResult = 0;
    {
        // The title bar keeps only what is asked for: the title and the
        // minimise button (the close path is the station's own quit).
        C837MiniLab mainWindow(options.iRunMode, options.iRunNumber, options.strRunText, nullptr,
                               Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                   Qt::WindowMinimizeButtonHint);
        mainWindow.setWindowTitle(QStringLiteral("Tessel"));
        // Covers the screen also where no window manager maximises it.
        mainWindow.setGeometry(tessel::PrimaryScreenGeometry());
        mainWindow.showMaximized();
        iResult = QApplication::exec();
    }
    return iResult;
}
