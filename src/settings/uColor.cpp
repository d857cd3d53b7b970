/*
 * Lets the user pick three background colours and writes them to the store only on Save. Each
 * opening loads the stored texts through Operations and hands them to showColour, which keeps each
 * text in m_texts and draws its name and swatch on the box. Choosing a colour replaces the kept
 * text, and saving reads the texts back from m_texts, not from the captions on show.
 */
#include "settings/uColor.h"
#include "platform/application.h"
#include "widgets/buttonedit.h"
#include "core/colortext.h"
#include "platform/platform.h"
#include "data/uDM.h"
#include "data/operations.h"
#include "context/appcontext.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QAction>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TfColor::TfColor(AppContext &context, QWidget *parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("fColor"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("انتخاب رنگ"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::WindowSystemMenuHint);

    auto *outer = new QVBoxLayout(this);
    outer->setSizeConstraint(QLayout::SetFixedSize);
    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    outer->addLayout(form);

    // Also registers the box's swatch action in m_swatches. This must happen before the first
    // showColour for that box, which uses the looked-up action without a null check.
    auto makeBox = [&](const char *name, QLabel **label, const QString &caption, const char *labelName) {
        *label = new QLabel(caption, this);
        (*label)->setObjectName(QLatin1String(labelName));
        auto *box = new ButtonEdit(this);
        box->setObjectName(QLatin1String(name));
        box->setMinimumWidth(170);
        // Filled through its button: the box names the colour, the colour text stays behind it.
        box->setReadOnly(true);
        // The icon starts empty and is set by showColour. The leading position is the right-hand
        // side in this right-to-left window.
        m_swatches.insert(box, box->addAction(QIcon(), QLineEdit::LeadingPosition));
        form->addRow(*label, box);
        return box;
    };
    TreeEdit = makeBox("TreeEdit", &Label1, QStringLiteral("پنل موضوعات"), "Label1");
    MainEdit = makeBox("MainEdit", &Label2, QStringLiteral("رنگ زمینه صفحه اصلی"), "Label2");
    LoginEdit = makeBox("LoginEdit", &Label3, QStringLiteral(" رنگ زمینه صفحه ورود"), "Label3");

    auto *buttons = new QHBoxLayout;
    SaveButton = new QPushButton(QStringLiteral("ذخیره"), this);
    SaveButton->setObjectName(QStringLiteral("SaveButton"));
    CancelButton = new QPushButton(QStringLiteral("صرفنظر"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    // Push buttons in a QDialog are auto-default unless told otherwise, so Enter in a box could
    // press one of them.
    SaveButton->setAutoDefault(false);
    CancelButton->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(SaveButton);
    buttons->addWidget(CancelButton);
    outer->addSpacing(6);
    outer->addLayout(buttons);

    connectGuarded(TreeEdit, &ButtonEdit::buttonClicked, this, &TfColor::TreeEditButtonClick);
    connectGuarded(MainEdit, &ButtonEdit::buttonClicked, this, &TfColor::MainEditButtonClick);
    connectGuarded(LoginEdit, &ButtonEdit::buttonClicked, this, &TfColor::LoginEditButtonClick);
    connectGuarded(SaveButton, &QPushButton::clicked, this, &TfColor::SaveButtonClick);
    connectGuarded(CancelButton, &QPushButton::clicked, this, &TfColor::CancelButtonClick);
}

void TfColor::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimised window is restored.
    // Reloading then would discard colours chosen but not yet saved.
    if (event->spontaneous())
        return;
    Application::guarded([this] {
        const Operations::ColourTexts stored = Operations::storedColours(m_context.dm());
        showColour(TreeEdit, stored.tree);
        showColour(MainEdit, stored.main);
        showColour(LoginEdit, stored.login);
    });
}

void TfColor::TreeEditButtonClick()
{
    chooseInto(TreeEdit);
}

void TfColor::MainEditButtonClick()
{
    chooseInto(MainEdit);
}

void TfColor::LoginEditButtonClick()
{
    chooseInto(LoginEdit);
}

void TfColor::chooseInto(ButtonEdit *box)
{
    const auto chosen = m_context.platform().chooseColor(this,
                                                         ColorText::parseOr(colourText(box).trimmed(), m_lastChosen));
    // A dismissed dialog leaves the box, its text and m_lastChosen as they were.
    if (!chosen)
        return;
    // Shared by the three boxes: a colour chosen for the tree is where the dialog starts for
    // another box whose text cannot be read.
    m_lastChosen = *chosen;
    showColour(box, ColorText::format(*chosen));
}

void TfColor::showColour(ButtonEdit *box, const QString &text)
{
    // Kept even when it cannot be read, so Save hands storeColours the same text the store held,
    // not the caption shown in its place.
    m_texts.insert(box, text);
    ColorValue value = 0;
    const bool readable = ColorText::tryFromText(text, &value);
    box->setText(readable ? ColorText::persianName(value) : QStringLiteral("رنگ نامعتبر"));
    QPixmap swatch(16, 12);
    // A new QPixmap has undefined contents; this fill also is what an unreadable colour shows.
    swatch.fill(Qt::transparent);
    if (readable) {
        QPainter p(&swatch);
        p.setPen(QColor(96, 96, 96));
        p.setBrush(ColorText::toQColor(value));
        // A one-pixel outline reaches one pixel past the given size: 15 by 11 covers the whole 16
        // by 12 swatch, while 16 by 12 would lose the right and bottom edges.
        p.drawRect(0, 0, swatch.width() - 1, swatch.height() - 1);
    }
    m_swatches.value(box)->setIcon(QIcon(swatch));
}

QString TfColor::colourText(const ButtonEdit *box) const
{
    return m_texts.value(box);
}

void TfColor::SaveButtonClick()
{
    // Every text is checked before the record is written: the main and entry windows read
    // these columns strictly.
    Operations::ColourField invalid = Operations::ColourField::Tree;
    const Operations::Outcome stored = Operations::storeColours(
        m_context.dm(), {colourText(TreeEdit), colourText(MainEdit), colourText(LoginEdit)}, &invalid);
    if (stored.refused()) {
        m_context.platform().showMessage(this, stored.message);
        // invalid has a meaning only after a refusal; it leads the user to the box to correct, and
        // the window stays open.
        ButtonEdit *box = invalid == Operations::ColourField::Tree ? TreeEdit
            : invalid == Operations::ColourField::Main             ? MainEdit
                                                                   : LoginEdit;
        box->setFocus();
        box->selectAll();
        return;
    }

    // Reached only when storing was not refused. parse is given no fallback here, unlike parseOr
    // in chooseInto, so it relies on that earlier check.
    m_context.applyBackgroundColors(ColorText::parse(colourText(TreeEdit)), ColorText::parse(colourText(MainEdit)));
    accept();
}

void TfColor::CancelButtonClick()
{
    // Unsaved choices stay in m_texts until the next showing overwrites them from the store.
    reject();
}
