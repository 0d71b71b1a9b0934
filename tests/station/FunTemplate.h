#ifndef TESSEL_TESTS_STATION_FUNTEMPLATE_H
#define TESSEL_TESTS_STATION_FUNTEMPLATE_H

// A fun template as the template folders hold it, for the production tests:
// a scene of the page's size, and its frame picture beside it in "print/"
// (the page's size) and "small/" (an eighth of it): a border of
// kFunFrameColour, 60 pixels wide, around a clear window.

#include "CKvMonScene5.h"
#include "KVTool5.h"
#include "TestSupport.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QString>

namespace tessel::test {

inline const QColor kFunFrameColour(200, 30, 90);

// The template's scene file, or empty when a part could not be written.
inline QString WriteFunTemplate(const QString& strFolder, const QString& strName, int iWidth, int iHeight)
{
    const QString strScene = strFolder + QLatin1Char('/') + strName + QStringLiteral(".kvs");
    CKVTool5 tool;
    auto* pScene = static_cast<CKvMonScene5*>(tool.CreateRZ7Class(BuiltProgramFolder() + QStringLiteral("/CKvMonScene5")));
    if (!pScene)
        return QString();
    pScene->InitialMont(300.0f, 0, iWidth, iHeight, 0, 0);
    const bool bSaved = pScene->SaveFile(strScene, true, 1, true, true, 160) == 1;
    tool.ReleaseRZ7Class(&pScene);
    QImage frame(iWidth, iHeight, QImage::Format_ARGB32);
    frame.fill(kFunFrameColour);
    {
        QPainter painter(&frame);
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.fillRect(QRect(60, 60, iWidth - 120, iHeight - 120), Qt::transparent);
    }
    for (const char* pszFolder : {"/print/", "/small/"}) {
        QDir().mkpath(strFolder + QLatin1String(pszFolder));
        const QImage picture = pszFolder[1] == 'p' ? frame : frame.scaled(iWidth / 8, iHeight / 8);
        if (!bSaved || !picture.save(strFolder + QLatin1String(pszFolder) + strName + QStringLiteral(".png")))
            return QString();
    }
    return strScene;
}

} // namespace tessel::test

#endif
