#include "core/pictureformat.h"

#include <QBuffer>
#include <QImageReader>

namespace PictureFormat {

const char *ofColumn(const QString &column)
{
    return column.compare(QLatin1String("Logo1"), Qt::CaseInsensitive) == 0
            || column.compare(QLatin1String("Logo2"), Qt::CaseInsensitive) == 0
        ? "PNG"
        : "JPEG";
}

bool isPng(const char *format)
{
    return qstrcmp(format, "PNG") == 0;
}

QString fileFilter(const char *format)
{
    return isPng(format) ? QStringLiteral("PNG Image File (*.png)") : QStringLiteral("JPEG Image File (*.jpg *.jpeg)");
}

QImage decode(const QByteArray &bytes, const char *format)
{
    if (bytes.isEmpty())
        return QImage();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(false);
    // A large photograph (8000 x 6000 and more) is a picture too; the cap only keeps a broken
    // header from asking for absurd memory.
    reader.setAllocationLimit(1024);
    return reader.read();
}

}
