#include "EditDialogShots.h"

#include "CImageProcessDialog5.h"
#include "CKvListItem5.h"
#include "CKvMonView5.h"
#include "KVTool5.h"
#include "MinilabDialogs.h"
#include "MinilabWork.h"
#include "TesselPlaces.h"

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QScreen>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace {

// A photo-like picture: a sky, a ground and a sun.
QImage Scenery(int w, int h, QColor sky, QColor ground)
{
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, sky.lighter(140));
    g.setColorAt(0.6, sky);
    g.setColorAt(0.61, ground);
    g.setColorAt(1, ground.darker(160));
    p.fillRect(image.rect(), g);
    QRadialGradient sun(w * 0.7, h * 0.3, h * 0.15);
    sun.setColorAt(0, QColor(255, 250, 200));
    sun.setColorAt(1, QColor(255, 200, 60, 0));
    p.setBrush(sun);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(w * 0.7, h * 0.3), h * 0.15, h * 0.15);
    p.setBrush(QColor(40, 90, 40));
    p.drawEllipse(QPointF(w * 0.25, h * 0.62), w * 0.12, h * 0.08);
    return image;
}

} // namespace

bool ShootEditDialog(const QString& strOut, const QString& strSize,
                     const std::function<bool(QWidget*, const QString&)>& shoot)
{
    QTemporaryDir dir;
    const QString strProgram = tessel::ProgramFolder();
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    const QList<QImage> pictures = {Scenery(1800, 1200, QColor(90, 150, 220), QColor(120, 170, 80)),
                                    Scenery(1200, 1800, QColor(220, 140, 90), QColor(150, 120, 70)),
                                    Scenery(1500, 1500, QColor(120, 120, 200), QColor(80, 150, 160))};
    auto pWork = std::make_unique<MINILAB_WORK_INFO>();
    CKVTool5 tool;
    pWork->pItemList = static_cast<CKvListItem5*>(tool.CreateRZ7Class(strProgram + QStringLiteral("/CKVListItem5")));
    if (!pWork->pItemList)
        return false;
    pWork->pItemList->SetAutoReadThumb(false);
    pWork->pItemList->Initial(dir.path(), strProgram + QStringLiteral("/CKvImgRW5"));
    const char* const names[3] = {"landscape.jpg", "portrait.jpg", "square.jpg"};
    for (int i = 0; i < 3; ++i) {
        const QString strPath = dir.path() + QLatin1Char('/') + QLatin1String(names[i]);
        pictures[i].save(strPath, "JPEG", 90);
        pWork->pItemList->AddFile(strPath);
    }
    pWork->boSize[0] = pWork->boSize[1] = true;
    pWork->iCopies[0] = 1;
    pWork->iCopies[1] = 2;
    QList<MINILAB_WORK_INFO*> works{pWork.get()};
    int iCurrent = 0;
    int iEditCounter = 2;
    MINILAB_IMAGEDLG_INFO info;
    info.pEditWorkList = &works;
    info.piCurrentWork = &iCurrent;
    info.piEditCounter = &iEditCounter;
    info.strAppFolder = strProgram;
    bool bOk = true;
    for (int page = 0; page < 3; ++page) {
        info.iItemIndex = page;
        CImageProcessDialog5 dialog(&info, screen.width(), screen.height(), nullptr, Qt::FramelessWindowHint);
        dialog.setGeometry(0, 0, screen.width(), screen.height());
        QMetaObject::invokeMethod(&dialog, "slotInitItem");
        dialog.findChild<QTabWidget*>(QStringLiteral("FunctionTab"))->setCurrentIndex(page);
        bOk = shoot(&dialog, strOut + QStringLiteral("/edit-page%1-").arg(page) + strSize + QStringLiteral(".png"))
              && bOk;
    }
    // Adjusted pictures: saturation, contrast and gamma set; auto colour on;
    // page 1 turned by 12 degrees and zoomed in; page 2 with a red eye
    // corrected.
    struct Adjusted
    {
        const char* name;
        int iPicture;
        int iPage;
        std::function<void(CImageProcessDialog5*)> edit;
    };
    const Adjusted shots[] = {
        {"edit-adjusted-", 0, 0,
         [](CImageProcessDialog5* d) {
             d->findChild<QSlider*>(QStringLiteral("saturationSlider"))->setValue(-60);
             d->findChild<QSlider*>(QStringLiteral("contrastSlider"))->setValue(30);
             d->findChild<QLineEdit*>(QStringLiteral("gammaEdit"))->setText(QStringLiteral("1.40"));
         }},
        {"edit-autocolour-", 1, 0,
         [](CImageProcessDialog5* d) { d->findChild<QPushButton*>(QStringLiteral("autoColorButton"))->click(); }},
        {"edit-rotated-", 2, 1,
         [](CImageProcessDialog5* d) {
             auto* pRight = d->findChild<QPushButton*>(QStringLiteral("RotateRightButton"));
             for (int i = 0; i < 12; ++i)
                 pRight->click();
             auto* pZoom = d->findChild<QPushButton*>(QStringLiteral("ImageZoomInButton"));
             for (int i = 0; i < 10; ++i)
                 pZoom->click();
         }},
        {"edit-redeye-", 0, 2,
         [](CImageProcessDialog5* d) {
             auto* pView = static_cast<CKvMonView5*>(d->findChild<QGraphicsView*>());
             pView->SetRedEyeCircle(150, 180, 14);
             d->findChild<QPushButton*>(QStringLiteral("applyRedEyeButton"))->click();
             pView->SetRedEyeCircle(330, 180, 14);
         }}};
    for (const Adjusted& shot : shots) {
        info.iItemIndex = shot.iPicture;
        CImageProcessDialog5 dialog(&info, screen.width(), screen.height(), nullptr, Qt::FramelessWindowHint);
        dialog.setGeometry(0, 0, screen.width(), screen.height());
        QMetaObject::invokeMethod(&dialog, "slotInitItem");
        dialog.findChild<QTabWidget*>(QStringLiteral("FunctionTab"))->setCurrentIndex(shot.iPage);
        shot.edit(&dialog);
        bOk = shoot(&dialog, strOut + QLatin1Char('/') + QLatin1String(shot.name) + strSize + QStringLiteral(".png"))
              && bOk;
    }
    return bOk;
}
