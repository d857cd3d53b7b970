#include "main/uMain.h"
#include "context/appcontext.h"
#include "core/appearance.h"
#include "core/colortext.h"
#include "core/fontsettings.h"
#include "data/operations.h"
#include "data/titlesearch.h"
#include "data/uDM.h"
#include "editing/uZelkEdit.h"
#include "main/admintoolpanels.h"
#include "main/questionpager.h"
#include "main/readingarea.h"
#include "main/settingsmenu.h"
#include "output/uAbout.h"
#include "output/uView.h"
#include "platform/application.h"
#include "platform/platform.h"
#include "search/uSearch.h"
#include "settings/uFont.h"
#include "store/database.h"
#include "store/table.h"
#include "widgets/centredpanel.h"
#include "widgets/datatree.h"
#include "widgets/imagebox.h"
#include "widgets/menuiconstyle.h"
#include "widgets/picturebutton.h"
#include "widgets/richview.h"
#include "widgets/shadedgrid.h"
#include "widgets/titlesearchbar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

TfMain::TfMain(AppContext &context, QWidget *parent) : QDialog(parent), m_context(context), m_windows(context)
{
    setObjectName(QStringLiteral("fMain"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("پرسش و پاسخ"));
    setFont(Appearance::baseFont());
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Appearance::initialMainColour());
    setPalette(pal);
    // Hints show as balloon tips.
    setStyleSheet(QStringLiteral(
        "QToolTip { background-color: rgb(238, 235, 221); border: 1px solid rgb(192, 182, 129);"
        " border-radius: 6px; padding: 3px; color: palette(tooltip-text); font-family: Tahoma; font-size: 8pt; }"));
    resize(987, 754);

    buildControls();
    FormCreate();

    m_followRetry = new QTimer(this);
    m_followRetry->setInterval(500);
    connectGuarded(m_followRetry, &QTimer::timeout, this, &TfMain::followChangesElsewhere);
    connectGuarded(&m_context.dm().database(), &Database::changedElsewhere, this, &TfMain::followChangesElsewhere);
}

TfMain::~TfMain() = default;

TfSearch &TfMain::searchWindow()
{
    const bool made = m_windows.madeSearchWindow();
    TfSearch &search = m_windows.searchWindow();
    if (!made)
        connectGuarded(&search, &TfSearch::showInBranch, this, &TfMain::showFoundQuestion);
    return search;
}

const QList<QTextCursor> &TfMain::foundMatches() const
{
    return AdvOfficePager1->readingArea()->foundMatches();
}

int TfMain::currentFoundMatch() const
{
    return AdvOfficePager1->readingArea()->currentFoundMatch();
}

void TfMain::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    layout->setMenuBar(MainMenu1);
    N7 = new SettingsMenu(m_context, m_windows, this);
    MainMenu1->addMenu(N7);
    connectGuarded(N7, &SettingsMenu::pictureStored, this, &TfMain::pictureStored);
    connect(N7, &SettingsMenu::exitRequested, this, &QDialog::close);

    auto *host = new CentredPanelHost(this);
    layout->addWidget(host);
    RzPanel1 = new QWidget;
    RzPanel1->setObjectName(QStringLiteral("RzPanel1"));
    RzPanel1->setFixedSize(950, 742);
    host->setPanel(RzPanel1);

    ImageMain = new ImageBox(RzPanel1);
    ImageMain->setObjectName(QStringLiteral("ImageMain"));
    ImageMain->setGeometry(0, 0, 950, 742);
    buildHeader();

    m_titleSearch = new TitleSearchBar(m_context.dm(), m_context.platform(), TitleSearchBar::Arrangement::Stacked,
                                       {QStringLiteral("SearchEdit"), QStringLiteral("AdvGlowButton6"),
                                        QStringLiteral("RzToolbarButton1"), QStringLiteral("RzToolbarButton2")},
                                       RzPanel1);
    m_titleSearch->move(645, 166);

    dxDBTreeView1 = new DataTree(RzPanel1);
    dxDBTreeView1->setObjectName(QStringLiteral("dxDBTreeView1"));
    dxDBTreeView1->setGeometry(645, 224, 201, 413);
    QIcon node(QPixmap::fromImage(Artwork::treeIcon(Artwork::TreeIcon::Node)));
    node.addPixmap(QPixmap::fromImage(Artwork::treeIcon(Artwork::TreeIcon::SelectedNode)), QIcon::Selected);
    dxDBTreeView1->setNodeIcons(node);
    dxDBTreeView1->setAutoFillBackground(true);
    // The tree follows tbSubject; a hit deleted since the search is not found there.
    connectGuarded(m_titleSearch, &TitleSearchBar::branchFound, this,
                   [this](qint64 subId) { TitleSearch::selectBranch(m_context.dm().branches(), subId); });

    TitleLabel = new QLabel(QStringLiteral("بدون       سوال"), RzPanel1);
    TitleLabel->setObjectName(QStringLiteral("TitleLabel"));
    TitleLabel->setGeometry(336, 260, 160, 16);
    TitleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    TitleLabel->setStyleSheet(QStringLiteral(
        "QLabel { color: palette(highlighted-text); background: transparent; font-family: Tahoma; font-size: 8pt; font-weight: bold; }"));

    AdvOfficePager1 = new QuestionPager(m_context, RzPanel1);
    AdvOfficePager1->setGeometry(120, 279, 501, 369);
    connect(AdvOfficePager1, &QuestionPager::pageTitleChanged, TitleLabel, &QLabel::setText);
    // The question larger, on the editor's preview page.
    connectGuarded(AdvOfficePager1, &QuestionPager::enlargeRequested, this, [this] { editor().openForViewing(); });

    ToolsPanel = new QuestionToolPanel(m_context, m_windows, RzPanel1);
    ToolsPanel->setGeometry(121, 654, 128, 28);
    ToolsPanel->hide();
    TreePanel = new BranchToolPanel(m_context, m_windows, dxDBTreeView1, RzPanel1);
    TreePanel->setGeometry(637, 643, 209, 28);
    TreePanel->hide();
    connectGuarded(TreePanel, &BranchToolPanel::reloadRequested, this, &TfMain::followChangesElsewhere);

    using B = Artwork::Button;
    AdvGlowButton7 = new PictureButton(B::Exit, {70, 31}, QStringLiteral("AdvGlowButton7"), QStringLiteral("خروج"),
                                       RzPanel1);
    AdvGlowButton7->move(112, 691);
    AdvGlowButton8 = new PictureButton(B::Minimize, {70, 31}, QStringLiteral("AdvGlowButton8"),
                                       QStringLiteral("کوچک نمایی"), RzPanel1);
    AdvGlowButton8->move(182, 691);
    connectGuarded(AdvGlowButton7, &PictureButton::clicked, this, &QDialog::close);
    connectGuarded(AdvGlowButton8, &PictureButton::clicked, this, &QWidget::showMinimized);

    TDM &dm = m_context.dm();
    dxDBTreeView1->bind(&dm.branches(), QStringLiteral("SubID"), QStringLiteral("Parent"), QStringLiteral("Title"));
    connectGuarded(dxDBTreeView1, &DataTree::nodeChanged, this, &TfMain::dxDBTreeView1Change);
    // The data module's messages reach the user through the platform's message box.
    connectGuarded(&dm, &TDM::message, this, [this](const QString &text) {
        QWidget *owner = QApplication::activeModalWidget();
        m_context.platform().showMessage(owner ? owner : this, text);
    });
}

// The logo with its hover picture, the round buttons and the information pages.
void TfMain::buildHeader()
{
    Image1 = new ImageBox(RzPanel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(354, 86, 220, 164);
    Image1->setCursor(Qt::PointingHandCursor);
    Image2 = new ImageBox(RzPanel1);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(354, 86, 220, 164);
    Image2->setCursor(Qt::PointingHandCursor);
    Image2->hide();
    connect(Image1, &ImageBox::entered, this, [this] {
        Image2->show();
        Image2->raise();
    });
    connect(Image2, &ImageBox::left, this, [this] { Image2->hide(); });
    connectGuarded(Image2, &ImageBox::clicked, this, &TfMain::AdvGlowButton1Click);

    using B = Artwork::Button;
    const struct
    {
        PictureButton **button;
        const char *name;
        B art;
        QRect place;
        const char *hint;
        void (TfMain::*click)();
    } buttons[] = {
        {&AdvGlowButton1,
         "AdvGlowButton1",
         B::About,
         {169, 83, 60, 58},
         "درباره نرم افزار",
         &TfMain::AdvGlowButton1Click},
        {&AdvGlowButton2, "AdvGlowButton2", B::Search, {229, 102, 55, 55}, "جستجو", &TfMain::AdvGlowButton2Click},
        {&AdvGlowButton3, "AdvGlowButton3", B::Font, {287, 114, 50, 50}, "فونت", &TfMain::AdvGlowButton3Click},
        {&AdvGlowButton4, "AdvGlowButton4", B::WebSite1, {101, 53, 65, 71}, "Vesdarin", &TfMain::AdvGlowButton4Click},
        {&AdvGlowButton5, "AdvGlowButton5", B::WebSite2, {726, 53, 75, 71}, "Vesdarin", &TfMain::AdvGlowButton5Click},
    };
    for (const auto &b : buttons) {
        *b.button = new PictureButton(b.art, b.place.size(), QLatin1String(b.name), QString::fromUtf8(b.hint),
                                      RzPanel1);
        (*b.button)->move(b.place.topLeft());
        connectGuarded(*b.button, &PictureButton::clicked, this, b.click);
    }
    for (PictureButton *globe : {AdvGlowButton4, AdvGlowButton5})
        globe->setToolTip(m_context.settings().organizationName);

    RzMenuButton1 = new QPushButton(QStringLiteral("درباره   مرکز"), RzPanel1);
    RzMenuButton1->setObjectName(QStringLiteral("RzMenuButton1"));
    RzMenuButton1->setGeometry(120, 206, 155, 29);
    RzMenuButton1->setCursor(Qt::PointingHandCursor);
    RzMenuButton1->setAutoDefault(false);
    using M = Artwork::MenuIcon;
    PopupMenu1 = pictureMenu(this, "PopupMenu1");
    N1 = addMenuItem(PopupMenu1, "N1", QStringLiteral("معرفی مرکز"), M::AboutCentre);
    N2 = addMenuItem(PopupMenu1, "N2", QStringLiteral("سایتهای مرکز"), M::WebSites);
    N4 = addMenuItem(PopupMenu1, "N4", QStringLiteral("عرصه های پاسخگویی"), M::FieldsOfAnswering);
    RzMenuButton1->setMenu(PopupMenu1);
    connectGuarded(N1, &QAction::triggered, this, &TfMain::N1Click);
    connectGuarded(N2, &QAction::triggered, this, &TfMain::N2Click);
    connectGuarded(N4, &QAction::triggered, this, &TfMain::N4Click);
}

void TfMain::FormCreate()
{
    // The font and colour windows apply their values through the context.
    connectGuarded(&m_context, &AppContext::fontsChanged, this, &TfMain::applyFonts);
    connectGuarded(&m_context, &AppContext::backgroundColorsChanged, this, &TfMain::applyBackgroundColors);
    m_context.loadFonts();
    m_context.dm().openTables();
    LoadPic(ImageMain, QStringLiteral("Main"));
    AdvOfficePager1->setEmptyPagePicture(Operations::storedPicture(m_context.dm(), QStringLiteral("NullPage")));
    LoadPic(Image1, QStringLiteral("Logo1"));
    LoadPic(Image2, QStringLiteral("Logo2"));

    // A colour text that cannot be read keeps the colour the window was designed with.
    const Operations::ColourTexts colours = Operations::storedColours(m_context.dm());
    applyBackgroundColors(ColorText::parseOr(colours.tree, dxDBTreeView1->palette().color(QPalette::Base)),
                          ColorText::parseOr(colours.main, palette().color(QPalette::Window)));

    const bool admin = m_context.dm().AdminUser;
    N7->menuAction()->setVisible(admin);
    MainMenu1->setVisible(admin);
    ToolsPanel->setVisible(admin);
    TreePanel->setVisible(admin);

    // Expand buttons and lines on the right, texts read right to left.
    dxDBTreeView1->setLayoutDirection(Qt::RightToLeft);
    // Reading order: the subject search and the tree on the right, then the question pages.
    setTabOrder(m_titleSearch->edit(), dxDBTreeView1);
    setTabOrder(dxDBTreeView1, AdvOfficePager1);
    setTabOrder(AdvOfficePager1, AdvOfficePager1->grid());
    setTabOrder(AdvOfficePager1->grid(), AdvOfficePager1->readingArea()->view());
    CentredPanelHost::maximise(this);
}

void TfMain::LoadPic(ImageBox *image, const QString &fieldName)
{
    image->setPicture(Operations::storedPicture(m_context.dm(), fieldName));
}

void TfMain::pictureStored(const QString &column, const QImage &picture)
{
    if (column == QLatin1String("Main"))
        ImageMain->setPicture(picture);
    else if (column == QLatin1String("NullPage"))
        AdvOfficePager1->setEmptyPagePicture(picture);
    else if (column == QLatin1String("Logo1"))
        Image1->setPicture(picture);
    else if (column == QLatin1String("Logo2"))
        Image2->setPicture(picture);
}

void TfMain::dxDBTreeView1Change()
{
    AdvOfficePager1->showBranch(m_context.dm().branches().fieldByName(QStringLiteral("SubID")).asInteger());
}

void TfMain::showFoundQuestion(qint64 questionId, qint64 branchId, const SearchExpression &expression)
{
    if (dxDBTreeView1->selectedKey() != branchId && !dxDBTreeView1->selectKey(branchId)) {
        m_context.platform().showMessage(this, QStringLiteral("شاخه موضوعی موجود نمی باشد"));
        return;
    }
    // A question written away meanwhile: the branch's list is what there is to show.
    AdvOfficePager1->showFound(questionId, expression);
}

void TfMain::AdvGlowButton1Click()
{
    aboutWindow().exec();
}

void TfMain::AdvGlowButton2Click()
{
    searchWindow().exec();
}

void TfMain::AdvGlowButton3Click()
{
    fontWindow().exec();
}

void TfMain::AdvGlowButton4Click()
{
    m_context.platform().openUrl(m_context.settings().makerSite);
}

void TfMain::AdvGlowButton5Click()
{
    m_context.platform().openUrl(m_context.settings().secondSite);
}

void TfMain::N1Click()
{
    pageWindow().showPage(m_context.folders().infoPage(QStringLiteral("Markaz.rtf")),
                          QStringLiteral("معرفی %1").arg(m_context.settings().organizationName));
}

void TfMain::N2Click()
{
    pageWindow().showPage(m_context.folders().infoPage(QStringLiteral("Site.rtf")), QStringLiteral("سایتهای مرکز"));
}

void TfMain::N4Click()
{
    pageWindow().showPage(m_context.folders().infoPage(QStringLiteral("Pasokh.rtf")),
                          QStringLiteral("عرصه های پاسخگویی"));
}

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
    applyTo(AdvOfficePager1->grid(), FontSettings::resolve(values[G::List], initial[G::List]));
    applyTo(dxDBTreeView1, FontSettings::resolve(values[G::Tree], initial[G::Tree]));
    AdvOfficePager1->readingArea()->view()->viewport()->update();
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
    p = palette();
    p.setColor(QPalette::Window, ColorText::backgroundOr(window, QApplication::palette().color(QPalette::Window)));
    setPalette(p);
}

namespace {
qint64 branchKey(TDM &dm)
{
    Table *t = &dm.branches();
    return t->isActive() && t->recordCount() > 0 ? t->fieldByName(QStringLiteral("SubID")).asInteger() : 0;
}

bool browsing(const Table *t)
{
    return !t->isActive() || t->state() == DataSet::Browse;
}
}

bool TfMain::mayFollowNow() const
{
    TDM &dm = m_context.dm();
    // A record being written, a title being typed in the tree, or a window that acts on the
    // current branch or question (the editor, the pickers, a question asked before a delete):
    // the cursors stay where that work expects them until it is over. The search window only
    // reads, so the tree behind it follows.
    if (!browsing(&dm.questions()) || !browsing(&dm.branches()))
        return false;
    // A title being typed in place: its editor is a line box on the tree (hidden once closed).
    for (const QWidget *editor : dxDBTreeView1->viewport()->findChildren<QLineEdit *>(Qt::FindDirectChildrenOnly))
        if (editor->isVisible())
            return false;
    // This window itself runs modally in the program.
    QWidget *modal = QApplication::activeModalWidget();
    return !modal || modal == this || (m_windows.madeSearchWindow() && modal == m_windows.madeSearchWindow());
}

void TfMain::followChangesElsewhere()
{
    if (!mayFollowNow()) {
        if (!m_followRetry->isActive())
            m_followRetry->start();
        return;
    }
    m_followRetry->stop();
    TDM &dm = m_context.dm();
    if (!dm.branches().isActive())
        return;
    const qint64 branch = branchKey(dm);
    QScrollBar *treeBar = dxDBTreeView1->verticalScrollBar();
    QScrollBar *listBar = AdvOfficePager1->grid()->verticalScrollBar();
    const int treeAt = treeBar->value();
    const int listAt = listBar->value();
    {
        // The tree reloads keeping its expanded nodes and the selected one; reselecting the
        // same branch is no branch change that would send the list back to its first question.
        const QSignalBlocker quiet(dxDBTreeView1);
        dm.branches().refresh();
    }
    dxDBTreeView1->doItemsLayout();
    treeBar->setValue(treeAt);
    if (branchKey(dm) != branch) {
        // The branch on show went away: the tree is on another one now.
        dxDBTreeView1Change();
        return;
    }
    // The same question stays current while it is still in the branch; the page on show
    // stays, unless the branch emptied or filled.
    if (dm.questions().isActive())
        dm.questions().refresh();
    AdvOfficePager1->showQuestionCount(false);
    AdvOfficePager1->grid()->doItemsLayout();
    listBar->setValue(listAt);
    // The view shows the question as it is stored now.
    dm.tbMainAfterScroll(&dm.questions());
}

void TfMain::keyPressEvent(QKeyEvent *event)
{
    // A main window: Escape closes a menu or an edit, never the program.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfMain::reject()
{
    // Closing goes through close(), the exit button or the menu; a dialog's Escape is not one.
    if (!m_closing)
        return;
    QDialog::reject();
}

void TfMain::closeEvent(QCloseEvent *event)
{
    m_closing = true;
    QDialog::closeEvent(event);
    m_closing = false;
}
