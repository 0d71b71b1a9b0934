/*
 * Turns a layout description into a layout file. WriteLayoutFile first places all photos, then
 * builds a main scene for the page with one sub-scene per group, saves it under a temporary name
 * and renames that to the target. DescribePaper fills in the paper part of a description
 * beforehand, and WriteFailureReason words a failed result afterwards by looking at the file
 * system. Whole-number lengths are tenths of a millimetre, while the texts are in the layout's
 * unit and become centimetres or inches for the scenes.
 */
#include "IdLayoutBuilder.h"

#include "CKvMonScene5.h"
#include "IdLayoutRules.h"
#include "KVTool5.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstdio>

namespace idlayout {

namespace {

// Holds the scenes a write creates and releases every one of them, on
// every path.
class SceneHolder
{
public:
    explicit SceneHolder(const QString& strWorkingFolder) : m_strPath(strWorkingFolder + "/CKvMonScene5.dll") {}
    // The group's reference goes before the main scene. m_Tool can still be used here, since
    // members are destroyed only after this body has run.
    ~SceneHolder()
    {
        Release(&m_pGroup);
        Release(&m_pMain);
    }
    CKvMonScene5* Create()
    {
        return static_cast<CKvMonScene5*>(m_Tool.CreateRZ7Class(m_strPath));
    }
    void Release(CKvMonScene5** pp) { m_Tool.ReleaseRZ7Class(pp); }
    CKvMonScene5* m_pMain = nullptr;
    CKvMonScene5* m_pGroup = nullptr; // the creator's own reference to the current group's scene

private:
    CKVTool5 m_Tool;
    QString m_strPath;
};

float Number(const QString& s) { return static_cast<float>(ReadNumber(s)); }

// A length text in the scene's unit for the layout's unit.
float SceneLength(const QString& s, int iUnit)
{
    // "35" in millimetres becomes 3.5 centimetres; an inch text is taken as it stands. The value
    // is only right together with the unit from SceneLengthUnit, so the two must change together.
    return iUnit == kUnitMillimetre ? static_cast<float>(ReadNumber(s) / 10.0) : Number(s);
}

unsigned char SceneLengthUnit(int iUnit) { return iUnit == kUnitMillimetre ? kSceneCentimetre : kSceneInch; }

// A row holds three conditions of three texts each, a selector and two values, at 0, 3 and 6. A
// selector of 0 adds nothing, and a row with fewer than nine texts is passed over whole.
void AddConditions(CKvMonScene5* pScene, const QStringList& row, int iUnit)
{
    if (row.size() < 9)
        return;
    const unsigned char u = SceneLengthUnit(iUnit);
    const int iRelative = ReadInteger(row[0]);
    if (iRelative != 0) {
        // Selector 6 takes its two values as plain numbers: "50" stays 50 in either unit, where
        // the other selectors would make it 5 in a millimetre layout.
        if (iRelative == 6)
            pScene->AddReferenceCondition(0, 6, kSceneCentimetre, 0, Number(row[1]), Number(row[2]));
        else
            pScene->AddReferenceCondition(0, static_cast<unsigned char>(iRelative), u, 0, SceneLength(row[1], iUnit),
                                          SceneLength(row[2], iUnit));
    }
    const int iAbsolute = ReadInteger(row[3]);
    if (iAbsolute != 0)
        pScene->AddReferenceCondition(1, static_cast<unsigned char>(iAbsolute), u, 0, SceneLength(row[4], iUnit),
                                      SceneLength(row[5], iUnit));
    if (ReadInteger(row[6]) != 0)
        pScene->AddReferenceCondition(2, 1, u, 0, SceneLength(row[7], iUnit), SceneLength(row[8], iUnit));
}

} // namespace

// The temporary file lies in the same folder as the target, so the final rename does not have to
// cross file systems.
QString TemporaryLayoutFile(const QString& strFile) { return strFile + QStringLiteral(".saving"); }

bool DescribePaper(unsigned char bPrinterType, unsigned char bPaperSize, bool boPrintArea, bool boPortrait,
                   int iLayoutType, LayoutDescription* pLayout)
{
    // Filled locally first, so a paper that cannot be set up leaves *pLayout untouched.
    Paper paper;
    if (!SetUpPaper(bPrinterType, bPaperSize, boPrintArea, boPortrait, &paper))
        return false;
    pLayout->bPrinterType = bPrinterType;
    pLayout->bPaperSize = bPaperSize;
    pLayout->boPortrait = boPortrait;
    pLayout->iResolution = paper.iResolution;
    pLayout->iPaperPixelWidth = paper.iPixelWidth;
    pLayout->iPaperPixelHeight = paper.iPixelHeight;
    pLayout->iPaperWidth = paper.iWidth;
    pLayout->iPaperHeight = paper.iHeight;
    pLayout->iLayoutType = iLayoutType;
    // The split starts in the middle: type 1 halves the height, any other type the width.
    // Whole-number division drops an odd tenth, so 1521 gives two areas of 760.
    if (iLayoutType == 1) {
        pLayout->iID1AreaWidth = pLayout->iID2AreaWidth = paper.iWidth;
        pLayout->iID1AreaHeight = pLayout->iID2AreaHeight = paper.iHeight / 2;
    } else {
        pLayout->iID1AreaWidth = pLayout->iID2AreaWidth = paper.iWidth / 2;
        pLayout->iID1AreaHeight = pLayout->iID2AreaHeight = paper.iHeight;
    }
    return true;
}

// Looks at the disk after the failure, so the answer describes the state now. The tests go from
// the folder inwards to the file, because the later ones mean little if the folder itself is
// missing. Written and SceneMissing give an empty string.
QString WriteFailureReason(BuildResult result, const QString& strFile)
{
    switch (result) {
    case BuildResult::Written:
    case BuildResult::SceneMissing:
        return {};
    case BuildResult::PlacementFailed:
        return QStringLiteral("Not every photo of the layout fits on the paper.");
    case BuildResult::WriteFailed:
        break;
    }
    const QFileInfo file(strFile);
    const QFileInfo folder(file.absolutePath());
    if (!folder.exists()) {
        // The nearest part of the path that exists tells whether a file
        // stands where a folder is named.
        QFileInfo part(folder.absolutePath());
        // Climbs until something exists, and stops at the root or where a path is its own parent,
        // so it ends on any path. For /a/b/c/x with a file at /a/b, it stops at /a/b and names
        // that file.
        while (!part.exists() && !part.isRoot() && part.absoluteFilePath() != part.absolutePath())
            part = QFileInfo(part.absolutePath());
        if (part.exists() && !part.isDir())
            return QStringLiteral("The folder %1 cannot be there: %2 is a file.")
                .arg(QDir::toNativeSeparators(folder.filePath()), QDir::toNativeSeparators(part.filePath()));
        return QStringLiteral("The folder %1 does not exist.").arg(QDir::toNativeSeparators(folder.filePath()));
    }
    if (!folder.isDir())
        return QStringLiteral("%1 is not a folder.").arg(QDir::toNativeSeparators(folder.filePath()));
    if (!folder.isWritable())
        return QStringLiteral("There is no right to write in the folder %1.")
            .arg(QDir::toNativeSeparators(folder.filePath()));
    // The temporary name is tested as well, since the scene is saved there first.
    for (const QFileInfo& target : {file, QFileInfo(TemporaryLayoutFile(strFile))})
        if (target.isDir())
            return QStringLiteral("A folder stands where the file is written: %1.")
                .arg(QDir::toNativeSeparators(target.filePath()));
    if (file.exists() && !file.isWritable())
        return QStringLiteral("The file %1 cannot be replaced: there is no right to write it.")
            .arg(QDir::toNativeSeparators(file.filePath()));
    return QStringLiteral("The file %1 could not be written whole (is the disk full?).")
        .arg(QDir::toNativeSeparators(file.filePath()));
}

BuildResult WriteLayoutFile(const LayoutDescription& layout, const QString& strFile)
{
    // Place every photo first: a layout whose walk cannot place all its
    // photos is not written at all.
    QVector<PlacedPhoto> placed[2];
    for (int s = 0; s < 2; ++s) {
        const LayoutPhotoSize& size = layout.size[s];
        if (!size.Present())
            continue;
        WalkSize walk;
        walk.iLeft = size.iLeft;
        walk.iTop = size.iTop;
        walk.iWidth = size.iWidth;
        walk.iHeight = size.iHeight;
        walk.iBorder = size.iBorder;
        walk.iCount = size.iCount;
        walk.iRows = size.iRows;
        walk.iColumns = size.iColumns;
        walk.iGroupSize = size.iGroupSize;
        int iRight = 0, iBottom = 0;
        // The rules number the sizes 1 and 2, the array 0 and 1.
        const bool bBounded = WalkBounds(s + 1, layout.iLayoutType, layout.iID1AreaWidth, layout.iID1AreaHeight,
                                         layout.iID2AreaWidth, layout.iID2AreaHeight, &iRight, &iBottom);
        if (WalkPhotos(walk, layout.iInterval, iRight, iBottom, bBounded, &placed[s]) != WalkEnd::Complete ||
            placed[s].size() != size.iCount)
            return BuildResult::PlacementFailed;
        // The group size divides below, so zero must be turned away before any scene is built.
        if (size.iGroupSize < 1)
            return BuildResult::PlacementFailed;
    }

    SceneHolder scenes(layout.strWorkingFolder);
    scenes.m_pMain = scenes.Create();
    if (!scenes.m_pMain)
        return BuildResult::SceneMissing;
    CKvMonScene5* pMain = scenes.m_pMain;
    // A portrait layout gets an upright page: the printer's image turned,
    // the paper centred in it.
    int iPixelWidth = layout.iPaperPixelWidth, iPixelHeight = layout.iPaperPixelHeight;
    if (layout.boPortrait)
        std::swap(iPixelWidth, iPixelHeight);
    const double dRes = layout.iResolution;
    // Converts the image to tenths of a millimetre, 254 to the inch, and halves what the paper
    // leaves over: 1800 pixels at 300 dpi are 1524, so a paper of 1500 gets a margin of 12. A
    // paper larger than the image gives a negative margin, cut towards zero.
    const int iMarginX = static_cast<int>(std::trunc((iPixelWidth / dRes * 254.0 - layout.iPaperWidth) * 0.5));
    const int iMarginY = static_cast<int>(std::trunc((iPixelHeight / dRes * 254.0 - layout.iPaperHeight) * 0.5));
    pMain->InitialMont(static_cast<float>(layout.iResolution), 0, iPixelWidth, iPixelHeight, kScenePixel,
                       kScenePixel);
    pMain->SetPrinterType(layout.bPrinterType);
    pMain->SetPaperSize(layout.bPaperSize);
    pMain->SetCuttingLine(layout.boNeedCutLine);
    if (layout.iLayoutType == 1)
        pMain->AddReferenceLine(3, 0, static_cast<float>(layout.iLayoutPercent));
    else if (layout.iLayoutType == 0)
        pMain->AddReferenceLine(2, 0, static_cast<float>(layout.iLayoutPercent));
    pMain->SetIdInterval(SceneLengthUnit(layout.iUnit), SceneLength(layout.strInterval, layout.iUnit));

    const unsigned char u = SceneLengthUnit(layout.iUnit);
    for (int s = 0; s < 2; ++s) {
        const LayoutPhotoSize& size = layout.size[s];
        if (!size.Present())
            continue;
        for (int i = 0; i < placed[s].size(); ++i) {
            // The first photo of each group creates its scene, and the following photos reuse it:
            // with groups of 4 that happens at 0, 4 and 8. Border, conditions and ID are set
            // before the scene is added to the page.
            if (i % size.iGroupSize == 0) {
                scenes.Release(&scenes.m_pGroup);
                scenes.m_pGroup = scenes.Create();
                if (!scenes.m_pGroup)
                    return BuildResult::SceneMissing;
                CKvMonScene5* pGroup = scenes.m_pGroup;
                pGroup->InitialMont(static_cast<float>(layout.iResolution), 0, SceneLength(size.strWidth, layout.iUnit),
                                    SceneLength(size.strHeight, layout.iUnit), u, u);
                if (size.iBorder > 0)
                    pGroup->SetWhiteBorder(SceneLength(size.strBorder, layout.iUnit), u);
                const int iGroup = i / size.iGroupSize;
                // Condition rows are counted from 0 within each size. A group beyond the last row
                // simply gets none.
                if (iGroup < size.conditions.size())
                    AddConditions(pGroup, size.conditions[iGroup], layout.iUnit);
                pGroup->SetSceneID(static_cast<unsigned char>(s + 1));
            }
            const PlacedPhoto& p = placed[s][i];
            // Tenths become pixels only here, after the margin is added: a position of 242 with a
            // margin of 12 is 254, which is 300 pixels at 300 dpi. The size passed is the photo
            // without its white border.
            pMain->AddSubScene((p.x + iMarginX) * dRes / 254.0, (p.y + iMarginY) * dRes / 254.0,
                               size.iWidth * dRes / 254.0, size.iHeight * dRes / 254.0, scenes.m_pGroup, 63, false);
        }
        scenes.Release(&scenes.m_pGroup);
    }

    const QString strTemporary = TemporaryLayoutFile(strFile);
    // A file left from an earlier save is removed first; a folder of that name is left alone, and
    // WriteFailureReason reports it.
    if (QFileInfo(strTemporary).isFile())
        QFile::remove(strTemporary);
    if (pMain->SaveFile(strTemporary, true, 0, false, false, 200) != 1) {
        if (QFileInfo(strTemporary).isFile())
            QFile::remove(strTemporary);
        return BuildResult::WriteFailed;
    }
    // The target is not touched until the new file has been saved whole, so a failed save leaves
    // an existing layout as it was.
    if (std::rename(QFile::encodeName(strTemporary).constData(), QFile::encodeName(strFile).constData()) != 0) {
        QFile::remove(strTemporary);
        return BuildResult::WriteFailed;
    }
    return BuildResult::Written;
}

} // namespace idlayout
