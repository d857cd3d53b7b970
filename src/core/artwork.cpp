/*
 * Draws the program's pictures from SVG resources at a requested size and encodes those that a
 * knowledge base stores. The drawing functions turn an enum value into a resource name, a size and
 * a fit, and render() does the painting. storedPictureBytes() writes a tag into the main and entry
 * pictures before encoding them. builtInTag() later reads that tag, or recognises an untagged
 * picture by comparing small copies, and builtInContent() turns the tag into the outline of the
 * drawn part.
 */
#include "core/artwork.h"
#include "core/pictureformat.h"
#include "core/version.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

// The resources of a static library are registered by hand, outside any namespace.
static void registerArtwork()
{
    // The initialiser of a function's static runs once, at the first call, so render() can call
    // this each time at almost no cost.
    static const bool registered = [] {
        Q_INIT_RESOURCE(artwork);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace Artwork {

namespace {

// These sizes serve both for drawing and for recognising stored pictures. With another size,
// builtInTag() no longer matches untagged pictures of the old one, and the rectangles in
// builtInContent(), given in these pixels, have to follow.
constexpr QSize kMainPictureSize(950, 742);
constexpr QSize kLoginPictureSize(600, 520);

enum class Fit {
    Stretch,  // the drawing fills the size given
    Centred,  // a round or square drawing keeps its shape, centred in the size given
};

// Renders artwork/<name>.svg, kept in the program's resources, at the size given. The text
// "{version}" in a picture is the program's version caption.
QImage render(const QString &name, const QSize &size, Fit fit = Fit::Stretch)
{
    // Must come before the file is opened, since the ":/artwork/" paths exist only once the
    // resources are registered.
    registerArtwork();
    QFile file(QStringLiteral(":/artwork/") + name + QStringLiteral(".svg"));
    // A size with a zero or negative side, or a name without a resource, gives a null image.
    if (size.isEmpty() || !file.open(QIODevice::ReadOnly))
        return QImage();
    QByteArray svg = file.readAll();
    // The caption goes into XML, so characters such as "&" and "<" must be escaped or the picture
    // would no longer parse.
    svg.replace("{version}", Version::persianCaption().toHtmlEscaped().toUtf8());
    QSvgRenderer renderer(svg);
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; without the fill they would show wherever the drawing
    // does not reach.
    img.fill(Qt::transparent);
    QRectF target(QPointF(0, 0), QSizeF(size));
    if (fit == Fit::Centred) {
        // The largest square that fits is centred. For 120 x 40 the side is 40, and the target
        // starts at x = (120 - 40) / 2 = 40 and y = 0.
        const qreal side = qMin(size.width(), size.height());
        target = QRectF((size.width() - side) / 2, (size.height() - side) / 2, side, side);
    }
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    renderer.render(&p, target);
    return img;
}

// A picture that covers its whole rectangle.
QImage opaque(const QString &name, const QSize &size)
{
    // Drops the alpha channel, which JPEG, the format these pictures are stored in, could not
    // keep.
    return render(name, size).convertToFormat(QImage::Format_RGB32);
}

// The resource name below buttons/, without the "-hover" ending that button() may add, and how the
// drawing fits a size of other proportions.
struct Design
{
    const char *file;
    Fit fit;
};

Design designOf(Button which)
{
    switch (which) {
    case Button::Enter:
    case Button::SignIn: return {"enter", Fit::Stretch};
    case Button::About: return {"about", Fit::Centred};
    case Button::Search: return {"search", Fit::Centred};
    case Button::Font: return {"font", Fit::Centred};
    case Button::WebSite1:
    case Button::WebSite2: return {"web-site", Fit::Centred};
    case Button::Magnifier: return {"magnifier", Fit::Centred};
    case Button::NextHit: return {"next-hit", Fit::Stretch};
    case Button::PreviousHit: return {"previous-hit", Fit::Stretch};
    case Button::Exit: return {"exit", Fit::Stretch};
    case Button::Minimize: return {"minimize", Fit::Stretch};
    case Button::View: return {"view", Fit::Stretch};
    // In a right-to-left reading order the next question lies to the left.
    case Button::NextQuestion: return {"next-question", Fit::Stretch};
    case Button::PreviousQuestion: return {"previous-question", Fit::Stretch};
    case Button::BackToList: return {"back-to-list", Fit::Stretch};
    case Button::Close: return {"close", Fit::Centred};
    case Button::NewQuestion: return {"new-question", Fit::Stretch};
    case Button::DeleteItem: return {"delete", Fit::Stretch};
    case Button::EditItem: return {"edit", Fit::Stretch};
    case Button::MoveToBranch: return {"move-to-branch", Fit::Stretch};
    case Button::ArrowUp: return {"arrow-up", Fit::Stretch};
    case Button::ArrowDown: return {"arrow-down", Fit::Stretch};
    case Button::ArrowRight: return {"arrow-right", Fit::Stretch};
    case Button::InsertBranch: return {"insert-branch", Fit::Stretch};
    }
    // Reached only by a value outside the enumeration. An enumerator added without a case would
    // end here too and show the view button's picture.
    return {"view", Fit::Stretch};
}

const char *menuIconFile(MenuIcon which)
{
    switch (which) {
    case MenuIcon::AboutCentre: return "about-centre";
    case MenuIcon::WebSites: return "web-sites";
    case MenuIcon::Page: return "page";
    case MenuIcon::FieldsOfAnswering: return "fields-of-answering";
    case MenuIcon::Print: return "print";
    case MenuIcon::Copy: return "copy";
    case MenuIcon::Save: return "save";
    case MenuIcon::Pictures: return "pictures";
    case MenuIcon::Colours: return "colours";
    case MenuIcon::Exit: return "exit";
    case MenuIcon::Password: return "password";
    }
    // The fallback for a number outside the menu pictures, which menuIcon(int) can pass in.
    return "page";
}

// The ending shared by the "hit-" and "page-" drawings, so both sets need a file for each of these
// names.
QString stepName(Step which)
{
    switch (which) {
    case Step::First: return QStringLiteral("first");
    case Step::Prior: return QStringLiteral("prior");
    case Step::Next: return QStringLiteral("next");
    case Step::Last: return QStringLiteral("last");
    }
    return QStringLiteral("next");
}

}  // namespace

QImage storedPicture(Picture which)
{
    switch (which) {
    case Picture::Login: return opaque(QStringLiteral("pictures/login"), kLoginPictureSize);
    case Picture::Main: return opaque(QStringLiteral("pictures/main"), kMainPictureSize);
    case Picture::NullPage: return opaque(QStringLiteral("pictures/null-page"), QSize(495, 340));
    case Picture::About: return opaque(QStringLiteral("pictures/about"), QSize(870, 210));
    // The logos go through render() directly and keep their transparency, which is why they need
    // PNG.
    case Picture::Logo1: return render(QStringLiteral("pictures/logo"), QSize(220, 164));
    case Picture::Logo2: return render(QStringLiteral("pictures/logo-hover"), QSize(220, 164));
    }
    return QImage();
}

QString storedPictureColumn(Picture which)
{
    switch (which) {
    case Picture::Login: return QStringLiteral("Login");
    case Picture::Main: return QStringLiteral("Main");
    case Picture::NullPage: return QStringLiteral("NullPage");
    case Picture::About: return QStringLiteral("About");
    case Picture::Logo1: return QStringLiteral("Logo1");
    case Picture::Logo2: return QStringLiteral("Logo2");
    }
    return QString();
}

const char *storedPictureFormat(Picture which)
{
    return PictureFormat::ofColumn(storedPictureColumn(which));
}

// The header's extern declaration gives this constant external linkage; a const at namespace scope
// would otherwise be local to its source file. The text is written into stored pictures, so a
// changed key would not find the tags already there.
const char *const kBuiltInKey = "qakb-artwork";

// The rectangles are x, y, width and height. Main spans 58 to 892 of 950 across and 12 to 732 of
// 742 down, leaving margins of 58 at the sides, 12 above and 10 below. Login leaves 12 on each
// side of 600 x 520.
QPainterPath builtInContent(const QString &tag)
{
    QPainterPath path;
    if (tag == QLatin1String("Main"))
        path.addRoundedRect(QRectF(58, 12, 834, 720), 18, 18);
    else if (tag == QLatin1String("Login"))
        path.addRoundedRect(QRectF(12, 12, 576, 496), 18, 18);
    return path;
}
QString builtInTag(const QImage &picture)
{
    // A tag that is present is returned as it stands, even an unfamiliar one, for which
    // builtInContent() gives an empty path. A null picture gives an empty tag.
    const QString tag = picture.text(QLatin1String(kBuiltInKey));
    if (!tag.isEmpty() || picture.isNull())
        return tag;
    // Stored before the tags: the program's own picture, as far as a small copy of it shows.
    // Only a picture of the drawing's size is compared, so others cost no drawing at all.
    struct Known
    {
        Picture which;
        QSize size;
    };
    static const Known known[] = {{Picture::Main, kMainPictureSize}, {Picture::Login, kLoginPictureSize}};
    static QImage smallCopies[2];  // made at the first comparison, on the window thread
    for (int i = 0; i < 2; ++i) {
        // The size must match exactly.
        if (picture.size() != known[i].size)
            continue;
        // Whole-number division: 950 x 742 becomes 59 x 46, and 600 x 520 becomes 37 x 32. Scaling
        // down also averages out fine detail, so that compression noise weighs less.
        const QSize small(known[i].size.width() / 16, known[i].size.height() / 16);
        QImage &a = smallCopies[i];
        if (a.isNull())
            a = storedPicture(known[i].which)
                    .scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                    .convertToFormat(QImage::Format_RGB32);
        // Both copies have the same size and 32-bit format, which the pixel-by-pixel walk over
        // their scan lines relies on.
        const QImage b = picture.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_RGB32);
        qint64 difference = 0;
        for (int y = 0; y < small.height(); ++y) {
            const QRgb *p = reinterpret_cast<const QRgb *>(a.constScanLine(y));
            const QRgb *q = reinterpret_cast<const QRgb *>(b.constScanLine(y));
            for (int x = 0; x < small.width(); ++x)
                difference += qAbs(qRed(p[x]) - qRed(q[x])) + qAbs(qGreen(p[x]) - qGreen(q[x]))
                    + qAbs(qBlue(p[x]) - qBlue(q[x]));
        }
        // A few levels a channel on average: JPEG noise and small changes of the drawing.
        if (difference <= qint64(small.width()) * small.height() * 3 * 6)
            return storedPictureColumn(known[i].which);
    }
    return QString();
}

QByteArray storedPictureBytes(Picture which)
{
    // Held as a QByteArray so that the comparison with "PNG" compares characters, not pointers. A
    // quality of -1 leaves the choice to the image writer.
    const QByteArray format = storedPictureFormat(which);
    // The about outline is cut from exact pixel colours, so that picture is stored at full quality.
    const int quality = format == "PNG" ? -1 : (which == Picture::About ? 100 : 92);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImage picture = storedPicture(which);
    // The text must be set before save(), which writes it along with the pixels. The values must
    // be the names builtInContent() tests for; the other pictures get no tag.
    if (which == Picture::Main)
        picture.setText(QLatin1String(kBuiltInKey), QStringLiteral("Main"));
    else if (which == Picture::Login)
        picture.setText(QLatin1String(kBuiltInKey), QStringLiteral("Login"));
    picture.save(&buffer, format.constData(), quality);
    return bytes;
}

QImage button(Button which, const QSize &size, bool hover)
{
    // Normal and hover pictures share one fit, so the shape stays in place when the pointer
    // enters.
    const Design design = designOf(which);
    const QString name = QStringLiteral("buttons/") + QLatin1String(design.file);
    return render(hover ? name + QStringLiteral("-hover") : name, size, design.fit);
}

QImage menuIcon(MenuIcon which)
{
    return render(QStringLiteral("menu/") + QLatin1String(menuIconFile(which)), QSize(25, 25));
}

QImage menuIcon(int index)
{
    // The cast accepts any integer, since a scoped enumeration is based on int; menuIconFile()
    // deals with the unknown ones.
    return menuIcon(MenuIcon(index));
}

QImage treeIcon(int index)
{
    return treeIcon(index == int(TreeIcon::SelectedNode) ? TreeIcon::SelectedNode : TreeIcon::Node);
}

QImage treeIcon(TreeIcon which)
{
    return render(which == TreeIcon::SelectedNode ? QStringLiteral("tree/selected-node") : QStringLiteral("tree/node"),
                  QSize(16, 16));
}

QImage hitStepIcon(Step which)
{
    return render(QStringLiteral("steps/hit-") + stepName(which), QSize(17, 15));
}

QIcon pageStepIcon(Step which)
{
    const QImage img = render(QStringLiteral("steps/page-") + stepName(which), QSize(22, 22));
    QIcon icon(QPixmap::fromImage(img));
    // Disabled: grey and faint.
    QImage grey = img.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_ARGB32);
    // Greyscale has no alpha channel, so the transparency is taken again from the coloured
    // picture, at a third of its strength: 255 becomes 85, and 0 stays 0, keeping the surroundings
    // clear.
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x) {
            QColor c = grey.pixelColor(x, y);
            c.setAlpha(img.pixelColor(x, y).alpha() / 3);
            grey.setPixelColor(x, y, c);
        }
    // With a picture of its own for the disabled state, the icon does not use the one Qt would
    // generate from the normal picture.
    icon.addPixmap(QPixmap::fromImage(grey), QIcon::Disabled);
    return icon;
}

}
