/*
 * Holds what the windows share and passes changes on by signal, so a sender needs no knowledge of
 * who listens. Fonts go into the one document style first and are announced afterwards; colours
 * and the picture are only announced, not kept.
 */
#include "context/appcontext.h"
#include "core/questiondocument.h"
#include "core/rvstyle.h"
#include "data/uDM.h"
#include "widgets/richview.h"

AppContext::AppContext(TDM &dm, Platform &platform, const AppFolders &folders, const DeploymentSettings &settings,
                       QObject *parent)
    : QObject(parent), m_dm(dm), m_platform(platform), m_folders(folders), m_settings(settings),
      m_style(new RVStyle(this))
{}

AppContext::~AppContext() = default;

QImage AppContext::paperTile()
{
    QImage tile(64, 64, QImage::Format_RGB32);
    tile.fill(QColor(252, 251, 246));
    // Specks fall where the sum divides by 29: row 0 has them at x = 0, 29 and 58, row 1 at 23 and
    // 52 (23 * 7 + 13 = 174 = 6 * 29).
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (((x * 7 + y * 13) % 29) == 0)
                tile.setPixelColor(x, y, QColor(244, 241, 230));
    return tile;
}

void AppContext::composeQuestion(RichView *view) const
{
    Table *t = &m_dm.questions();
    // A row still being inserted counts as current even when the record count is zero.
    const bool hasRecord = t->isActive() && (t->recordCount() > 0 || t->state() == DataSet::Insert);
    QuestionDocument::Content content;
    // Without a current record (an empty branch) there is no path to complain about.
    if (hasRecord) {
        content.path = m_dm.ShowTreePath(t->fieldByName(QStringLiteral("P")).asString());
        content.question = t->fieldByName(QStringLiteral("Q")).asString();
        content.answer = t->fieldByName(QStringLiteral("A")).asString();
        content = QuestionDocument::forReaders(content, t->fieldByName(QStringLiteral("Lang")).asString());
    }
    QuestionDocument::compose(view->document(), *m_style, content);
}

void AppContext::loadFonts()
{
    applyFonts(FontSettings::load(m_folders));
}

void AppContext::applyFonts(const std::array<FontSetting, 4> &values)
{
    const auto initial = FontSettings::initial();
    using G = FontSettings::Group;
    // Only these two groups reach the style, as text styles 0 and 1. Listeners get all four as
    // passed in, not the resolved values.
    const auto text = FontSettings::resolve(values[G::NormalText], initial[G::NormalText]);
    m_style->setTextStyle(0, text.family, text.pointSize, text.color);
    const auto titr = FontSettings::resolve(values[G::Titr], initial[G::Titr]);
    m_style->setTextStyle(1, titr.family, titr.pointSize, titr.color);
    emit fontsChanged(values);
}

void AppContext::applyBackgroundColors(const QColor &tree, const QColor &window)
{
    emit backgroundColorsChanged(tree, window);
}

void AppContext::announceAboutPicture(const QImage &picture)
{
    emit aboutPictureChanged(picture);
}
