#ifndef TEMPLATE_PATHS_H
#define TEMPLATE_PATHS_H

// Paths derived from template and image paths.

#include <QString>
#include <QStringList>

// The paper-size bit of the template at templatePath, from the folder named
// after its size ("P4x6" 1, "P5x7" 2, "P6x8" 4, "P6x9" 8, "P8x10" 16,
// "P8x12" 32, "P6xN" 64, compared exactly): for kind 1 the fourth part of
// the path from the end (at least eight parts), for kind 2 the third (at
// least seven parts). 0 for a missing file, too few parts, another name or
// another kind. Empty parts (doubled separators) count.
int TemplatePaperCode(QString templatePath, int kind);

// The path of a prepared rendition of an image: its folder + "/print/" when
// kind starts with "p", else "/small/", + its base name + ".png".
QString SmallPrintPath(const QString& imagePath, const QString& kind);

// The frame pictures that a frame template's prints and screens read beside
// its scene file, "print/<name>.png" and "small/<name>.png", which are
// missing or are no pictures; empty when both can be read. A template
// without them would print its photos without their frame.
QStringList MissingFramePictures(const QString& strTemplate);

// Whether the frame picture at strPicture is a file that reads as a picture
// with sides (the judge of MissingFramePictures, for one picture).
bool FramePictureReadable(const QString& strPicture);

#endif
