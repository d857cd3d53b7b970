#pragma once
#include <QByteArray>
#include <QImage>
#include <QString>

// The format of each stored picture, by its tbPic column: the two logos are PNG (they have
// transparent parts), every other picture is JPEG. Used to store, read and offer a picture.
namespace PictureFormat {

// "PNG" for Logo1 and Logo2 (in any letter case), "JPEG" for any other column.
const char *ofColumn(const QString &column);
bool isPng(const char *format);
// The file dialog's filter: "PNG Image File (*.png)" or "JPEG Image File (*.jpg *.jpeg)".
QString fileFilter(const char *format);
// Decodes stored bytes as the format only; a null image when the bytes are empty or are not a
// picture in that format.
QImage decode(const QByteArray &bytes, const char *format);

}
