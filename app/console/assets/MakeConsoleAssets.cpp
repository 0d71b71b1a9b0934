// Draws the console's pictures and makes its default templates into the
// program folder at build time:
//   logo.png, logo_large.png                        the start screen's logo
//   Template/Frame/P4x6/Season/seasons_4603.kvs     the default fun (frame) template
//   Template/Frame/P4x6/Season/print/seasons_4603.png  its frame as printed over the photo
//   Template/Frame/P4x6/Season/small/seasons_4603.png  the same frame for the cells and the edit view
//   Template/ID/P4x6/US/35x53mm/35x53_1x4.kvs       the default ID-photo sheet
// The templates are scene files made with the station's own scene plug-in.
//
// Usage: MakeConsoleAssets <program folder>

#include "CKvMonScene5.h"
#include "IdLayoutBuilder.h"
#include "IdLayoutRules.h"
#include "KVTool5.h"

#include <QDir>
#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QTimer>
#include <QLinearGradient>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <algorithm>
#include <cstdio>

namespace {

// The logo: a small tiling of hexagons beside the product's name, the two
// together in the middle of the picture (the start screen centres the
// picture over the welcome text, so a mark drawn from the left edge stood
// to the left of the screen's middle).
QImage DrawLogo(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double r = h / 4.6;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(int(h * 0.62));
    const QString strName = QStringLiteral("Kelv Tessel");
    const QRectF name = QFontMetricsF(font).tightBoundingRect(strName);
    // The hexagons reach from 0.15 r to 4.0 r; the name starts at 4.2 r.
    const double dLeft = r * 0.15;
    const double dWidth = r * 4.2 + name.right() - dLeft;
    const double x0 = std::max(0.0, (w - dWidth) / 2.0 - dLeft);
    const QColor colours[] = {QColor(247, 148, 28), QColor(38, 132, 196), QColor(92, 176, 72), QColor(220, 64, 64)};
    int iColour = 0;
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 2; ++col) {
            const QPointF centre(x0 + r * 1.1 + col * r * 1.75 + (row ? r * 0.87 : 0.0),
                                 h / 2.0 + (row ? r * 0.78 : -r * 0.78));
            QPainterPath hex;
            for (int k = 0; k < 6; ++k) {
                const double a = qDegreesToRadians(60.0 * k + 30.0);
                const QPointF pt(centre.x() + r * 0.95 * std::cos(a), centre.y() + r * 0.95 * std::sin(a));
                k == 0 ? hex.moveTo(pt) : hex.lineTo(pt);
            }
            hex.closeSubpath();
            p.fillPath(hex, colours[iColour++ % 4]);
        }
    }
    p.setFont(font);
    p.setPen(QColor(250, 250, 250));
    const QRectF text(x0 + r * 4.2, 0, w - x0 - r * 4.2, h);
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, strName);
    return image;
}

// The frame template's picture: a 4x6 page with a border of autumn leaves
// (ellipses) around a clear window, in which the photo shows. The border
// is a ninth of the page's height wide on every side.
QImage DrawSeasonFrame(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(252, 246, 232));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const int iBorder = h / 9;
    const QColor leaves[] = {QColor(196, 86, 28), QColor(230, 150, 40), QColor(150, 50, 30), QColor(120, 140, 40)};
    int n = 0;
    auto leaf = [&](double x, double y, int iTurn) {
        p.save();
        p.translate(x, y);
        p.rotate((n * iTurn) % 180);
        p.setBrush(leaves[n % 4]);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(0, 0), iBorder * 0.45, iBorder * 0.22);
        p.restore();
        ++n;
    };
    for (int x = 0; x < w; x += iBorder / 2)
        for (int y : {iBorder / 2, h - iBorder / 2})
            leaf(x + iBorder / 4, y, 37);
    for (int y = iBorder; y < h - iBorder; y += iBorder / 2)
        for (int x : {iBorder / 2, w - iBorder / 2})
            leaf(x, y + iBorder / 4, 53);
    // The window: cleared, then outlined inside the border.
    const QRect window(iBorder, iBorder, w - 2 * iBorder, h - 2 * iBorder);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.fillRect(window, Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const int iLine = std::max(2, h / 300);
    p.setPen(QPen(QColor(150, 80, 30), iLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(window.adjusted(-iLine / 2, -iLine / 2, iLine / 2, iLine / 2));
    p.end();
    return image;
}

// The template's own page (what the template chooser previews): the frame
// on white paper.
QImage OnPaper(const QImage& frame)
{
    QImage page(frame.size(), QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter p(&page);
    p.drawImage(0, 0, frame);
    return page;
}

// A frame template's pictures beside its scene file: "print/<name>.png",
// the frame at the size of its print, and "small/<name>.png", the same at a
// quarter for the screens.
bool SaveFramePictures(const QString& strTemplate, const QImage& frame)
{
    const QFileInfo info(strTemplate);
    const QString strFolder = info.absolutePath();
    const QString strName = info.completeBaseName() + QStringLiteral(".png");
    const QImage small = frame.scaled(frame.width() / 4, frame.height() / 4, Qt::IgnoreAspectRatio,
                                      Qt::SmoothTransformation);
    return QDir().mkpath(strFolder + QStringLiteral("/print")) && QDir().mkpath(strFolder + QStringLiteral("/small")) &&
           frame.save(strFolder + QStringLiteral("/print/") + strName) &&
           small.save(strFolder + QStringLiteral("/small/") + strName);
}

// The default ID sheet: a real ID layout, made by the ID layout creator's
// own builder: 4x6 nominal, the photos side by side over the whole paper,
// four 35 x 53 mm photos without interval or border in one group, no
// conditions.
bool SaveIDSheet(const QString& strPluginFolder, const QString& strFile)
{
    idlayout::LayoutDescription d;
    if (!idlayout::DescribePaper(1, 1, false, false, 0, &d))
        return false;
    d.strWorkingFolder = strPluginFolder;
    d.iUnit = idlayout::kUnitMillimetre;
    d.iLayoutPercent = 100;
    d.iID1AreaWidth = d.iPaperWidth;
    d.iID2AreaWidth = 0;
    d.strInterval = QStringLiteral("0");
    idlayout::LayoutPhotoSize& s = d.size[0];
    s.iWidth = 350;
    s.iHeight = 530;
    s.strWidth = QStringLiteral("35");
    s.strHeight = QStringLiteral("53");
    s.strBorder = QStringLiteral("0");
    if (!idlayout::Capacity(d.iID1AreaWidth, d.iID1AreaHeight, s.iWidth, s.iHeight, 0, &s.iColumns, &s.iRows))
        return false;
    s.iCount = s.iColumns * s.iRows; // four in one row
    s.iGroupSize = s.iCount;
    s.iLeft = idlayout::CentreStart(s.iColumns, d.iID1AreaWidth, 0, s.iWidth, 0, s.iWidth, 0);
    s.iTop = idlayout::CentreStart(s.iRows, d.iID1AreaHeight, 0, s.iHeight, 0, s.iHeight, 0);
    QDir().mkpath(QFileInfo(strFile).absolutePath());
    return idlayout::WriteLayoutFile(d, strFile) == idlayout::BuildResult::Written;
}

bool SaveScene(const QString& strPluginFolder, const QString& strFile, const QImage& picture)
{
    CKVTool5 tool;
    auto* pScene = static_cast<CKvMonScene5*>(tool.CreateRZ7Class(strPluginFolder + QStringLiteral("/CKvMonScene5")));
    if (!pScene)
        return false;
    pScene->InitialMont(300, 0, picture.width(), picture.height(), 0, 0);
    QImage copy = picture;
    pScene->CreateImageFromQImage(nullptr, &copy, 4, 0, 0, 0, 0x3F, QStringLiteral("Template"), 0);
    QDir().mkpath(QFileInfo(strFile).absolutePath());
    // The thumbnail is the rendered page (what the template chooser and the
    // photo picker preview), not the map of photo windows.
    const int r = pScene->SaveFile(strFile, true, 1, true, false, 160);
    tool.ReleaseRZ7Class(&pScene);
    return r == 1;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The scene loads its documents from the program folder: the folder made here.
    if (argc >= 2)
        qputenv("TESSEL_PROGRAM_DIR", QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath().toLocal8Bit());
    QApplication app(argc, argv); // the scene is a graphics scene
    if (argc < 2) {
        std::fprintf(stderr, "usage: MakeConsoleAssets <program folder>\n");
        return 2;
    }
    // A plug-in that reports a failure in a message box must not hold the
    // build: any box is closed at once and the run fails.
    bool bBoxShown = false;
    QTimer boxCloser;
    QObject::connect(&boxCloser, &QTimer::timeout, [&bBoxShown] {
        if (QWidget* pBox = QApplication::activeModalWidget()) {
            bBoxShown = true;
            std::fprintf(stderr, "MakeConsoleAssets: %s\n", qPrintable(pBox->findChild<QLabel*>() ?
                                                             pBox->findChild<QLabel*>()->text() : QString()));
            pBox->close();
        }
    });
    boxCloser.start(50);
    const QString strFolder = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    bool bOk = DrawLogo(364, 50).save(strFolder + QStringLiteral("/logo.png"));
    bOk = DrawLogo(540, 74).save(strFolder + QStringLiteral("/logo_large.png")) && bOk;
    // The fun template's page is 1800 x 1200; its frame is printed over a
    // 4x6 photo page (1844 x 1240) and shown over the cells' pictures.
    const QString strSeason = strFolder + QStringLiteral("/Template/Frame/P4x6/Season/seasons_4603.kvs");
    bOk = SaveScene(strFolder, strSeason, OnPaper(DrawSeasonFrame(1800, 1200))) && bOk;
    bOk = SaveFramePictures(strSeason, DrawSeasonFrame(1844, 1240)) && bOk;
    bOk = SaveIDSheet(strFolder, strFolder + QStringLiteral("/Template/ID/P4x6/US/35x53mm/35x53_1x4.kvs")) && bOk;
    bOk = bOk && !bBoxShown;
    if (!bOk)
        std::fprintf(stderr, "MakeConsoleAssets: could not write every file into %s\n", argv[1]);
    return bOk ? 0 : 1;
}
