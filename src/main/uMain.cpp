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
#include "widgets/designlayout.h"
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
#include <QSettings>
#include <QShortcut>
#include <QTabBar>
#include <QSignalBlocker>
#include <QSplitter>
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
    connectGuarded(&m_context.dm().database(), &Database::changedElsewhere, this, &TfMain::noteChangesElsewhere);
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
    MainMenu1->setAccessibleName(QStringLiteral("منوی اصلی"));
    layout->setMenuBar(MainMenu1);
    N7 = new SettingsMenu(m_context, m_windows, this);
    MainMenu1->addMenu(N7);
    connectGuarded(N7, &SettingsMenu::pictureStored, this, &TfMain::pictureStored);
    connect(N7, &SettingsMenu::exitRequested, this, &QDialog::close);

    RzPanel1 = new QWidget(this);
    RzPanel1->setObjectName(QStringLiteral("RzPanel1"));
    layout->addWidget(RzPanel1);
    // Drawn for 950 x 742: the picture and everything on it scale down to fit a small screen;
    // on a larger one the reading areas take the room, through bands inside the question
    // pages (x 500-620), the tree (x 660-830) and both (y 400-560).
    m_panelLayout = new DesignLayout(QSize(950, 742), {{500, 620, 0}, {660, 830, 0}}, {400, 560, 0}, RzPanel1);
    m_panelLayout->setSplit(104, 633, 863);
    // The banner and what hangs from it left of the tree (the round buttons, the logo, the
    // information menu) widen only at the banner's plain ends, its title and logo kept whole.
    m_panelLayout->addBand({QRectF(0, 0, 950, 155), QRectF(0, 0, 625, 246)}, {{78, 96, 0}, {856, 872, 0}});
    // The pages' header bar widens between the title and its right ornament, never across it.
    m_panelLayout->addBand({QRectF(119, 252, 503, 27)}, {{560, 580, 0}, {630, 640, 0}});
    // The caption at the bottom right keeps its proportions: the strip widens before it.
    m_panelLayout->addBand({QRectF(633, 688, 317, 54)}, {{600, 620, 0}, {640, 700, 0}});

    ImageMain = new ImageBox(RzPanel1);
    ImageMain->setObjectName(QStringLiteral("ImageMain"));
    ImageMain->setMapping(&m_panelLayout->mapping(), QSize(950, 742));
    m_panelLayout->addWidget(ImageMain, QRect(0, 0, 950, 742), DesignLayout::Anchor::Stretch);
    buildSplitter();
    buildHeader();

    m_titleSearch = new TitleSearchBar(m_context.dm(), m_context.platform(), TitleSearchBar::Arrangement::Stacked,
                                       {QStringLiteral("SearchEdit"), QStringLiteral("AdvGlowButton6"),
                                        QStringLiteral("RzToolbarButton1"), QStringLiteral("RzToolbarButton2")},
                                       RzPanel1);
    m_panelLayout->addWidget(m_titleSearch, QRect(645, 166, 198, 52), DesignLayout::Anchor::Stretch);

    dxDBTreeView1 = new DataTree(RzPanel1);
    dxDBTreeView1->setObjectName(QStringLiteral("dxDBTreeView1"));
    dxDBTreeView1->setAccessibleName(QStringLiteral("درخت موضوعات"));
    m_panelLayout->addWidget(dxDBTreeView1, QRect(645, 224, 201, 413), DesignLayout::Anchor::Stretch);
    QIcon node(QPixmap::fromImage(Artwork::treeIcon(Artwork::TreeIcon::Node)));
    node.addPixmap(QPixmap::fromImage(Artwork::treeIcon(Artwork::TreeIcon::SelectedNode)), QIcon::Selected);
    dxDBTreeView1->setNodeIcons(node);
    dxDBTreeView1->setAutoFillBackground(true);
    // The tree follows tbSubject; a hit deleted since the search is not found there.
    connectGuarded(m_titleSearch, &TitleSearchBar::branchFound, this,
                   [this](qint64 subId) { TitleSearch::selectBranch(m_context.dm().branches(), subId); });

    TitleLabel = new QLabel(QStringLiteral("بدون       سوال"), RzPanel1);
    TitleLabel->setObjectName(QStringLiteral("TitleLabel"));
    m_panelLayout->addWidget(TitleLabel, QRect(336, 260, 160, 16), DesignLayout::Anchor::Centre);
    TitleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    TitleLabel->setStyleSheet(QStringLiteral(
        "QLabel { color: palette(highlighted-text); background: transparent; font-family: Tahoma; font-size: 8pt; font-weight: bold; }"));

    AdvOfficePager1 = new QuestionPager(m_context, RzPanel1);
    m_panelLayout->addWidget(AdvOfficePager1, QRect(120, 279, 501, 369), DesignLayout::Anchor::Stretch);
    connect(AdvOfficePager1, &QuestionPager::pageTitleChanged, TitleLabel, &QLabel::setText);
    // The question larger, on the editor's preview page.
    connectGuarded(AdvOfficePager1, &QuestionPager::enlargeRequested, this, [this] { editor().openForViewing(); });

    ToolsPanel = new QuestionToolPanel(m_context, m_windows, RzPanel1);
    m_panelLayout->addWidget(ToolsPanel, QRect(121, 654, 128, 28), DesignLayout::Anchor::Centre);
    ToolsPanel->hide();
    TreePanel = new BranchToolPanel(m_context, m_windows, dxDBTreeView1, RzPanel1);
    m_panelLayout->addWidget(TreePanel, QRect(637, 643, 209, 28), DesignLayout::Anchor::Centre);
    TreePanel->hide();
    connectGuarded(TreePanel, &BranchToolPanel::reloadRequested, this, [this] {
        m_unfollowed.addEverything();
        followChangesElsewhere();
    });

    using B = Artwork::Button;
    AdvGlowButton7 = new PictureButton(B::Exit, {70, 31}, QStringLiteral("AdvGlowButton7"), QStringLiteral("خروج"),
                                       RzPanel1);
    m_panelLayout->addWidget(AdvGlowButton7, QRect(112, 691, 70, 31), DesignLayout::Anchor::Centre);
    AdvGlowButton8 = new PictureButton(B::Minimize, {70, 31}, QStringLiteral("AdvGlowButton8"),
                                       QStringLiteral("کوچک نمایی"), RzPanel1);
    m_panelLayout->addWidget(AdvGlowButton8, QRect(182, 691, 70, 31), DesignLayout::Anchor::Centre);
    connectGuarded(AdvGlowButton7, &PictureButton::clicked, this, &QDialog::close);
    const QKeySequence exitKey(Qt::CTRL | Qt::Key_Q);
    auto *exitShortcut = new QShortcut(exitKey, this);
    connect(exitShortcut, &QShortcut::activated, AdvGlowButton7, &PictureButton::click);
    AdvGlowButton7->setToolTip(AdvGlowButton7->toolTip() + QStringLiteral(" (\u2066")
                               + exitKey.toString(QKeySequence::NativeText) + QStringLiteral("\u2069)"));
    connectGuarded(AdvGlowButton8, &PictureButton::clicked, this, &QWidget::showMinimized);

    TDM &dm = m_context.dm();
    dxDBTreeView1->bind(&dm.branches(), QStringLiteral("SubID"), QStringLiteral("Parent"), QStringLiteral("Title"));
    connectGuarded(dxDBTreeView1, &DataTree::nodeChanged, this, &TfMain::dxDBTreeView1Change);
    // Enter on a branch opens its list, as a click on a question would be the next step.
    connectGuarded(dxDBTreeView1, &QAbstractItemView::activated, AdvOfficePager1, &QuestionPager::openList);
    // The data module's messages reach the user through the platform's message box.
    connectGuarded(&dm, &TDM::message, this, [this](const QString &text) {
        QWidget *owner = QApplication::activeModalWidget();
        m_context.platform().showMessage(owner ? owner : this, text);
    });
}

namespace {
const QString kTreeShareSetting = QStringLiteral("Main/TreeShare");

// The reader's own settings (not the knowledge base's): one file per user.
QSettings userSettings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("qakb"), QStringLiteral("qakb"));
}
}

// The splitter lies under the tree and the question pages, its handle in the gap between their
// frames; moving it hands the room from one frame to the other, the picture following.
void TfMain::buildSplitter()
{
    m_splitter = new QSplitter(Qt::Horizontal, RzPanel1);
    m_splitter->setObjectName(QStringLiteral("MainSplitter"));
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setHandleWidth(8);
    m_splitter->setStyleSheet(QStringLiteral("QSplitter::handle { background: transparent; }"));
    m_splitter->setAccessibleName(QStringLiteral("جداکننده درخت موضوعات و سوالات"));
    for (int i = 0; i < 2; ++i) {
        auto *pane = new QWidget;
        pane->setMinimumWidth(60);
        m_splitter->addWidget(pane);
    }
    m_panelLayout->addWidget(m_splitter, QRect(104, 156, 759, 532), DesignLayout::Anchor::Stretch);
    const qreal share = userSettings().value(kTreeShareSetting, -1.0).toDouble();
    if (share > 0 && share < 1)
        m_panelLayout->setSecondShare(share);
    // The layout places the handle where its mapping puts the split; a drag moves the mapping.
    connect(m_panelLayout, &DesignLayout::mapped, this, [this] {
        const DesignMapping &m = m_panelLayout->mapping();
        const int half = m_splitter->handleWidth() / 2;
        const int tree = qMax(0, qRound(m.mapX(863) - m.mapX(633)) - half);
        const int total = m_splitter->width() - m_splitter->handleWidth();
        m_splitter->setSizes({tree, qMax(0, total - tree)});
    });
    connectGuarded(m_splitter, &QSplitter::splitterMoved, this, [this] {
        const QList<int> sizes = m_splitter->sizes();
        const int total = sizes.value(0) + sizes.value(1) + m_splitter->handleWidth();
        if (total <= 0)
            return;
        const qreal share = (sizes.value(0) + m_splitter->handleWidth() / 2.0) / total;
        m_panelLayout->setSecondShare(share);
        userSettings().setValue(kTreeShareSetting, m_panelLayout->secondShare());
    });
}

// The logo with its hover picture, the round buttons and the information pages.
void TfMain::buildHeader()
{
    Image1 = new ImageBox(RzPanel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    m_panelLayout->addWidget(Image1, QRect(354, 86, 220, 164), DesignLayout::Anchor::Centre);
    Image1->setCursor(Qt::PointingHandCursor);
    Image2 = new ImageBox(RzPanel1);
    Image2->setObjectName(QStringLiteral("Image2"));
    m_panelLayout->addWidget(Image2, QRect(354, 86, 220, 164), DesignLayout::Anchor::Centre);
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
        m_panelLayout->addWidget(*b.button, b.place, DesignLayout::Anchor::Centre);
        connectGuarded(*b.button, &PictureButton::clicked, this, b.click);
    }
    for (PictureButton *globe : {AdvGlowButton4, AdvGlowButton5})
        globe->setToolTip(m_context.settings().organizationName);

    // The globes' hints name the organisation; a screen reader says where they lead.
    AdvGlowButton4->setAccessibleName(QStringLiteral("سایت مرکز"));
    AdvGlowButton5->setAccessibleName(QStringLiteral("سایت دوم مرکز"));
    Image2->setAccessibleName(QStringLiteral("نشان برنامه"));
    Image1->setAccessibleName(QStringLiteral("نشان برنامه"));

    // Keys for what the buttons open, named in their hints.
    const struct
    {
        PictureButton *button;
        QKeySequence key;
    } keys[] = {
        {AdvGlowButton2, QKeySequence(Qt::CTRL | Qt::Key_F)},
        {AdvGlowButton1, QKeySequence(Qt::Key_F1)},
        {AdvGlowButton3, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F)},
    };
    for (const auto &k : keys) {
        auto *shortcut = new QShortcut(k.key, this);
        PictureButton *button = k.button;
        connect(shortcut, &QShortcut::activated, button, &PictureButton::click);
        // The key reads left to right inside the Persian hint.
        button->setToolTip(button->toolTip() + QStringLiteral(" (\u2066") + k.key.toString(QKeySequence::NativeText)
                           + QStringLiteral("\u2069") + QLatin1Char(')'));
    }

    RzMenuButton1 = new QPushButton(QStringLiteral("درباره   مرکز"), RzPanel1);
    RzMenuButton1->setObjectName(QStringLiteral("RzMenuButton1"));
    m_panelLayout->addWidget(RzMenuButton1, QRect(120, 206, 155, 29), DesignLayout::Anchor::Centre);
    RzMenuButton1->setCursor(Qt::PointingHandCursor);
    RzMenuButton1->setAutoDefault(false);
    RzMenuButton1->setAccessibleName(QStringLiteral("درباره مرکز"));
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
    setReadingOrder();
    // The tree has the focus at the start: the reader begins by choosing a branch.
    dxDBTreeView1->setFocus(Qt::OtherFocusReason);
    CentredPanelHost::maximise(this);
}

void TfMain::setReadingOrder()
{
    // Right to left, top to bottom: the banner's buttons, the tree's column (its search, the
    // tree, its tools), the pages' column (the information menu, the pages with their
    // buttons, the question tools), the buttons at the bottom.
    QList<QWidget *> chain{AdvGlowButton5, AdvGlowButton3, AdvGlowButton2, AdvGlowButton1, AdvGlowButton4};
    chain << m_titleSearch->edit();
    for (const char *name : {"AdvGlowButton6", "RzToolbarButton1", "RzToolbarButton2"})
        chain << m_titleSearch->findChild<QWidget *>(QLatin1String(name));
    chain << dxDBTreeView1;
    chain += TreePanel->findChildren<QWidget *>(Qt::FindChildrenRecursively);
    chain << RzMenuButton1 << AdvOfficePager1 << AdvOfficePager1->grid() << AdvOfficePager1->readingArea()->view();
    for (PictureButton *b : AdvOfficePager1->readingArea()->findChildren<PictureButton *>())
        chain << b;
    chain += ToolsPanel->findChildren<QWidget *>(Qt::FindChildrenRecursively);
    chain << AdvGlowButton7 << AdvGlowButton8;
    chain.removeAll(nullptr);
    QWidget *prior = nullptr;
    for (QWidget *w : std::as_const(chain)) {
        if (w->focusPolicy() == Qt::NoFocus)
            continue;
        if (prior)
            setTabOrder(prior, w);
        prior = w;
    }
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

void TfMain::noteChangesElsewhere()
{
    m_unfollowed.add(m_context.dm().database().changesElsewhere());
    followChangesElsewhere();
}

bool TfMain::reloadTree()
{
    TDM &dm = m_context.dm();
    const qint64 branch = branchKey(dm);
    QScrollBar *treeBar = dxDBTreeView1->verticalScrollBar();
    const int treeAt = treeBar->value();
    {
        // The tree reloads keeping its expanded nodes and the selected one; reselecting the
        // same branch is no branch change that would send the list back to its first question.
        const QSignalBlocker quiet(dxDBTreeView1);
        dm.branches().refresh();
    }
    dxDBTreeView1->doItemsLayout();
    treeBar->setValue(treeAt);
    return branchKey(dm) == branch;
}

bool TfMain::followTreeUnderEditor()
{
    // Under the question editor the tree shows other editors' branches as they are now, while
    // the branch the question is saved into stays: the branches' cursor stays on it. The list
    // and the view wait for the editor.
    TDM &dm = m_context.dm();
    if (!m_unfollowed.treeChanged() || !qobject_cast<TfZelkEdit *>(QApplication::activeModalWidget())
        || !browsing(&dm.branches()) || !dm.branches().isActive())
        return false;
    for (const QWidget *editor : dxDBTreeView1->viewport()->findChildren<QLineEdit *>(Qt::FindDirectChildrenOnly))
        if (editor->isVisible())
            return false;
    const qint64 branch = branchKey(dm);
    if (branch == 0 || Operations::storedBranchTitle(dm, branch).isNull())
        return false;
    if (!reloadTree())
        return false;
    // The tree is up to date; what the questions changed is followed once the editor closes
    // (after "everything", the list of the branch on show).
    OtherChanges rest;
    rest.questions = m_unfollowed.questions;
    rest.questionBranches = m_unfollowed.questionBranches;
    if (m_unfollowed.everything)
        rest.questionBranches.insert(branch);
    m_unfollowed = rest;
    return true;
}

void TfMain::followChangesElsewhere()
{
    if (m_unfollowed.isEmpty()) {
        m_followRetry->stop();
        return;
    }
    if (!mayFollowNow()) {
        followTreeUnderEditor();
        if (!m_unfollowed.isEmpty() && !m_followRetry->isActive())
            m_followRetry->start();
        return;
    }
    m_followRetry->stop();
    TDM &dm = m_context.dm();
    const OtherChanges changes = m_unfollowed;
    m_unfollowed.clear();
    if (!dm.branches().isActive())
        return;
    const qint64 branch = branchKey(dm);
    if (changes.treeChanged() && !reloadTree()) {
        // The branch on show went away: the tree is on another one now.
        dxDBTreeView1Change();
        return;
    }
    // Questions of other branches only: nothing the list shows changed.
    if (!changes.listChanged(branch) || !dm.questions().isActive())
        return;
    // Only the open question changed, and it is still there: it alone is read again.
    Table &questions = dm.questions();
    if (changes.onlyQuestion(questions.key(), branch) && questions.refreshCurrent()) {
        dm.tbMainAfterScroll(&questions);
        return;
    }
    // The same question stays current while it is still in the branch; the page on show
    // stays, unless the branch emptied or filled.
    QScrollBar *listBar = AdvOfficePager1->grid()->verticalScrollBar();
    const int listAt = listBar->value();
    questions.refresh();
    AdvOfficePager1->showQuestionCount(false);
    AdvOfficePager1->grid()->doItemsLayout();
    listBar->setValue(listAt);
    // The view shows the question as it is stored now.
    dm.tbMainAfterScroll(&questions);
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
