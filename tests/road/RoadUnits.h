#ifndef TESSEL_TESTS_ROAD_ROADUNITS_H
#define TESSEL_TESTS_ROAD_ROADUNITS_H

// The page of a print unit a road wrote, drawn by the built scene plug-in
// as the print-job manager draws it; null when it cannot be loaded.

#include "CKvMonScene5.h"
#include "KVTool5.h"
#include "TestSupport.h"

#include <QImage>
#include <QString>

namespace tessel::test {

inline QImage RenderUnit(const QString& strFile)
{
    CKVTool5 tool;
    auto* pScene = static_cast<CKvMonScene5*>(tool.CreateRZ7Class(BuiltProgramFolder() + QStringLiteral("/CKvMonScene5")));
    if (!pScene)
        return QImage();
    QImage page;
    if (pScene->LoadFile(strFile, 0) == 1)
        page = pScene->GetMonImage();
    tool.ReleaseRZ7Class(&pScene);
    return page;
}

} // namespace tessel::test

#endif
