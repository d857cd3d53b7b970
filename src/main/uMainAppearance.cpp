/*
 * Opens the font and colour windows and puts chosen fonts and colours on the main window's
 * widgets. The two apply functions take plain values and first resolve them, fonts against their
 * initial settings and colours against the application palette. Each then changes a copy of the
 * widget's font or palette and sets it back, so the other attributes and roles stay as they were.
 */
#include "main/uMain.h"
#include "context/appcontext.h"
#include "main/readonlyrefusal.h"
#include "core/colortext.h"
#include "widgets/datatree.h"
#include "core/fontsettings.h"
#include "widgets/richview.h"
#include "core/rvstyle.h"
#include "widgets/shadedgrid.h"
#include "settings/uColor.h"
#include "data/uDM.h"
#include "settings/uFont.h"
#include "widgets/buttonedit.h"

#include <QAction>
#include <QApplication>

void TfMain::wireAppearance()
{
    // AdvGlowButton3 is connected where the button is built.
    connect(N15, &QAction::triggered, this, &TfMain::N15Click);
}

void TfMain::AdvGlowButton3Click()
{
    fontWindow().exec();
}

void TfMain::N15Click()
{
    // A refusal ends the click before the colour window is asked for.
    if (refusedAsReadOnly(m_context, this))
        return;
    colorWindow().exec();
}

// The array is indexed by FontSettings::Group. Of its four entries only List and Tree are read
// here; the question view is just asked to repaint.
void TfMain::applyFonts(const std::array<FontSetting, 4> &values)
{
    const auto initial = FontSettings::initial();
    using G = FontSettings::Group;

    auto applyTo = [](QWidget *w, const FontSettings::Applied &a) {
        QFont f = w->font();
        f.setFamily(a.family);
        f.setPointSize(a.pointSize);
        w->setFont(f);
        QPalette p = w->palette();
        p.setColor(QPalette::Text, a.color);
        p.setColor(QPalette::WindowText, a.color);
        w->setPalette(p);
    };
    applyTo(DBGrid1, FontSettings::resolve(values[G::List], initial[G::List]));
    applyTo(dxDBTreeView1, FontSettings::resolve(values[G::Tree], initial[G::Tree]));
    RichView1->viewport()->update();
}

void TfMain::applyBackgroundColors(const QColor &tree, const QColor &window)
{
    // "No colour" and the default colour leave the ordinary backgrounds.
    const QColor treeBase = ColorText::backgroundOr(tree, QApplication::palette().color(QPalette::Base));
    QPalette p = dxDBTreeView1->palette();
    p.setColor(QPalette::Base, treeBase);
    dxDBTreeView1->setPalette(p);
    // Under the window's style sheet the tree does not hand its palette on to the viewport
    // that paints the background.
    QPalette v = dxDBTreeView1->viewport()->palette();
    v.setColor(QPalette::Base, treeBase);
    dxDBTreeView1->viewport()->setPalette(v);
    // The variable is reused for the window's own palette from here on.
    p = palette();
    p.setColor(QPalette::Window, ColorText::backgroundOr(window, QApplication::palette().color(QPalette::Window)));
    setPalette(p);
}
