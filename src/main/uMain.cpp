#include "main/uMain.h"
#include "core/appearance.h"
#include "core/appfolders.h"
#include "core/artwork.h"
#include "widgets/centredpanel.h"
#include "core/colortext.h"
#include "widgets/datasetmodel.h"
#include "widgets/datatree.h"
#include "core/deploymentsettings.h"
#include "core/fontsettings.h"
#include "widgets/imagebox.h"
#include "widgets/menuiconstyle.h"
#include "widgets/picturebutton.h"
#include "platform/platform.h"
#include "widgets/richview.h"
#include "core/rvstyle.h"
#include "widgets/shadedgrid.h"
#include "data/uDM.h"
#include "data/operations.h"
#include "context/appcontext.h"
#include "editing/MoveUnit.h"
#include "editing/uInsTree.h"
#include "editing/uPassword.h"
#include "editing/uZelkEdit.h"
#include "output/uAbout.h"
#include "output/uView.h"
#include "search/uSearch.h"
#include "settings/uColor.h"
#include "settings/uFont.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <optional>

namespace {
PictureButton *pictureButton(QWidget *parent, const char *name, Artwork::Button art, const QRect &geometry,
                             const QString &hint = QString())
{
    auto *b = new PictureButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(geometry);
    b->setPictures(Artwork::button(art, geometry.size(), false), Artwork::button(art, geometry.size(), true));
    if (!hint.isEmpty())
        b->setToolTip(hint);
    return b;
}

QIcon menuIconOf(Artwork::MenuIcon which)
{
    return QIcon(QPixmap::fromImage(Artwork::menuIcon(which)));
}

QAction *menuItem(QMenu *menu, const char *name, const QString &caption,
                  std::optional<Artwork::MenuIcon> image = std::nullopt)
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(QLatin1String(name));
    if (image)
        a->setIcon(menuIconOf(*image));
    return a;
}
}

TfMain::TfMain(AppContext &context, QWidget *parent) : QDialog(parent), m_context(context)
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
    buildMenus();
    wireBrowsing();
    wireTitleSearch();
    wirePages();
    wireAppearance();
    buildAdminControls();
    wireOutput();
    FormCreate();
    wireFollowing();
}

TfMain::~TfMain() = default;

TfSearch &TfMain::searchWindow()
{
    if (!m_search) {
        m_search = std::make_unique<TfSearch>(m_context);
        connect(m_search.get(), &TfSearch::showInBranch, this, &TfMain::showFoundQuestion);
    }
    return *m_search;
}

TMoveForm &TfMain::picker()
{
    if (!m_picker)
        m_picker = std::make_unique<TMoveForm>(m_context);
    return *m_picker;
}

TfZelkEdit &TfMain::editor()
{
    if (!m_editor)
        m_editor = std::make_unique<TfZelkEdit>(m_context);
    return *m_editor;
}

TfInsTree &TfMain::branchInserter()
{
    if (!m_branchInserter)
        m_branchInserter = std::make_unique<TfInsTree>(m_context);
    return *m_branchInserter;
}

TfPassword &TfMain::passwordWindow()
{
    if (!m_password)
        m_password = std::make_unique<TfPassword>(m_context);
    return *m_password;
}

TfFont &TfMain::fontWindow()
{
    if (!m_font)
        m_font = std::make_unique<TfFont>(m_context);
    return *m_font;
}

TfColor &TfMain::colorWindow()
{
    if (!m_color)
        m_color = std::make_unique<TfColor>(m_context);
    return *m_color;
}

TfView &TfMain::pageWindow()
{
    if (!m_pages)
        m_pages = std::make_unique<TfView>();
    return *m_pages;
}

TfAbout &TfMain::aboutWindow()
{
    if (!m_about)
        m_about = std::make_unique<TfAbout>(m_context);
    return *m_about;
}

void TfMain::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    layout->setMenuBar(MainMenu1);
    auto *host = new CentredPanelHost(this);
    layout->addWidget(host);

    RzPanel1 = new QWidget;
    RzPanel1->setObjectName(QStringLiteral("RzPanel1"));
    RzPanel1->setFixedSize(950, 742);
    host->setPanel(RzPanel1);

    RVStyle1 = &m_context.documentStyle();

    ImageMain = new ImageBox(RzPanel1);
    ImageMain->setObjectName(QStringLiteral("ImageMain"));
    ImageMain->setGeometry(0, 0, 950, 742);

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
    connect(Image2, &ImageBox::clicked, this, &TfMain::Image2Click);

    using B = Artwork::Button;
    AdvGlowButton1 = pictureButton(RzPanel1, "AdvGlowButton1", B::About, {169, 83, 60, 58},
                                   QStringLiteral("درباره نرم افزار"));
    AdvGlowButton2 = pictureButton(RzPanel1, "AdvGlowButton2", B::Search, {229, 102, 55, 55}, QStringLiteral("جستجو"));
    AdvGlowButton3 = pictureButton(RzPanel1, "AdvGlowButton3", B::Font, {287, 114, 50, 50}, QStringLiteral("فونت"));
    AdvGlowButton4 = pictureButton(RzPanel1, "AdvGlowButton4", B::WebSite1, {101, 53, 65, 71},
                                   QStringLiteral("Vesdarin"));
    AdvGlowButton5 = pictureButton(RzPanel1, "AdvGlowButton5", B::WebSite2, {726, 53, 75, 71},
                                   QStringLiteral("Vesdarin"));
    connect(AdvGlowButton1, &PictureButton::clicked, this, &TfMain::AdvGlowButton1Click);
    connect(AdvGlowButton2, &PictureButton::clicked, this, &TfMain::AdvGlowButton2Click);
    connect(AdvGlowButton3, &PictureButton::clicked, this, &TfMain::AdvGlowButton3Click);
    connect(AdvGlowButton4, &PictureButton::clicked, this, &TfMain::AdvGlowButton4Click);
    connect(AdvGlowButton5, &PictureButton::clicked, this, &TfMain::AdvGlowButton5Click);

    RzMenuButton1 = new QPushButton(QStringLiteral("درباره   مرکز"), RzPanel1);
    RzMenuButton1->setObjectName(QStringLiteral("RzMenuButton1"));
    RzMenuButton1->setGeometry(120, 206, 155, 29);
    RzMenuButton1->setCursor(Qt::PointingHandCursor);
    RzMenuButton1->setAutoDefault(false);

    SearchEdit = new QLineEdit(RzPanel1);
    SearchEdit->setObjectName(QStringLiteral("SearchEdit"));
    SearchEdit->setGeometry(645, 175, 156, 21);
    SearchEdit->setFrame(false);
    SearchEdit->setPlaceholderText(QStringLiteral("جستجو در موضوعات"));
    SearchEdit->setStyleSheet(QStringLiteral("QLineEdit { background: rgb(244, 244, 244); }"));
    AdvGlowButton6 = pictureButton(RzPanel1, "AdvGlowButton6", B::Magnifier, {805, 166, 38, 38},
                                   QStringLiteral("جستجو در موضوعات"));
    RzToolbarButton1 = pictureButton(RzPanel1, "RzToolbarButton1", B::NextHit, {695, 196, 49, 22});
    RzToolbarButton2 = pictureButton(RzPanel1, "RzToolbarButton2", B::PreviousHit, {645, 196, 49, 22});

    dxDBTreeView1 = new DataTree(RzPanel1);
    dxDBTreeView1->setObjectName(QStringLiteral("dxDBTreeView1"));
    dxDBTreeView1->setGeometry(645, 224, 201, 413);
    QIcon node(QPixmap::fromImage(Artwork::treeIcon(Artwork::TreeIcon::Node)));
    node.addPixmap(QPixmap::fromImage(Artwork::treeIcon(Artwork::TreeIcon::SelectedNode)), QIcon::Selected);
    dxDBTreeView1->setNodeIcons(node);
    dxDBTreeView1->setAutoFillBackground(true);

    TitleLabel = new QLabel(QStringLiteral("بدون       سوال"), RzPanel1);
    TitleLabel->setObjectName(QStringLiteral("TitleLabel"));
    TitleLabel->setGeometry(336, 260, 160, 16);
    TitleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    TitleLabel->setStyleSheet(QStringLiteral(
        "QLabel { color: palette(highlighted-text); background: transparent; font-family: Tahoma; font-size: 8pt; font-weight: bold; }"));

    AdvOfficePager1 = new QTabWidget(RzPanel1);
    AdvOfficePager1->setObjectName(QStringLiteral("AdvOfficePager1"));
    AdvOfficePager1->setGeometry(120, 279, 501, 369);
    AdvOfficePager1->setTabPosition(QTabWidget::South);
    AdvOfficePager1->setTabShape(QTabWidget::Triangular);
    AdvOfficePager1->setDocumentMode(false);
    AdvOfficePager1->tabBar()->setExpanding(false);

    TabList = new QWidget;
    TabList->setObjectName(QStringLiteral("TabList"));
    auto *listLayout = new QVBoxLayout(TabList);
    listLayout->setContentsMargins(0, 0, 0, 0);
    DBGrid1 = new ShadedGrid(TabList);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    listLayout->addWidget(DBGrid1);
    DBGrid1Model = new DataSetModel(m_context.dm().tbMain, {{QStringLiteral("Q2"), QStringLiteral("پرسش")}}, this);
    DBGrid1->bind(DBGrid1Model);
    DBGrid1->setShading(&TfMain::DBGrid1DrawColumnCell);

    TabView = new QWidget;
    TabView->setObjectName(QStringLiteral("TabView"));
    auto *viewLayout = new QVBoxLayout(TabView);
    viewLayout->setContentsMargins(0, 0, 0, 0);
    RichView1 = new RichView(TabView);
    RichView1->setObjectName(QStringLiteral("RichView1"));
    RichView1->setStyleSheetObject(RVStyle1);
    RichView1->setTiledBackground(AppContext::paperTile());
    viewLayout->addWidget(RichView1);
    ViewButtonPanel = new QFrame(TabView);
    ViewButtonPanel->setObjectName(QStringLiteral("ViewButtonPanel"));
    ViewButtonPanel->setGeometry(19, 229, 29, 105);
    ViewButtonPanel->setStyleSheet(QStringLiteral(
        "#ViewButtonPanel { background: rgb(228, 237, 248); border: 1px solid rgb(160, 180, 205); border-radius: 6px; }"));
    RzToolbarButton13 = pictureButton(ViewButtonPanel, "RzToolbarButton13", B::View, {3, 3, 23, 23},
                                      QStringLiteral("نمایش"));
    RzToolbarButton14 = pictureButton(ViewButtonPanel, "RzToolbarButton14", B::NextQuestion, {3, 28, 23, 23},
                                      QStringLiteral("سوال بعدی"));
    RzToolbarButton15 = pictureButton(ViewButtonPanel, "RzToolbarButton15", B::PreviousQuestion, {3, 53, 23, 23},
                                      QStringLiteral("سوال قبلی"));
    RzToolbarButton16 = pictureButton(ViewButtonPanel, "RzToolbarButton16", B::BackToList, {3, 78, 23, 23},
                                      QStringLiteral("ليست سوالات"));
    TabView->installEventFilter(this);

    TabNull = new QWidget;
    TabNull->setObjectName(QStringLiteral("TabNull"));
    auto *nullLayout = new QVBoxLayout(TabNull);
    nullLayout->setContentsMargins(0, 0, 0, 0);
    ImageNull = new ImageBox(TabNull);
    ImageNull->setObjectName(QStringLiteral("ImageNull"));
    nullLayout->addWidget(ImageNull);

    AdvOfficePager1->addTab(TabList, QStringLiteral("لیست سوالات"));
    AdvOfficePager1->addTab(TabView, QStringLiteral("نمایش سوال"));
    AdvOfficePager1->addTab(TabNull, QString());
    // The view page is in front until the first branch change picks the list or the empty page.
    AdvOfficePager1->setCurrentWidget(TabView);

    // Not a corner widget: the pager hides its corners with the last visible tab, and the count
    // is shown for an empty branch too.
    CountLabel = new QLabel(QStringLiteral("تعداد : ."), AdvOfficePager1);
    CountLabel->setObjectName(QStringLiteral("CountLabel"));
    CountLabel->setStyleSheet(QStringLiteral("QLabel { color: rgb(0, 102, 204); background: transparent; }"));
    CountLabel->setContentsMargins(6, 0, 6, 0);
    AdvOfficePager1->installEventFilter(this);

    ToolsPanel = new QFrame(RzPanel1);
    ToolsPanel->setObjectName(QStringLiteral("ToolsPanel"));
    ToolsPanel->setGeometry(121, 654, 128, 28);
    ToolsPanel->hide();
    TreePanel = new QFrame(RzPanel1);
    TreePanel->setObjectName(QStringLiteral("TreePanel"));
    TreePanel->setGeometry(637, 643, 209, 28);
    TreePanel->hide();

    AdvGlowButton7 = pictureButton(RzPanel1, "AdvGlowButton7", B::Exit, {112, 691, 70, 31}, QStringLiteral("خروج"));
    AdvGlowButton8 = pictureButton(RzPanel1, "AdvGlowButton8", B::Minimize, {182, 691, 70, 31},
                                   QStringLiteral("کوچک نمایی"));
    connect(AdvGlowButton7, &PictureButton::clicked, this, &TfMain::AdvGlowButton7Click);
    connect(AdvGlowButton8, &PictureButton::clicked, this, &TfMain::AdvGlowButton8Click);
}

void TfMain::buildMenus()
{
    using M = Artwork::MenuIcon;
    auto *menuStyle = new MenuIconStyle;
    menuStyle->setParent(this);

    N7 = MainMenu1->addMenu(QStringLiteral("تنظیمات"));
    N7->setObjectName(QStringLiteral("N7"));
    N14 = N7->addMenu(menuIconOf(M::Pictures), QStringLiteral("گرافیک"));
    N14->setObjectName(QStringLiteral("N14"));
    N8 = menuItem(N14, "N8", QStringLiteral("صفحه ورودی (525*600)"));
    N9 = menuItem(N14, "N9", QStringLiteral("صفحه اصلی (742*950)"));
    N4041 = menuItem(N14, "N4041", QStringLiteral("صفحه 404 (340*495)"));
    N16 = menuItem(N14, "N16", QStringLiteral("درباره نرم افزار (210*870)"));
    N18 = menuItem(N14, "N18", QStringLiteral("لوگو (164*220)"));
    N19 = menuItem(N14, "N19", QStringLiteral("افکت لوگو (164*220)"));
    N14->addSeparator()->setObjectName(QStringLiteral("N17"));
    N15 = menuItem(N14, "N15", QStringLiteral("تنظیمات رنگ"), M::Colours);
    N7->addSeparator()->setObjectName(QStringLiteral("N10"));
    N11 = menuItem(N7, "N11", QStringLiteral("تغییر کلمه عبور"), M::Password);
    N7->addSeparator()->setObjectName(QStringLiteral("N12"));
    N13 = menuItem(N7, "N13", QStringLiteral("خروج"), M::Exit);
    connect(N13, &QAction::triggered, this, &QDialog::close);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N1 = menuItem(PopupMenu1, "N1", QStringLiteral("معرفی مرکز"), M::AboutCentre);
    N2 = menuItem(PopupMenu1, "N2", QStringLiteral("سایتهای مرکز"), M::WebSites);
    N4 = menuItem(PopupMenu1, "N4", QStringLiteral("عرصه های پاسخگویی"), M::FieldsOfAnswering);
    RzMenuButton1->setMenu(PopupMenu1);

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    N5 = menuItem(PopupMenu2, "N5", QStringLiteral("کپی"), M::Copy);
    rtf1 = menuItem(PopupMenu2, "rtf1", QStringLiteral("ذخیره rtf"), M::Save);
    N6 = menuItem(PopupMenu2, "N6", QStringLiteral("چاپ"), M::Print);
    connect(RichView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu2->exec(RichView1->viewport()->mapToGlobal(pos)); });

    for (QMenu *m : {N7, N14, PopupMenu1, PopupMenu2}) {
        m->setStyle(menuStyle);
        m->setLayoutDirection(Qt::RightToLeft);
    }
}

void TfMain::FormCreate()
{
    // The font and colour windows apply their values through the context.
    connect(&m_context, &AppContext::fontsChanged, this, &TfMain::applyFonts);
    connect(&m_context, &AppContext::backgroundColorsChanged, this, &TfMain::applyBackgroundColors);
    m_context.loadFonts();
    m_context.dm().openTables();
    LoadPic(ImageMain, QStringLiteral("Main"));
    LoadPic(ImageNull, QStringLiteral("NullPage"));
    LoadPic2(Image1, QStringLiteral("Logo1"));
    LoadPic2(Image2, QStringLiteral("Logo2"));

    // A colour text that cannot be read keeps the colour the window was designed with.
    applyBackgroundColors(ColorText::parseOr(m_context.dm().tbPic->fieldByName(QStringLiteral("TreeColor")).asString(),
                                             dxDBTreeView1->palette().color(QPalette::Base)),
                          ColorText::parseOr(m_context.dm().tbPic->fieldByName(QStringLiteral("MainColor")).asString(),
                                             palette().color(QPalette::Window)));

    const bool admin = m_context.dm().AdminUser;
    N7->menuAction()->setVisible(admin);
    MainMenu1->setVisible(admin);
    ToolsPanel->setVisible(admin);
    TreePanel->setVisible(admin);

    setPageShown(TabNull, false);
    SetWinControlBiDi(dxDBTreeView1);
    // Reading order: the subject search and the tree on the right, then the question pages.
    setTabOrder(SearchEdit, dxDBTreeView1);
    setTabOrder(dxDBTreeView1, AdvOfficePager1);
    setTabOrder(AdvOfficePager1, DBGrid1);
    setTabOrder(DBGrid1, RichView1);
    CentredPanelHost::maximise(this);
}

void TfMain::LoadPic(ImageBox *image, const QString &fieldName)
{
    image->setPicture(Operations::storedPicture(m_context.dm(), fieldName));
}

void TfMain::LoadPic2(ImageBox *image, const QString &fieldName)
{
    image->setPicture(Operations::storedPicture(m_context.dm(), fieldName));
}

void TfMain::SetWinControlBiDi(QWidget *control)
{
    // Expand buttons and lines on the right, texts read right to left.
    control->setLayoutDirection(Qt::RightToLeft);
}

void TfMain::AdvGlowButton4Click()
{
    m_context.platform().openUrl(m_context.settings().makerSite);
}

void TfMain::AdvGlowButton5Click()
{
    m_context.platform().openUrl(m_context.settings().secondSite);
}

void TfMain::AdvGlowButton7Click()
{
    close();
}

void TfMain::AdvGlowButton8Click()
{
    showMinimized();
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

void TfMain::placeCountLabel()
{
    // At the pager's bottom, on the left: the end of the tab row in reading order.
    const QSize hint = CountLabel->sizeHint();
    const int height = qMax(hint.height(), AdvOfficePager1->tabBar()->sizeHint().height());
    CountLabel->setGeometry(2, AdvOfficePager1->height() - height, hint.width(), height);
    CountLabel->raise();
}

bool TfMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == TabView && event->type() == QEvent::Resize) {
        ViewButtonPanel->move(19, TabView->height() - ViewButtonPanel->height() - 9);
        keepTextBesidePanel();
    }
    if (watched == AdvOfficePager1 && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        placeCountLabel();
    return QDialog::eventFilter(watched, event);
}
