/*
 * Drives the search dialog: it builds the controls in code, turns the text, scope, column and
 * letter option into a query, and hands that to SearchRun. The hits live in the data module's
 * query, which the list, the full view and the navigation buttons share, so moving its current
 * record decides what AddRV composes. While a search runs, the busy cursor and the delayed cancel
 * button are held until endBusy, which finishing, failing and cancelling all call. Changes made
 * elsewhere refresh the hits in place, or wait until the dialog is shown again.
 */
#include "search/uSearch.h"
#include "core/documentoutput.h"
#include "core/appearance.h"
#include "context/appcontext.h"
#include "editing/MoveUnit.h"
#include "core/artwork.h"
#include "store/database.h"
#include "core/persiandigits.h"
#include "search/searchhighlight.h"
#include "search/searchrun.h"
#include "store/storeerror.h"
#include "widgets/datasetmodel.h"
#include "widgets/menuiconstyle.h"
#include "output/outputcommands.h"
#include "platform/application.h"
#include "platform/platform.h"
#include "store/query.h"
#include "core/questiondocument.h"
#include "widgets/richview.h"
#include "core/rvstyle.h"
#include "widgets/searchfieldwatcher.h"
#include "widgets/shadedgrid.h"
#include "data/uDM.h"
#include "data/wordsearch.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QScrollBar>
#include <QSettings>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>

namespace {
const QString kBranchRadio = QStringLiteral("انتخاب شاخه");
const QString kCountText = QStringLiteral("تعداد موارد یافت شده   ");
const QString kCancelledText = QStringLiteral("جستجو لغو شد");
const QString kFoldSetting = QStringLiteral("Search/FoldLetters");

// The user's own settings (not the knowledge base's): one file per user.
QSettings userSettings()
{
    // QSettings can be neither copied nor moved, so returning it by value relies on C++17 building
    // it directly in the caller. Each use is a short-lived temporary, and its destructor writes
    // out a changed value.
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("qakb"), QStringLiteral("qakb"));
}

QToolButton *navigationButton(QWidget *parent, const char *name, const QString &hint, Artwork::Step step,
                              const QString &description)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setFixedSize(23, 21);
    b->setAutoRaise(true);
    b->setToolTip(hint);
    // The button has a picture but no caption, so the hint also serves as the name a screen reader
    // announces.
    b->setAccessibleName(hint);
    b->setAccessibleDescription(description);
    b->setIcon(QIcon(QPixmap::fromImage(Artwork::hitStepIcon(step))));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// A push button's picture and caption drawn as one pair centred in the button, the picture at
// the caption's end in reading order (its left). Qt's style aligns a right-to-left caption
// to the far end of a mirrored button instead, against its border.
class PictureBesideCaptionStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
        // The special drawing is for a push button's label with both a picture and a caption.
        // Other elements, and buttons lacking one of the two, go to the base style unchanged.
        if (element != CE_PushButtonLabel || !button || button->icon.isNull() || button->text.isEmpty()) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        const QRect room = button->rect;
        const bool enabled = button->state & State_Enabled;
        const QPixmap picture = button->icon.pixmap(button->iconSize, widget ? widget->devicePixelRatioF() : 1.0,
                                                    enabled ? QIcon::Normal : QIcon::Disabled);
        const int gap = 6;
        const int textWidth = button->fontMetrics.horizontalAdvance(button->text);
        // Half of the width left over goes on either side. In a room 100 wide, an 18 pixel
        // picture, the gap of 6 and a caption of 34 leave 42, so the picture starts at 21, the
        // caption at 45, and the caption ends at 79.
        const int x = room.x() + (room.width() - button->iconSize.width() - gap - textWidth) / 2;
        painter->drawPixmap(QRect(QPoint(x, room.center().y() - button->iconSize.height() / 2 + 1), button->iconSize),
                            picture);
        // The caption gets exactly its measured width plus one pixel. AlignAbsolute below keeps
        // "left" from being mirrored in this right-to-left window, which would pull the caption
        // away from the picture.
        const QRect text(x + button->iconSize.width() + gap, room.y(), textWidth + 1, room.height());
        proxy()->drawItemText(painter, text, Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter, button->palette,
                              enabled, button->text, QPalette::ButtonText);
    }
};

QPushButton *operatorButton(QWidget *parent, const char *name, const QString &caption, const QString &meaning)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setFixedSize(26, 24);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in the search
    // box could then press an operator button. Enter is handled by SearchEditKeyPress instead.
    b->setAutoDefault(false);
    // A click leaves the focus in the search box, so typing goes on; Tab still reaches it.
    b->setFocusPolicy(Qt::TabFocus);
    b->setAccessibleName(QStringLiteral("عملگر ") + caption);
    b->setAccessibleDescription(meaning);
    b->setToolTip(meaning);
    return b;
}
}

TfSearch::TfSearch(AppContext &context, QWidget *parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("fSearch"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("جستجو"));
    setFont(Appearance::baseFont());
    resize(642, 457);
    buildControls();
    buildMenu();

    m_run = new SearchRun(m_context.dm().searchHits(), m_context.dm().database(), this);
    // The first hits are shown as soon as they are found, on the list's tab.
    connectGuarded(m_run, &SearchRun::firstHits, this, [this] { RzPageControl1->setCurrentWidget(SearchListTab); });
    connectGuarded(m_run, &SearchRun::finished, this, &TfSearch::searchFinished);
    connectGuarded(m_run, &SearchRun::failed, this, &TfSearch::searchFailed);
    m_cancelDelay = new QTimer(this);
    m_cancelDelay->setSingleShot(true);
    // The cancel button appears only for a search still running after 200 ms, so a quick one ends
    // without the button flashing up. The handler asks isSearching again before showing it.
    m_cancelDelay->setInterval(200);
    connectGuarded(m_cancelDelay, &QTimer::timeout, this, [this] {
        if (isSearching())
            CancelButton->show();
    });
    connectGuarded(&m_context.dm().database(), &Database::changedElsewhere, this, &TfSearch::followChangesElsewhere);
}

void TfSearch::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);

    RzPanel1 = new QFrame(this);
    RzPanel1->setObjectName(QStringLiteral("RzPanel1"));
    RzPanel1->setFixedHeight(121);
    RzPanel1->setStyleSheet(QStringLiteral(
        "#RzPanel1 { background: rgb(204, 205, 208); border: 1px solid rgb(160, 162, 168); border-radius: 6px; }"
        "QGroupBox { background: transparent; }"));
    layout->addWidget(RzPanel1);

    auto *panel = new QHBoxLayout(RzPanel1);
    panel->setContentsMargins(8, 6, 8, 6);
    auto *rows = new QVBoxLayout;
    rows->setSpacing(4);
    panel->addLayout(rows, 1);

    auto *row1 = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("جستجو به دنبال"), RzPanel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    SearchEdit = new QLineEdit(RzPanel1);
    SearchEdit->setObjectName(QStringLiteral("SearchEdit"));
    SearchEdit->setFixedWidth(257);
    // Flush right even while empty: an empty box takes the input method's direction.
    SearchEdit->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    SearchEdit->setToolTip(QStringLiteral(
        "از عملگرهای + ، ـ و * به ترتیب برای جستجوی ترکیبی (و) ، جستجوی تفضیلی (بجز) و جستجوی اختیاری (یا) استفاده کنید"));
    Label1->setBuddy(SearchEdit);
    SearchEdit->setAccessibleName(Label1->text());
    AndButton = operatorButton(
        RzPanel1, "AndButton", QStringLiteral("و"),
        QStringLiteral("افزودن + : پرسش‌هایی که هر دو عبارت را دارند"));
    OrButton = operatorButton(
        RzPanel1, "OrButton", QStringLiteral("یا"),
        QStringLiteral("افزودن * : پرسش‌هایی که یکی از دو عبارت را دارند"));
    ExceptButton = operatorButton(
        RzPanel1, "ExceptButton", QStringLiteral("بجز"),
        QStringLiteral("افزودن ـ : پرسش‌هایی که عبارت دوم را ندارند"));
    row1->addWidget(Label1);
    row1->addWidget(SearchEdit);
    row1->addWidget(AndButton);
    row1->addWidget(OrButton);
    row1->addWidget(ExceptButton);
    row1->addStretch(1);
    rows->addLayout(row1);

    auto *row2 = new QHBoxLayout;
    RzGroupBox1 = new QGroupBox(QStringLiteral("دامنه جستجو"), RzPanel1);
    RzGroupBox1->setObjectName(QStringLiteral("RzGroupBox1"));
    RzGroupBox1->setToolTip(QStringLiteral("دامنه جستجو در موضوعات را انتخاب نمایید"));
    auto *scope = new QHBoxLayout(RzGroupBox1);
    scope->setContentsMargins(6, 2, 6, 2);
    RzRadioButton1 = new QRadioButton(QStringLiteral("همه موضوعات"), RzGroupBox1);
    RzRadioButton1->setObjectName(QStringLiteral("RzRadioButton1"));
    RzRadioButton1->setChecked(true);
    RzRadioButton2 = new QRadioButton(kBranchRadio, RzGroupBox1);
    RzRadioButton2->setObjectName(QStringLiteral("RzRadioButton2"));
    RzRadioButton2->setCursor(Qt::PointingHandCursor);
    RzRadioButton2->setToolTip(QStringLiteral("برای انتخاب شاخه دو بار کلیک کنید"));
    // A long branch title is elided: the window keeps its size.
    RzRadioButton2->setMaximumWidth(180);
    scope->addWidget(RzRadioButton1);
    scope->addWidget(RzRadioButton2);
    RzGroupBox2 = new QGroupBox(QStringLiteral("محل جستجو"), RzPanel1);
    RzGroupBox2->setObjectName(QStringLiteral("RzGroupBox2"));
    RzGroupBox2->setToolTip(QStringLiteral("محل جستجوی عبارت را انتخاب نمایید"));
    auto *columns = new QHBoxLayout(RzGroupBox2);
    columns->setContentsMargins(6, 2, 6, 2);
    ComboBox1 = new QComboBox(RzGroupBox2);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(false);
    // The index of the chosen item, not its caption, is passed to WordSearch::prepare: 0 for
    // question, 1 for answer, 2 for both, 3 for keyword. Reordering or inserting items here
    // changes the number each caption sends.
    ComboBox1->addItems(
        {QStringLiteral("پرسش"), QStringLiteral("پاسخ"), QStringLiteral("پرسش و پاسخ"), QStringLiteral("کلیدواژه")});
    ComboBox1->setCurrentIndex(0);
    ComboBox1->setToolTip(QStringLiteral("فیلد موردنظر برای جستجو را انتخاب نمایید"));
    ComboBox1->setMinimumWidth(110);
    ComboBox1->setAccessibleName(RzGroupBox2->title());
    columns->addWidget(ComboBox1);
    SearchButton = new QPushButton(QStringLiteral("جستجو"), RzPanel1);
    SearchButton->setObjectName(QStringLiteral("SearchButton"));
    SearchButton->setAutoDefault(false);
    SearchButton->setIcon(QIcon(QPixmap::fromImage(Artwork::button(Artwork::Button::Magnifier, {18, 18}, false))));
    auto *captionStyle = new PictureBesideCaptionStyle;
    // setStyle does not take ownership of the style, so the button is made its parent and deletes
    // it.
    captionStyle->setParent(SearchButton);
    SearchButton->setStyle(captionStyle);
    // 80 wide, wider where the caption and its picture need it, with room on either side.
    SearchButton->ensurePolished();
    const int captionRoom = SearchButton->fontMetrics().horizontalAdvance(SearchButton->text())
        + SearchButton->iconSize().width() + 40;
    // The largest of three widths wins. A caption of 42 beside an 18 pixel icon gives a
    // captionRoom of 100, which beats the minimum of 80. The button is polished before measuring,
    // so the font and the size hint are the final ones.
    SearchButton->setMinimumSize(std::max({80, SearchButton->sizeHint().width() + 8, captionRoom}),
                                 SearchButton->sizeHint().height());
    row2->addWidget(RzGroupBox1);
    row2->addWidget(RzGroupBox2);
    row2->addWidget(SearchButton, 0, Qt::AlignBottom);
    row2->addStretch(1);
    rows->addLayout(row2);

    auto *row3 = new QHBoxLayout;
    CountLabel = new QLabel(QStringLiteral("تعداد"), RzPanel1);
    CountLabel->setObjectName(QStringLiteral("CountLabel"));
    CountLabel->setStyleSheet(QStringLiteral("QLabel { color: maroon; }"));
    CancelButton = new QPushButton(QStringLiteral("لغو"), RzPanel1);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setAutoDefault(false);
    CancelButton->setCursor(Qt::ArrowCursor);
    CancelButton->hide();
    FoldLettersCheck = new QCheckBox(QStringLiteral("یکسان‌سازی حروف و اعراب"), RzPanel1);
    FoldLettersCheck->setObjectName(QStringLiteral("FoldLettersCheck"));
    FoldLettersCheck->setToolTip(QStringLiteral(
        "ي و ی، ك و ک، آ و ا، اعراب و نیم‌فاصله یکسان دیده شوند؛ "
        "برای جستجوی دقیقاً همان حروف، علامت را بردارید"));
    // Letter folding is on until the user has stored a choice. The toggled handler that writes the
    // setting is connected further down, so restoring the value here does not write it back.
    FoldLettersCheck->setChecked(userSettings().value(kFoldSetting, true).toBool());
    row3->addWidget(CountLabel);
    row3->addWidget(CancelButton);
    row3->addStretch(1);
    row3->addWidget(FoldLettersCheck);
    rows->addLayout(row3);

    Image1 = new QLabel(RzPanel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(QPixmap::fromImage(Artwork::button(Artwork::Button::Search, {86, 86}, false)));
    panel->addWidget(Image1, 0, Qt::AlignLeft | Qt::AlignTop);

    RzPageControl1 = new QTabWidget(this);
    RzPageControl1->setObjectName(QStringLiteral("RzPageControl1"));
    RzPageControl1->setTabPosition(QTabWidget::South);
    RzPageControl1->setAccessibleName(QStringLiteral("صفحه های نتایج"));
    RzPageControl1->tabBar()->setAccessibleName(QStringLiteral("صفحه های نتایج"));
    layout->addWidget(RzPageControl1, 1);

    // Both pages are created without a parent; addTab, further down, hands them to the tab widget,
    // which then owns them.
    SearchListTab = new QWidget;
    SearchListTab->setObjectName(QStringLiteral("SearchListTab"));
    auto *listLayout = new QVBoxLayout(SearchListTab);
    listLayout->setContentsMargins(0, 0, 0, 0);
    DBGrid1 = new ShadedGrid(SearchListTab);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setAccessibleName(QStringLiteral("لیست نتایج"));
    // The grid's model reads the same query that SearchRun fills and AddRV shows, so the list's
    // current row and the question in full view are one record. The list shows the single column
    // Q2, while the full view takes its text from Q and A.
    DBGrid1Model = new DataSetModel(&m_context.dm().searchHits(), {{QStringLiteral("Q2"), QStringLiteral("پرسش")}},
                                    this);
    DBGrid1->bind(DBGrid1Model);
    DBGrid1->setShading(&TfSearch::DBGrid1DrawColumnCell);
    listLayout->addWidget(DBGrid1);

    SearchViewTab = new QWidget;
    SearchViewTab->setObjectName(QStringLiteral("SearchViewTab"));
    auto *viewLayout = new QVBoxLayout(SearchViewTab);
    viewLayout->setContentsMargins(0, 0, 0, 0);
    viewLayout->setSpacing(0);
    RichViewEdit1 = new RichView(SearchViewTab);
    RichViewEdit1->setObjectName(QStringLiteral("RichViewEdit1"));
    RichViewEdit1->setAccessibleName(QStringLiteral("متن پرسش و پاسخ یافت شده"));
    RichViewEdit1->setStyleSheetObject(styleSheetObject());
    // The same paper as the other question views.
    RichViewEdit1->setTiledBackground(AppContext::paperTile());
    viewLayout->addWidget(RichViewEdit1, 1);
    m_marks = std::make_unique<SearchHighlight::Marks>(RichViewEdit1);

    NavigationBar = new QFrame(SearchViewTab);
    NavigationBar->setObjectName(QStringLiteral("NavigationBar"));
    NavigationBar->setFixedHeight(23);
    NavigationBar->setStyleSheet(QStringLiteral(
        "#NavigationBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 rgb(236, 240, 247), stop:1 rgb(206, 214, 228)); }"));
    auto *nav = new QHBoxLayout(NavigationBar);
    nav->setContentsMargins(2, 1, 2, 1);
    nav->setSpacing(1);
    FirstButton = navigationButton(NavigationBar, "FirstButton", QStringLiteral("اولین پرسش"), Artwork::Step::First,
                                   QStringLiteral("نمایش کامل اولین پرسش یافت شده"));
    PriorButton = navigationButton(NavigationBar, "PriorButton", QStringLiteral("پرسش قبلی"), Artwork::Step::Prior,
                                   QStringLiteral("نمایش کامل پرسش یافت شده قبلی"));
    NextButton = navigationButton(NavigationBar, "NextButton", QStringLiteral("پرسش بعدی"), Artwork::Step::Next,
                                  QStringLiteral("نمایش کامل پرسش یافت شده بعدی"));
    LastButton = navigationButton(NavigationBar, "LastButton", QStringLiteral("آخرین پرسش"), Artwork::Step::Last,
                                  QStringLiteral("نمایش کامل آخرین پرسش یافت شده"));
    nav->addWidget(FirstButton);
    nav->addWidget(PriorButton);
    nav->addStretch(1);
    nav->addWidget(NextButton);
    nav->addWidget(LastButton);
    viewLayout->addWidget(NavigationBar);

    RzPageControl1->addTab(SearchListTab, QStringLiteral("لیست نتایج"));
    RzPageControl1->addTab(SearchViewTab, QStringLiteral("نمایش کامل"));
    RzPageControl1->setCurrentWidget(SearchListTab);

    // Tab reads the window as it is laid out: right to left, top to bottom, the page tabs last.
    QWidget *const order[] = {SearchEdit,
                              AndButton,
                              OrButton,
                              ExceptButton,
                              RzRadioButton1,
                              RzRadioButton2,
                              ComboBox1,
                              SearchButton,
                              CancelButton,
                              FoldLettersCheck,
                              DBGrid1,
                              RichViewEdit1,
                              FirstButton,
                              PriorButton,
                              NextButton,
                              LastButton,
                              RzPageControl1->tabBar()};
    // Each call links one neighbour to the next, so a new control must be put in the array at its
    // reading position to be reached in the right order.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    new SearchFieldWatcher(
        SearchEdit, [this] { SearchEditEnter(); }, [this](int key) { SearchEditKeyPress(key); });
    // Enter in the column box starts the search just as it does in the text box. There is no focus
    // callback here, so entering this box does not switch the keyboard.
    new SearchFieldWatcher(ComboBox1, nullptr, [this](int key) { SearchEditKeyPress(key); });
    connectGuarded(AndButton, &QPushButton::clicked, this, &TfSearch::AndButtonClick);
    connectGuarded(OrButton, &QPushButton::clicked, this, &TfSearch::OrButtonClick);
    connectGuarded(ExceptButton, &QPushButton::clicked, this, &TfSearch::ExceptButtonClick);
    connectGuarded(SearchButton, &QPushButton::clicked, this, &TfSearch::SearchButtonClick);
    connectGuarded(CancelButton, &QPushButton::clicked, this, &TfSearch::CancelButtonClick);
    // The choice is stored as soon as it is toggled, but it takes effect with the next search,
    // since SearchButtonClick reads the box when it prepares the query.
    connectGuarded(FoldLettersCheck, &QCheckBox::toggled, this,
                   [](bool on) { userSettings().setValue(kFoldSetting, on); });
    // Typing a new search stops the one running: its hits would answer another question.
    connectGuarded(SearchEdit, &QLineEdit::textEdited, this, [this] {
        if (isSearching())
            CancelButtonClick();
    });
    auto *next = new QShortcut(QKeySequence(Qt::Key_F3), this);
    connectGuarded(next, &QShortcut::activated, this, &TfSearch::nextMatch);
    auto *prior = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), this);
    connectGuarded(prior, &QShortcut::activated, this, &TfSearch::priorMatch);
    connectGuarded(RzRadioButton1, &QRadioButton::toggled, this, [this](bool on) {
        // When the choice moves, both radio buttons emit toggled, one with false. Acting on true
        // alone means that going back to all subjects does not open the branch picker.
        if (on)
            RzRadioButton1Click();
    });
    connectGuarded(RzRadioButton2, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RzRadioButton2Click();
    });
    connectGuarded(DBGrid1, &ShadedGrid::rowDoubleClicked, this, &TfSearch::DBGrid1DblClick);
    connectGuarded(RzPageControl1, &QTabWidget::currentChanged, this, &TfSearch::RzPageControl1Change);
    connectGuarded(FirstButton, &QToolButton::clicked, this, &TfSearch::FirstButtonClick);
    connectGuarded(PriorButton, &QToolButton::clicked, this, &TfSearch::PriorButtonClick);
    connectGuarded(NextButton, &QToolButton::clicked, this, &TfSearch::NextButtonClick);
    connectGuarded(LastButton, &QToolButton::clicked, this, &TfSearch::LastButtonClick);
}

void TfSearch::buildMenu()
{
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    PopupMenu2->setLayoutDirection(Qt::RightToLeft);
    auto *menuStyle = new MenuIconStyle;
    // As with the search button, the style needs an owner, because setStyle leaves it with the
    // caller.
    menuStyle->setParent(PopupMenu2);
    PopupMenu2->setStyle(menuStyle);
    auto item = [this](const char *name, const QString &caption, Artwork::MenuIcon image) {
        QAction *a = PopupMenu2->addAction(QIcon(QPixmap::fromImage(Artwork::menuIcon(image))), caption);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    N5 = item("N5", QStringLiteral("کپی"), Artwork::MenuIcon::Copy);
    rtf1 = item("rtf1", DocumentOutput::saveCommandText(), Artwork::MenuIcon::Save);
    N6 = item("N6", QStringLiteral("چاپ"), Artwork::MenuIcon::Print);
    OutputCommands::attach(m_context.platform(), RichViewEdit1, N5, rtf1, N6, this);
    connectGuarded(RichViewEdit1, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint &pos) { PopupMenu2->exec(RichViewEdit1->viewport()->mapToGlobal(pos)); });

    // Beyond the output commands: the hit in its place among the subjects, with its matches marked.
    PopupMenu2->addSeparator();
    ShowInBranchAction = PopupMenu2->addAction(QStringLiteral("نمایش در شاخه موضوعی"));
    ShowInBranchAction->setObjectName(QStringLiteral("ShowInBranchAction"));
    // The main Enter key and the one on the number pad are different keys to Qt, so each has its
    // own sequence.
    ShowInBranchAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    ShowInBranchAction->setShortcutContext(Qt::WindowShortcut);
    // The action is also added to the window itself, so that its shortcut works from whichever
    // control has the focus and not just through a menu. The two menus and the window share this
    // one action, so it has a single triggered connection.
    addAction(ShowInBranchAction);
    connectGuarded(ShowInBranchAction, &QAction::triggered, this, &TfSearch::showCurrentInBranch);
    auto *listMenu = new QMenu(this);
    listMenu->setObjectName(QStringLiteral("ListMenu"));
    listMenu->setLayoutDirection(Qt::RightToLeft);
    listMenu->addAction(ShowInBranchAction);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connectGuarded(DBGrid1, &QWidget::customContextMenuRequested, this, [this, listMenu](const QPoint &pos) {
        // The row under the mouse becomes the current hit first, as a click would make it.
        const QModelIndex row = DBGrid1->indexAt(pos);
        // A right click below the last row gives an invalid index and leaves the current hit
        // alone, so the menu then acts on the hit that was current before.
        if (row.isValid())
            DBGrid1->setCurrentIndex(row);
        // For a scroll area the requested position is relative to the viewport, so the viewport
        // does the mapping. Mapping through the grid would shift the menu by the header and frame.
        listMenu->exec(DBGrid1->viewport()->mapToGlobal(pos));
    });
}

void TfSearch::showCurrentInBranch()
{
    Query *hits = &m_context.dm().searchHits();
    // There is nothing to go to when the query is closed, when the search found no hits, or when
    // no search stands behind the list.
    if (!hits->isActive() || hits->recordCount() == 0 || !shownExpression())
        return;
    const qint64 id = hits->fieldByName(QStringLiteral("ID")).asInteger();
    const qint64 branch = hits->fieldByName(QStringLiteral("P")).asInteger();
    // The ids and the expression are copied before accept. Closing hides the dialog, hideEvent
    // cancels a search that is still running, and that closes the hits and resets the expression
    // shownExpression points to. Reading them after accept could therefore fail.
    const SearchExpression expression = *shownExpression();
    accept();
    emit showInBranch(id, branch, expression);
}

// Defined here, where the included headers make Marks and TMoveForm complete types, as the
// unique_ptr members need in order to delete them.
TfSearch::~TfSearch() = default;

const SearchExpression *TfSearch::shownExpression() const
{
    return m_run->shownExpression();
}

RVStyle *TfSearch::styleSheetObject()
{
    return &m_context.documentStyle();
}

TMoveForm &TfSearch::picker()
{
    // The picker is built the first time a branch is asked for and then kept, so opening the
    // dialog does not pay for it and later choices use the same window.
    if (!m_picker)
        m_picker = std::make_unique<TMoveForm>(m_context);
    return *m_picker;
}

void TfSearch::SearchEditEnter()
{
    m_context.platform().switchToPersianKeyboard();
}

void TfSearch::SearchEditKeyPress(int key)
{
    // Going through the button's click gives Enter the same path as the mouse, and does nothing if
    // the button is disabled.
    if (SearchFieldWatcher::isEnter(key))
        SearchButton->click();
}

void TfSearch::appendOperator(QChar op)
{
    // An operator joins two terms, so an empty box gets none, though it still gets the focus.
    // setText leaves the caret at the end, and the next word is typed right after the operator.
    if (!SearchEdit->text().isEmpty())
        SearchEdit->setText(SearchEdit->text() + op);
    // Pressed from the keyboard: the next word is typed in the box.
    SearchEdit->setFocus(Qt::OtherFocusReason);
}

void TfSearch::AndButtonClick()
{
    appendOperator(SearchExpression::operatorChar(SearchExpression::And));
}

void TfSearch::OrButtonClick()
{
    appendOperator(SearchExpression::operatorChar(SearchExpression::Or));
}

void TfSearch::ExceptButtonClick()
{
    appendOperator(SearchExpression::operatorChar(SearchExpression::AndNot));
}

void TfSearch::SearchButtonClick()
{
    const QString text = SearchEdit->text();
    // Blank text returns before anything is touched: the list, the count and the full view keep
    // the last search.
    if (SearchExpression::isBlank(text))
        return;
    std::optional<qint64> scope;
    if (RzRadioButton2->isChecked()) {
        // No branch chosen (an empty subject table): branch 0 names no branch and finds nothing.
        scope = m_scopeBranch.value_or(0);
        // Par is handed to prepare only for a search within a branch, and is emptied first so that
        // nothing from an earlier one remains in it.
        Par.clear();
    }
    const Letters letters = FoldLettersCheck->isChecked() ? Letters::Tolerant : Letters::Exact;
    const std::optional<SqlText> sql = WordSearch::prepare(m_context.dm().database(), text, ComboBox1->currentIndex(),
                                                           scope, scope ? &Par : nullptr, WordSearch::Plan::Indexed,
                                                           letters);
    // Without a statement to run nothing has been started, so the busy cursor and the timer must
    // stay untouched: no finished or failed signal would come to end them.
    if (!sql)
        return;
    // A search still running is cancelled by the new one.
    m_run->start(*sql, SearchExpression::parse(text, letters));
    // Override cursors form a stack, and endBusy takes off one. A second search started while the
    // first still runs must therefore not push another, or the busy cursor would stay after the
    // last one ended.
    if (!m_busyCursor) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        m_busyCursor = true;
    }
    // Starting the timer again while it runs restarts it, so the 200 ms count from the newest
    // search.
    m_cancelDelay->start();
}

bool TfSearch::isSearching() const
{
    return m_run->isRunning();
}

void TfSearch::CancelButtonClick()
{
    // hideEvent calls this each time the dialog hides. Without this check, closing the window
    // after a finished search would empty its list and label it as cancelled.
    if (!isSearching())
        return;
    // Neither part of the stopped search nor the one before it answers the text in the box.
    m_run->cancel();
    endBusy();
    // Cancelling has closed the hit query, so the composed question goes with it. The marks are
    // dropped after the text is cleared, so that F3 has no match left to step to.
    RichViewEdit1->clear();
    m_marks->show(nullptr);
    RzPageControl1->setCurrentWidget(SearchListTab);
    CountLabel->setText(kCancelledText);
}

void TfSearch::endBusy()
{
    // The pending timer is stopped before the button is hidden, so it cannot bring the button
    // back. With nothing busy all of this has no effect, and calling it twice does no harm.
    m_cancelDelay->stop();
    CancelButton->hide();
    if (m_busyCursor) {
        QApplication::restoreOverrideCursor();
        m_busyCursor = false;
    }
}

void TfSearch::searchFinished(int count)
{
    // The busy state ends first, so the count message is shown with the normal cursor and without
    // the cancel button.
    endBusy();
    RzPageControl1->setCurrentWidget(SearchListTab);
    showCount(count);
}

void TfSearch::searchFailed(const QString &message, bool refused)
{
    endBusy();
    // A refused text leaves the earlier hits listed, so their count stays beside them. After any
    // other failure the list is empty, and the label goes back to its initial word.
    if (!refused)
        CountLabel->setText(QStringLiteral("تعداد"));
    m_context.platform().showError(this, message);
}

void TfSearch::showCount(int count)
{
    const QString message = kCountText + persianNumber(count);
    // The label behind the box already says what the box says.
    CountLabel->setText(message);
    m_context.platform().showMessage(this, message);
}

void TfSearch::RzRadioButton1Click()
{
    // Only the caption and the hint are reset. m_scopeBranch keeps the last branch, which
    // SearchButtonClick ignores while this radio button is on, and the picker opens at it next
    // time.
    RzRadioButton2->setText(kBranchRadio);
    RzRadioButton2->setToolTip(QStringLiteral("برای انتخاب شاخه دو بار کلیک کنید"));
}

void TfSearch::RzRadioButton2Click()
{
    TMoveForm &chooser = picker();
    if (const auto chosen = chooser.chooseBranch(TMoveForm::Purpose::SearchScope, m_scopeBranch.value_or(0))) {
        QString title;
        qint64 parent = 0;
        // findBranch fills in the title through its pointer arguments. The parent it also reports
        // is not used here.
        m_context.dm().findBranch(*chosen, &title, &parent);
        RzRadioButton2->setText(title);
    }
    // Confirmed or not, the branch the picker closed on is the scope.
    const qint64 chosen = chooser.closedOn();
    // The picker reports 0 for no branch, which is kept as an empty optional. It becomes 0 again
    // when the picker is next opened and when a search is prepared.
    m_scopeBranch = chosen ? std::optional<qint64>(chosen) : std::nullopt;
    const QString title = RzRadioButton2->text();
    // The room for the title is the maximum width less the indicator and 12 for spacing: with an
    // indicator 20 wide, 180 leaves 148.
    const int room = RzRadioButton2->maximumWidth() - RzRadioButton2->style()->pixelMetric(QStyle::PM_IndicatorWidth)
        - 12;
    const QString shown = RzRadioButton2->fontMetrics().elidedText(title, Qt::ElideRight, room);
    // A title that fits is left as it is. A shortened one moves to the tooltip in full, in place
    // of the usual hint, until RzRadioButton1Click restores it.
    if (shown != title) {
        RzRadioButton2->setText(shown);
        RzRadioButton2->setToolTip(title);
    }
}

QColor TfSearch::DBGrid1DrawColumnCell(int recNo, bool current)
{
    // The current row is tested first, so its colour wins on odd and even rows alike. Odd records
    // are tinted, and even ones get an invalid QColor, which stands for no colour.
    if (current)
        return QColor(0xD5, 0xCD, 0xAA);
    if (recNo % 2 != 0)
        return QColor(0xEE, 0xEB, 0xDD);
    return QColor();
}

void TfSearch::DBGrid1DblClick()
{
    // Changing the tab is enough: currentChanged leads to RzPageControl1Change, which composes the
    // hit the query stands on.
    RzPageControl1->setCurrentWidget(SearchViewTab);
}

void TfSearch::RzPageControl1Change()
{
    // Composed each time the full view comes to the front, so it follows the row chosen in the
    // list meanwhile.
    if (RzPageControl1->currentWidget() == SearchViewTab)
        AddRV();
}

void TfSearch::AddRV()
{
    Query *hits = &m_context.dm().searchHits();
    if (!hits->isActive()) {
        // Before the first search (or after a failed one) there is no hit to show.
        RichViewEdit1->clear();
        return;
    }
    // A search can succeed with no hits. The query is then active but has no record to read, so
    // the document is composed from an empty path and empty texts, and no matches are marked.
    const bool hasHit = hits->recordCount() > 0;
    QuestionDocument::Content content;
    content.path = m_context.dm().ShowTreePath(hasHit ? hits->fieldByName(QStringLiteral("P")).asString() : QString());
    if (hasHit) {
        content.question = hits->fieldByName(QStringLiteral("Q")).asString();
        content.answer = hits->fieldByName(QStringLiteral("A")).asString();
        // forReaders takes the filled content and returns the one to compose, so path, question
        // and answer must all be set before this call.
        content = QuestionDocument::forReaders(content, hits->fieldByName(QStringLiteral("Lang")).asString());
    }
    // The order matters. The marks are cursors into the composed text, so they come after compose,
    // and showing them scrolls to the first match, which formatAndScrollToTop would undo if it ran
    // later.
    QuestionDocument::compose(RichViewEdit1->document(), *styleSheetObject(), content);
    RichViewEdit1->formatAndScrollToTop();
    // Where the search found: every match marked, the first one in view.
    m_marks->show(hasHit ? shownExpression() : nullptr);
}

void TfSearch::nextMatch()
{
    // The marks belong to the full view, so F3 does nothing while the list is in front.
    if (RzPageControl1->currentWidget() == SearchViewTab)
        m_marks->next();
}

void TfSearch::priorMatch()
{
    if (RzPageControl1->currentWidget() == SearchViewTab)
        m_marks->prior();
}

void TfSearch::FirstButtonClick()
{
    // Before the first search, or after a cancelled or failed one, the query is closed and has no
    // record to move to. The other three navigation buttons check the same.
    if (!m_context.dm().searchHits().isActive())
        return;
    m_context.dm().searchHits().first();
    // The buttons sit on the full view, so the tab does not change and no signal composes the new
    // hit; each of them calls AddRV itself after moving.
    AddRV();
}

void TfSearch::PriorButtonClick()
{
    if (!m_context.dm().searchHits().isActive())
        return;
    m_context.dm().searchHits().prior();
    AddRV();
}

void TfSearch::NextButtonClick()
{
    if (!m_context.dm().searchHits().isActive())
        return;
    m_context.dm().searchHits().next();
    AddRV();
}

void TfSearch::LastButtonClick()
{
    if (!m_context.dm().searchHits().isActive())
        return;
    m_context.dm().searchHits().last();
    AddRV();
}

void TfSearch::followChangesElsewhere()
{
    Query *hits = &m_context.dm().searchHits();
    // Hidden, the hits are brought up to date when the window shows again.
    m_hitsStale = !isVisible();
    if (m_hitsStale || isSearching() || !hits->isActive())
        return;
    Application::guarded([&] {
        // Quietly: the search is not run again and no message is shown. Hits that are gone
        // leave the list, the others show as stored now; the full view is composed again only
        // when its question changed, and emptied when no hit is left.
        const auto shown = [hits] {
            // Called before and after the refresh to compare the subject, question and answer as
            // stored. With no record it gives an empty list, which differs from the three strings
            // of a hit, so losing the last hit counts as a change.
            return hits->recordCount() > 0 ? QStringList{hits->fieldByName(QStringLiteral("P")).asString(),
                                                         hits->fieldByName(QStringLiteral("Q")).asString(),
                                                         hits->fieldByName(QStringLiteral("A")).asString()}
                                           : QStringList();
        };
        const qint64 was = hits->key();
        const QStringList before = shown();
        hits->refreshKeys();
        CountLabel->setText(kCountText + persianNumber(hits->recordCount()));
        // Both tests are needed: an edited question keeps its key but differs in text, while a
        // removed one leaves the query on another key or on none. With the list in front nothing
        // is composed, since changing to the full view does that anyway.
        if (RzPageControl1->currentWidget() != SearchViewTab || (hits->key() == was && shown() == before))
            return;
        if (hits->recordCount() == 0) {
            RichViewEdit1->clear();
            m_marks->show(nullptr);
        } else {
            AddRV();
        }
    });
}

void TfSearch::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Qt has already marked the widget visible when this event arrives, so isVisible is true
    // inside followChangesElsewhere and the refresh goes ahead.
    if (m_hitsStale)
        followChangesElsewhere();
}

void TfSearch::hideEvent(QHideEvent *event)
{
    // A search does not go on behind a hidden window, whichever way the dialog was closed. Hits of
    // a finished search stay, because the cancel handler returns at once when nothing runs.
    CancelButtonClick();
    QDialog::hideEvent(event);
}
