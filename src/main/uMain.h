#pragma once
#include "core/searchexpression.h"
#include "data/operations.h"

#include <QDialog>
#include <array>
#include <memory>
#include <optional>
#include <QTextCursor>

class AppContext;
class CountedLabel;
class DataSetModel;
class DataTree;
class ImageBox;
class PictureButton;
class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QTabWidget;
class QToolButton;
class RVStyle;
class RichView;
class ShadedGrid;
struct FontSetting;
class TMoveForm;
class TfAbout;
class TfColor;
class TfFont;
class TfInsTree;
class TfPassword;
class TfSearch;
class TfView;
class TfZelkEdit;
namespace SearchHighlight {
class Marks;
}

// The main window: a fixed 950 x 742 picture-backed panel centred in a borderless maximised
// window. Its handlers are split by concern over several files (uMain*.cpp).
class TfMain : public QDialog
{
    Q_OBJECT
public:
    explicit TfMain(AppContext &context, QWidget *parent = nullptr);
    ~TfMain() override;

    // The windows this one opens, each made at its first use and owned here.
    TfSearch &searchWindow();
    TMoveForm &picker();
    TfZelkEdit &editor();
    TfInsTree &branchInserter();
    TfPassword &passwordWindow();
    TfFont &fontWindow();
    TfColor &colorWindow();
    TfView &pageWindow();
    TfAbout &aboutWindow();

    // The matches marked in RichView1, in document order, and the one last gone to.
    const QList<QTextCursor> &foundMatches() const;
    int currentFoundMatch() const;

    void reject() override;

private:
    // Set-up and look
    QMenuBar *MainMenu1;
    QWidget *RzPanel1;
    RVStyle *RVStyle1;
    ImageBox *ImageMain;
    ImageBox *Image1;
    ImageBox *Image2;
    PictureButton *AdvGlowButton1;
    PictureButton *AdvGlowButton2;
    PictureButton *AdvGlowButton3;
    PictureButton *AdvGlowButton4;
    PictureButton *AdvGlowButton5;
    QPushButton *RzMenuButton1;
    QLineEdit *SearchEdit;
    PictureButton *AdvGlowButton6;
    PictureButton *RzToolbarButton1;
    PictureButton *RzToolbarButton2;
    DataTree *dxDBTreeView1;
    QLabel *TitleLabel;
    QTabWidget *AdvOfficePager1;
    QWidget *TabList;
    QWidget *TabView;
    QWidget *TabNull;
    QLabel *CountLabel;
    ShadedGrid *DBGrid1;
    DataSetModel *DBGrid1Model;
    RichView *RichView1;
    ImageBox *ImageNull;
    QFrame *ViewButtonPanel;
    PictureButton *RzToolbarButton13;
    PictureButton *RzToolbarButton14;
    PictureButton *RzToolbarButton15;
    PictureButton *RzToolbarButton16;
    QFrame *ToolsPanel;
    QFrame *TreePanel;
    PictureButton *AdvGlowButton7;
    PictureButton *AdvGlowButton8;

    // Menus
    QMenu *N7;
    QMenu *N14;
    QAction *N8, *N9, *N4041, *N16, *N18, *N19, *N15, *N11, *N13;
    QMenu *PopupMenu1;
    QAction *N1, *N2, *N4;
    QMenu *PopupMenu2;
    QAction *N5, *rtf1, *N6;

    // Set-up (uMain.cpp)
    void LoadPic(ImageBox *image, const QString &fieldName);
    void LoadPic2(ImageBox *image, const QString &fieldName);
    static void SetWinControlBiDi(QWidget *control);
    void AdvGlowButton4Click();
    void AdvGlowButton5Click();
    void AdvGlowButton7Click();
    void AdvGlowButton8Click();

    // Browsing (uMainBrowse.cpp)
    void dxDBTreeView1Change();
    void AdvOfficePager1Change();
    void DBGrid1DblClick();
    static QColor DBGrid1DrawColumnCell(int recNo, bool current);
    void RzToolbarButton14Click();
    void RzToolbarButton15Click();
    void RzToolbarButton16Click();
    // Recomposes RichView1 from tbMain when the view page is on show.
    void composeMainView();
    // A hit chosen in the search window: its branch selected, the question shown with the
    // search's matches marked until another question is shown. F3 and Shift+F3 step through them.
    void showFoundQuestion(qint64 questionId, qint64 branchId, const SearchExpression &expression);
    void setActivePage(QWidget *page);
    // The count label and the pages for tbMain's rows: the list, or the empty-branch page
    // alone. After a branch change the list comes forward; after a write the page stays.
    void showQuestionCount(bool branchChanged);
    void setPageShown(QWidget *page, bool shown);

    // Opens the question editor on its preview page (uMainEditor.cpp)
    void RzToolbarButton13Click();

    // Subject title search and the search window (uMainTitleSearch.cpp)
    void AdvGlowButton2Click();
    void SearchEditEnter();
    // A key typed in SearchEdit (a Qt key code); Enter runs AdvGlowButton6.
    void SearchEditKeyPress(int key);
    void AdvGlowButton6Click();
    void RzToolbarButton1Click();
    void RzToolbarButton2Click();
    // One step of the title search over the tree's table.
    void titleSearch(Operations::TitleSearchStep step);

    // Information pages and the about window (uMainPages.cpp)
    void AdvGlowButton1Click();
    void Image2Click();
    void N1Click();
    void N2Click();
    void N4Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Font and colour settings (uMainAppearance.cpp)
    void AdvGlowButton3Click();
    void N15Click();
    // The font settings' list and tree groups, applied at once (the document style is the
    // context's).
    void applyFonts(const std::array<FontSetting, 4> &values);
    // The colour window's backgrounds of the subject tree and of the window.
    void applyBackgroundColors(const QColor &tree, const QColor &window);

    // Administration (uMainAdmin.cpp): tool panels, settings menu, pictures.
    // -- administration members --
private:
    PictureButton *RzToolbarButton3, *RzToolbarButton4, *RzToolbarButton5, *RzToolbarButton6;
    PictureButton *RzToolbarButton7, *RzToolbarButton8, *RzToolbarButton9, *RzToolbarButton10;
    PictureButton *RzToolbarButton11, *RzToolbarButton12, *RzMenuToolbarButton1;
    QMenu *PopupMenu3;
    QAction *N20, *N21;
    void RzToolbarButton3Click();
    void RzToolbarButton4Click();
    void RzToolbarButton5Click();
    void RzToolbarButton6Click();
    void RzToolbarButton7Click();
    void RzToolbarButton8Click();
    void RzToolbarButton9Click();
    void RzToolbarButton10Click();
    void N20Click();
    void N21Click();
    void N8Click();
    void N9Click();
    void N4041Click();
    void N16Click();
    void N18Click();
    void N19Click();
    void N11Click();
    // Asks for a picture file and stores it, byte for byte, in the tbPic column. Returns the
    // decoded picture, or a null image when nothing was stored.
    QImage SavePic(const QString &fieldName);
    // The up (-1) and down (+1) arrows: the selected branch one place among its siblings.
    void moveBranchOnePlace(int step);
    // Opens the tree's in-place title edit on the branch, whose title the user was shown as
    // seen; typed, when given, goes into the box in place of the title.
    void editBranchTitle(qint64 subId, const QVariant &seen, const std::optional<QString> &typed = std::nullopt);
    // Writes a kept in-place title edit into the branch, over the title seen only.
    void storeBranchTitle(qint64 subId, const QString &title, const QVariant &seen);
    // Another editor changed the title meanwhile: asks whether to load the branch as it is now;
    // either way the title edit opens again with what was typed.
    void resolveTitleConflict(qint64 subId, const QString &typed, const QVariant &seen);

    // Output commands (uMainOutput.cpp).
    // -- output members --

    void buildControls();
    void buildMenus();
    void FormCreate();
    void wireBrowsing();
    void wireTitleSearch();
    void wirePages();
    void wireAppearance();
    // The administrator's tool panels and settings menu (uMainAdmin.cpp).
    void buildAdminControls();
    // Copy, save as RTF and print on the view's context menu (uMainOutput.cpp).
    void wireOutput();

    void placeCountLabel();
    void keepTextBesidePanel();

    // Following other editors' changes (uMainFollow.cpp): the tree and the question list reload,
    // keeping the expanded nodes, the branch and the question; put off while work is pending.
    void wireFollowing();
    void followChangesElsewhere();
    bool mayFollowNow() const;
    class QTimer *m_followRetry = nullptr;

    AppContext &m_context;
    bool m_closing = false;
    std::unique_ptr<TfSearch> m_search;
    std::unique_ptr<TMoveForm> m_picker;
    std::unique_ptr<TfZelkEdit> m_editor;
    std::unique_ptr<TfInsTree> m_branchInserter;
    std::unique_ptr<TfPassword> m_password;
    std::unique_ptr<TfFont> m_font;
    std::unique_ptr<TfColor> m_color;
    std::unique_ptr<TfView> m_pages;
    std::unique_ptr<TfAbout> m_about;
    // The question reached from a search, and that search: its matches are marked while it shows.
    struct Found
    {
        qint64 questionId;
        SearchExpression expression;
    };
    std::optional<Found> m_found;
    std::unique_ptr<SearchHighlight::Marks> m_marks;
};
