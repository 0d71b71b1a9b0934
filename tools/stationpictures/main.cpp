// Draws the station's pictures: the printer of a list entry in colour
// ("printerN.PNG") and greyed for a printer that is off-line
// ("printerG.PNG"), and the picture sign that the file dialog shows for a
// photo until its thumbnail is drawn ("DefaultThumb.PNG").
// Usage: StationPictures <output folder>

#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

// A dye-sublimation photo printer seen from the front and a little above:
// a body with a top lid, a front panel with a status window, and a print
// coming out of the slot.
QImage DrawPrinter(bool bGrey)
{
    const int kSize = 128;
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    const QColor body = bGrey ? QColor(150, 150, 150) : QColor(58, 96, 160);
    const QColor bodyDark = bGrey ? QColor(110, 110, 110) : QColor(34, 60, 110);
    const QColor lid = bGrey ? QColor(185, 185, 185) : QColor(98, 140, 205);
    const QColor outline = bGrey ? QColor(90, 90, 90) : QColor(20, 36, 70);

    // The print coming out at the top, behind the lid.
    QPainterPath paper;
    paper.addRect(QRectF(34, 10, 60, 34));
    p.setPen(QPen(outline, 2));
    p.setBrush(QColor(250, 250, 250));
    p.drawPath(paper);
    if (!bGrey) {
        // A small landscape on the print: sky, hill and sun.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(140, 200, 240));
        p.drawRect(QRectF(38, 14, 52, 18));
        p.setBrush(QColor(90, 170, 80));
        QPainterPath hill;
        hill.moveTo(38, 32);
        hill.quadTo(58, 18, 90, 30);
        hill.lineTo(90, 32);
        hill.closeSubpath();
        p.drawPath(hill);
        p.setBrush(QColor(250, 200, 60));
        p.drawEllipse(QPointF(80, 19), 4, 4);
    }

    // The lid.
    QPainterPath top;
    top.moveTo(14, 48);
    top.lineTo(26, 34);
    top.lineTo(102, 34);
    top.lineTo(114, 48);
    top.closeSubpath();
    p.setPen(QPen(outline, 2));
    p.setBrush(lid);
    p.drawPath(top);

    // The body with a soft gradient.
    QLinearGradient gradient(0, 48, 0, 112);
    gradient.setColorAt(0, body);
    gradient.setColorAt(1, bodyDark);
    p.setBrush(gradient);
    p.drawRoundedRect(QRectF(12, 48, 104, 64), 6, 6);

    // Paper slot and status window.
    p.setBrush(bodyDark.darker(130));
    p.drawRoundedRect(QRectF(26, 60, 76, 8), 3, 3);
    p.setBrush(bGrey ? QColor(200, 200, 200) : QColor(190, 230, 210));
    p.drawRoundedRect(QRectF(24, 78, 40, 20), 3, 3);
    // Two buttons.
    p.setBrush(bGrey ? QColor(170, 170, 170) : QColor(230, 230, 235));
    p.drawEllipse(QPointF(80, 88), 6, 6);
    p.drawEllipse(QPointF(98, 88), 6, 6);
    // Feet.
    p.setPen(Qt::NoPen);
    p.setBrush(outline);
    p.drawRect(QRectF(20, 112, 14, 4));
    p.drawRect(QRectF(94, 112, 14, 4));
    p.end();
    return image;
}

// A grey picture sign: a framed print with a mountain and a sun, drawn in
// shades of grey so that it reads as "picture still coming".
QImage DrawDefaultThumb()
{
    const int kSize = 128;
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor outline(120, 120, 120);
    p.setPen(QPen(outline, 3));
    p.setBrush(QColor(236, 236, 236));
    p.drawRoundedRect(QRectF(14, 24, 100, 80), 6, 6);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(205, 205, 205));
    p.drawRect(QRectF(24, 34, 80, 60));
    p.setBrush(QColor(150, 150, 150));
    QPainterPath hills;
    hills.moveTo(24, 94);
    hills.lineTo(50, 58);
    hills.lineTo(66, 76);
    hills.lineTo(78, 64);
    hills.lineTo(104, 94);
    hills.closeSubpath();
    p.drawPath(hills);
    p.setBrush(QColor(250, 250, 250));
    p.drawEllipse(QPointF(86, 48), 7, 7);
    p.end();
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const QString strFolder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(strFolder);
    bool bOk = DrawPrinter(false).save(strFolder + QStringLiteral("/printerN.PNG"), "PNG");
    bOk = DrawPrinter(true).save(strFolder + QStringLiteral("/printerG.PNG"), "PNG") && bOk;
    bOk = DrawDefaultThumb().save(strFolder + QStringLiteral("/DefaultThumb.PNG"), "PNG") && bOk;
    return bOk ? 0 : 1;
}
