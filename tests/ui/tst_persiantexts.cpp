#include "windowsupport/testmain.h"
#include "windowsupport/appsession.h"
#include "windowsupport/fakeplatform.h"
#include "support/fixture.h"
#include "editing/uPassword.h"
#include "editing/uZelkEdit.h"
#include "main/uMain.h"
#include "output/uAbout.h"
#include "search/uSearch.h"
#include "settings/uColor.h"
#include "settings/uFont.h"
#include "widgets/fontnamebox.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QtTest>

#include <functional>

using Open = std::function<QWidget *(TfMain &)>;
Q_DECLARE_METATYPE(Open)

namespace {
// Every text a window puts in front of its reader: its caption, captions of labels, buttons,
// group boxes, tabs and menu items, the entries of drop-downs (font names aside), hints and
// tooltips.
QStringList shownTexts(QWidget *window)
{
    QStringList texts{window->windowTitle()};
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    for (QWidget *w : widgets) {
        texts << w->toolTip();
        if (auto *l = qobject_cast<QLabel *>(w))
            texts << l->text();
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            texts << b->text();
        else if (auto *e = qobject_cast<QLineEdit *>(w))
            texts << e->placeholderText();
        else if (auto *c = qobject_cast<QComboBox *>(w); c && !qobject_cast<FontNameBox *>(w))
            for (int i = 0; i < c->count(); ++i)
                texts << c->itemText(i);
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            texts << g->title();
        else if (auto *t = qobject_cast<QTabWidget *>(w))
            for (int i = 0; i < t->count(); ++i)
                texts << t->tabText(i) << t->tabToolTip(i);
    }
    for (QAction *a : window->findChildren<QAction *>())
        texts << a->text() << a->toolTip();
    texts.removeAll(QString());
    return texts;
}

// What a Persian reader should not meet: Arabic Yeh, Kaf and Alef Maksura, Latin letters and
// ASCII digits. Left as they are: a file a keeper looks for, a path (set apart as left-to-right
// text), the installation's own name for its organisation, and the search hint that names the
// Arabic letters it treats as Persian ones.
QString foreignPart(QString text)
{
    text.remove(QStringLiteral("Font.ini"));
    text.remove(DeploymentSettings::defaultOrganizationName());
    text.remove(QStringLiteral("\u064A و \u06CC، \u0643 و \u06A9"));
    text.remove(QRegularExpression(QStringLiteral("\u2066[^\u2069]*\u2069")));
    if (text.startsWith(QLatin1Char('/')))
        return QString();
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == 0x064A || u == 0x0643 || u == 0x0649 || (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z')
            || (u >= 'a' && u <= 'z'))
            return QString(c);
    }
    return QString();
}
}

class TestPersianTexts : public QObject
{
    Q_OBJECT
private slots:
    void windowsSpeakPersian_data()
    {
        QTest::addColumn<Open>("window");
        QTest::newRow("main window") << Open([](TfMain &m) { return &m; });
        QTest::newRow("search") << Open([](TfMain &m) { return &m.searchWindow(); });
        QTest::newRow("editor") << Open([](TfMain &m) { return &m.editor(); });
        QTest::newRow("password") << Open([](TfMain &m) { return &m.passwordWindow(); });
        QTest::newRow("fonts") << Open([](TfMain &m) { return &m.fontWindow(); });
        QTest::newRow("colours") << Open([](TfMain &m) { return &m.colorWindow(); });
        QTest::newRow("about") << Open([](TfMain &m) { return &m.aboutWindow(); });
    }
    void windowsSpeakPersian()
    {
        QFETCH(Open, window);
        FakePlatform fake;
        Fixture fx;
        fx.addQuestion(fx.addBranch(QStringLiteral("احکام")), QStringLiteral("پرسش"), QStringLiteral("پاسخ"));
        AppSession s(fx, AppSession::Admin);
        QStringList wrong;
        for (const QString &text : shownTexts(window(s.main()))) {
            const QString part = foreignPart(text);
            if (!part.isEmpty())
                wrong << QStringLiteral("«%1» in «%2»").arg(part, text);
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    }
};

QAKB_TEST_MAIN(TestPersianTexts)
#include "tst_persiantexts.moc"
