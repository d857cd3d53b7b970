/*
 * Turns plain inputs into the answers a preview or save window needs: a file name, a write result,
 * a zoom request, button states, a target page. No function relies on an earlier call, so they can
 * be used in any order. Only writeFile() touches a document on disk, and only applyFontSettings()
 * changes an object handed to it.
 */
#include "core/documentoutput.h"
#include "core/appearance.h"
#include "core/fontsettings.h"
#include "core/rvstyle.h"

#include <QRegularExpression>
#include <QSaveFile>

namespace DocumentOutput {

const int kMinZoom = 10;
const int kMaxZoom = 500;

QFont baseFont()
{
    return Appearance::baseFont();
}

QString saveCommandText()
{
    return QStringLiteral("ذخیره در پرونده");
}

QString rtfFilter()
{
    return QStringLiteral("سند متن غنی (*.rtf)");
}

QString rtfFileName(const QString &chosen)
{
    // Either separator counts, whichever comes last. With none, lastIndexOf gives -1 and the name
    // starts at 0.
    const int slash = std::max(chosen.lastIndexOf(QLatin1Char('/')), chosen.lastIndexOf(QLatin1Char('\\')));
    const int nameStart = slash + 1;
    const int dot = chosen.lastIndexOf(QLatin1Char('.'));
    // "/a.b/report" has its last dot at 2 and its name at 5, so it becomes "/a.b/report.rtf". The
    // comparison is strict so that ".notes" becomes ".notes.rtf", while "exam.v2.doc" becomes
    // "exam.v2.rtf".
    if (dot > nameStart)
        return chosen.left(dot) + QStringLiteral(".rtf");
    return chosen + QStringLiteral(".rtf");
}

WriteResult writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return WriteResult::CannotOpen;
    // A short write, as on a full disk, must not reach commit(), which would put the cut file in
    // place of the old one.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return WriteResult::CannotWrite;
    }
    return file.commit() ? WriteResult::Written : WriteResult::CannotWrite;
}

ZoomRequest parseZoom(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Starts as OutOfRange, so each return that sets no kind reports that.
    ZoomRequest r;
    if (trimmed == QStringLiteral("عرض صفحه")) {
        r.kind = ZoomRequest::FitWidth;
        return r;
    }
    if (trimmed == QStringLiteral("تمام صفحه")) {
        r.kind = ZoomRequest::FitPage;
        return r;
    }
    QString number = trimmed;
    // One sign is taken off and nothing trimmed after it: "150%" reads as 150, but "150 %" leaves
    // "150 " and counts as 0.
    if (number.endsWith(QLatin1Char('%')))
        number.chop(1);
    // A decimal integer in ASCII digits; anything else counts as 0.
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    int value = 0;
    if (decimal.match(number).hasMatch()) {
        bool ok = false;
        // Digits too many for an int clear ok; the 0 that follows lies below kMinZoom and is
        // refused there.
        value = number.toInt(&ok, 10);
        if (!ok)
            value = 0;
    }
    if (value < kMinZoom || value > kMaxZoom)
        return r;
    r.kind = ZoomRequest::Percent;
    r.percent = value;
    return r;
}

PageButtons pageButtons(int currentPage, int pageCount)
{
    PageButtons b;
    // On page 1 of 1 all four stay disabled.
    b.first = b.prior = currentPage != 1;
    b.next = b.last = currentPage != pageCount;
    return b;
}

int pageForButton(int tag, int currentPage, int pageCount)
{
    switch (tag) {
    case FirstPage: return 1;
    // Clamped, so Prior on page 1 stays there and Next on 7 of 7 stays on 7.
    case PriorPage: return std::max(1, currentPage - 1);
    case NextPage: return std::min(pageCount, currentPage + 1);
    case LastPage: return pageCount;
    default: return currentPage;
    }
}

QString pageStatus(int currentPage, int pageCount)
{
    return QStringLiteral("%1 از %2").arg(currentPage).arg(pageCount);
}

void applyFontSettings(RVStyle *style, const QString &fontIniPath)
{
    // read() takes this one file only; a reader's own fonts come in through the other overload.
    applyFontSettings(style, FontSettings::read(fontIniPath));
}

void applyFontSettings(RVStyle *style, const std::array<FontSetting, 4> &values)
{
    const auto initial = FontSettings::initial();
    using G = FontSettings::Group;
    // Each field falls back on its own, so a bad colour does not cost the chosen font or size.
    const auto text = FontSettings::resolve(values[G::NormalText], initial[G::NormalText]);
    style->setTextStyle(RVStyle::NormalText, text.family, text.pointSize, text.color);
    const auto titr = FontSettings::resolve(values[G::Titr], initial[G::Titr]);
    style->setTextStyle(RVStyle::Heading, titr.family, titr.pointSize, titr.color);
}

}
