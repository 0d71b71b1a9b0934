#ifndef KV_IDLAYOUT_BUILDER_H
#define KV_IDLAYOUT_BUILDER_H

// From a plain description of an ID layout to the written scene file: one
// main scene of the printer's image of the paper, one sub-scene per photo
// and one nested scene per condition group, placed by the same order rule
// and walk as the dialog's preview. Used by the dialog's save and by the
// station's default ID sheet; needs no widgets.

#include <QString>
#include <QStringList>
#include <QVector>

namespace idlayout {

struct LayoutPhotoSize
{
    // Tenths of a millimetre.
    int iWidth = 0, iHeight = 0, iBorder = 0;
    // The texts as typed, in the layout's unit (the scene takes these).
    QString strWidth, strHeight, strBorder;
    int iCount = 0, iRows = 0, iColumns = 0, iGroupSize = 0;
    int iLeft = 0, iTop = 0; // first photo, inside its border, from the paper's corner
    // Conditions per group, nine texts each: relative kind, maximum, minimum,
    // absolute kind, maximum, minimum, face-width flag, maximum, minimum.
    // A group without a row has no conditions.
    QVector<QStringList> conditions;
    bool Present() const { return iWidth != 0 && iHeight != 0 && iCount > 0; }
};

struct LayoutDescription
{
    QString strWorkingFolder; // where the scene plug-in is
    int iUnit = 0;            // 0 millimetres, 1 inches
    int iResolution = 300;
    int iPaperPixelWidth = 0, iPaperPixelHeight = 0; // the printer's image, landscape
    int iPaperWidth = 0, iPaperHeight = 0;           // the paper, as laid out
    bool boPortrait = false;
    unsigned char bPrinterType = 1, bPaperSize = 1;
    bool boNeedCutLine = false;
    int iLayoutType = 0;
    int iLayoutPercent = 100;
    int iInterval = 0;
    QString strInterval;
    int iID1AreaWidth = 0, iID1AreaHeight = 0, iID2AreaWidth = 0, iID2AreaHeight = 0;
    LayoutPhotoSize size[2];
};

enum class BuildResult { Written, SceneMissing, PlacementFailed, WriteFailed };

// Writes the layout to strFile: into a temporary file beside it, renamed
// over it only once the scene reported a complete write. Nothing is left
// behind on failure; an existing file stays as it was.
BuildResult WriteLayoutFile(const LayoutDescription& layout, const QString& strFile);

// Why a write of strFile failed with result, in the operator's words:
// the photos that do not fit, a folder that does not exist, one without the
// right to write, a file that cannot be replaced, or a write that did not
// complete (a full disk). Empty for Written and SceneMissing.
QString WriteFailureReason(BuildResult result, const QString& strFile);

// The temporary file a write of strFile goes through.
QString TemporaryLayoutFile(const QString& strFile);

// The paper set-up's members of a new layout (areas by layout type), for
// callers that describe a layout without the dialog.
bool DescribePaper(unsigned char bPrinterType, unsigned char bPaperSize, bool boPrintArea, bool boPortrait,
                   int iLayoutType, LayoutDescription* pLayout);

} // namespace idlayout

#endif
