// Draws the pool skin's pictures into a skin folder at build time:
//   DefaultThumb.png  a file without a thumbnail      Folder.png, UpFolder.png  folder entries
//   PoorMark.png      the low-resolution mark         IP.png, BigIP.png         the marked-item picture
//   Mark.png          the badge of items with copies
// and, with --buttons, the flash buttons' three states (Pre*.png, Next*.png).
//
// Usage: MakePoolSkins <skin folder> [--buttons]

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

QImage NewPicture(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A grey sheet with a small mountain and sun: a picture not read yet.
QImage DrawDefaultThumb()
{
    QImage image(240, 180, QImage::Format_RGB32);
    image.fill(QColor(88, 92, 98));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(150, 154, 160), 4));
    p.drawRect(QRectF(30, 30, 180, 120));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(150, 154, 160));
    QPainterPath hill;
    hill.moveTo(40, 140);
    hill.lineTo(100, 75);
    hill.lineTo(135, 110);
    hill.lineTo(160, 90);
    hill.lineTo(200, 140);
    hill.closeSubpath();
    p.drawPath(hill);
    p.drawEllipse(QPointF(170, 62), 12, 12);
    return image;
}

// A folder; with bUp an arrow pointing up on it.
QImage DrawFolder(bool bUp)
{
    QImage image(240, 180, QImage::Format_RGB32);
    image.fill(QColor(60, 64, 70));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(232, 176, 64));
    p.drawRoundedRect(QRectF(40, 40, 70, 30), 6, 6);
    p.setBrush(QColor(247, 196, 84));
    p.drawRoundedRect(QRectF(40, 55, 160, 95), 8, 8);
    if (bUp) {
        p.setBrush(QColor(60, 64, 70));
        QPainterPath arrow;
        arrow.moveTo(120, 70);
        arrow.lineTo(150, 105);
        arrow.lineTo(132, 105);
        arrow.lineTo(132, 135);
        arrow.lineTo(108, 135);
        arrow.lineTo(108, 105);
        arrow.lineTo(90, 105);
        arrow.closeSubpath();
        p.drawPath(arrow);
    }
    return image;
}

// A warning triangle with an exclamation mark.
QImage DrawPoorMark()
{
    QImage image = NewPicture(28, 26);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath tri;
    tri.moveTo(14, 1);
    tri.lineTo(27, 25);
    tri.lineTo(1, 25);
    tri.closeSubpath();
    p.fillPath(tri, QColor(230, 40, 40));
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(14, 9), QPointF(14, 16));
    p.drawPoint(QPointF(14, 21));
    return image;
}

// A star: the marked item.
QImage DrawMarkStar(int iSize)
{
    QImage image = NewPicture(iSize, iSize);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath star;
    const double c = iSize / 2.0, r1 = iSize * 0.48, r2 = iSize * 0.2;
    for (int k = 0; k < 10; ++k) {
        const double a = -M_PI / 2 + k * M_PI / 5;
        const double r = (k % 2) ? r2 : r1;
        const QPointF pt(c + r * std::cos(a), c + r * std::sin(a));
        k == 0 ? star.moveTo(pt) : star.lineTo(pt);
    }
    star.closeSubpath();
    p.fillPath(star, QColor(255, 210, 40));
    p.setPen(QPen(QColor(120, 80, 0), 1));
    p.drawPath(star);
    return image;
}

// The badge of items with copies: an orange disc with a white tick.
QImage DrawCopiesBadge()
{
    QImage image = NewPicture(26, 26);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 128, 0));
    p.drawEllipse(QRectF(1, 1, 24, 24));
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(7, 13), QPointF(11, 18), QPointF(19, 8)}));
    return image;
}

// A flash button: a rounded bar with a chevron pointing left or right.
QImage DrawButton(bool bNext, int iState)
{
    QImage image = NewPicture(48, 80);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = iState == 2 ? QColor(255, 150, 40) : iState == 3 ? QColor(110, 110, 110) : QColor(40, 120, 200);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(1, 1, 46, 78), 10, 10);
    p.setPen(QPen(iState == 3 ? QColor(170, 170, 170) : Qt::white, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (bNext)
        p.drawPolyline(QPolygonF({QPointF(18, 22), QPointF(32, 40), QPointF(18, 58)}));
    else
        p.drawPolyline(QPolygonF({QPointF(30, 22), QPointF(16, 40), QPointF(30, 58)}));
    return image;
}

bool Save(const QImage& image, const QString& strPath)
{
    if (image.save(strPath, "PNG"))
        return true;
    std::fprintf(stderr, "MakePoolSkins: cannot write %s\n", qPrintable(strPath));
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: MakePoolSkins <skin folder> [--buttons]\n");
        return 2;
    }
    const QString strDir = QString::fromLocal8Bit(argv[1]);
    const bool boButtons = argc > 2 && QByteArray(argv[2]) == "--buttons";
    QDir().mkpath(strDir);
    bool ok = Save(DrawDefaultThumb(), strDir + "/DefaultThumb.png") && Save(DrawFolder(false), strDir + "/Folder.png") &&
              Save(DrawFolder(true), strDir + "/UpFolder.png") && Save(DrawPoorMark(), strDir + "/PoorMark.png") &&
              Save(DrawMarkStar(22), strDir + "/IP.png") && Save(DrawMarkStar(34), strDir + "/BigIP.png") &&
              Save(DrawCopiesBadge(), strDir + "/Mark.png");
    if (boButtons) {
        const char* states[3] = {"Normal", "Focus", "Disable"};
        for (int k = 0; k < 3; ++k) {
            ok = ok && Save(DrawButton(false, k + 1), strDir + QStringLiteral("/Pre%1.png").arg(states[k]));
            ok = ok && Save(DrawButton(true, k + 1), strDir + QStringLiteral("/Next%1.png").arg(states[k]));
        }
    }
    return ok ? 0 : 1;
}
