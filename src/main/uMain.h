#pragma once
#include "core/searchexpression.h"
#include "main/openedwindows.h"
#include "store/otherchanges.h"

#include <QDialog>
#include <QTextCursor>
#include <array>

class AppContext;
class BranchToolPanel;
class DataTree;
class DesignLayout;
class ImageBox;
class PictureButton;
class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QSplitter;
class QPushButton;
class QTimer;
class QuestionPager;
class QuestionToolPanel;
class SettingsMenu;
class TitleSearchBar;
struct FontSetting;

// The main window: a picture-backed panel drawn for 950 x 742 filling a borderless maximised
// window, scaled down to fit a small screen and giving a large one's room to the reading areas. It holds the header (logo, the round buttons, the information pages), the subject
// tree with its title search, the question pages and, for an administrator, the tool panels
// and the settings menu; each part is a widget of its own, wired together here. It follows
// other editors' changes.
class TfMain : public QDialog
{
    Q_OBJECT
public:
    explicit TfMain(AppContext &context, QWidget *parent = nullptr);
    ~TfMain() override;

    // The windows this one opens, each made at its first use and owned here.
    TfSearch &searchWindow();
    TMoveForm &picker() { return m_windows.picker(); }
    TfZelkEdit &editor() { return m_windows.editor(); }
    TfInsTree &branchInserter() { return m_windows.branchInserter(); }
    TfPassword &passwordWindow() { return m_windows.passwordWindow(); }
    TfFont &fontWindow() { return m_windows.fontWindow(); }
    TfColor &colorWindow() { return m_windows.colorWindow(); }
    TfView &pageWindow() { return m_windows.pageWindow(); }
    TfAbout &aboutWindow() { return m_windows.aboutWindow(); }

    // The matches marked in the question view, in document order, and the one last gone to.
    const QList<QTextCursor> &foundMatches() const;
    int currentFoundMatch() const;

    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void buildSplitter();
    void setReadingOrder();
    void buildHeader();
    void FormCreate();
    void LoadPic(ImageBox *image, const QString &fieldName);

    // The tree's selected branch changed: the pages show its questions.
    void dxDBTreeView1Change();
    // A hit chosen in the search window: its branch selected, the question shown with the
    // search's matches marked until another question is shown.
    void showFoundQuestion(qint64 questionId, qint64 branchId, const SearchExpression &expression);
    void pictureStored(const QString &column, const QImage &picture);

    void AdvGlowButton1Click();
    void AdvGlowButton2Click();
    void AdvGlowButton3Click();
    void AdvGlowButton4Click();
    void AdvGlowButton5Click();
    void N1Click();
    void N2Click();
    void N4Click();

    // The font settings' list and tree groups, applied at once (the document style is the
    // context's).
    void applyFonts(const std::array<FontSetting, 4> &values);
    // The colour window's backgrounds of the subject tree and of the window.
    void applyBackgroundColors(const QColor &tree, const QColor &window);

    // Following other editors' changes: what changed is gathered (noteChangesElsewhere), and
    // the tree, the question list or only the open question reload, as far as it touches what
    // they show, keeping the expanded nodes, the branch and the question; put off while work
    // is pending, except that the tree shows new titles under the question editor.
    void noteChangesElsewhere();
    void followChangesElsewhere();
    bool mayFollowNow() const;
    bool followTreeUnderEditor();
    // Reloads the tree keeping its place; false when the branch on show went away.
    bool reloadTree();

    AppContext &m_context;
    OpenedWindows m_windows;

    QMenuBar *MainMenu1;
    SettingsMenu *N7;
    QWidget *RzPanel1;
    DesignLayout *m_panelLayout;
    QSplitter *m_splitter;
    ImageBox *ImageMain;
    ImageBox *Image1;
    ImageBox *Image2;
    PictureButton *AdvGlowButton1;
    PictureButton *AdvGlowButton2;
    PictureButton *AdvGlowButton3;
    PictureButton *AdvGlowButton4;
    PictureButton *AdvGlowButton5;
    QPushButton *RzMenuButton1;
    QMenu *PopupMenu1;
    QAction *N1, *N2, *N4;
    TitleSearchBar *m_titleSearch;
    DataTree *dxDBTreeView1;
    QLabel *TitleLabel;
    QuestionPager *AdvOfficePager1;
    QuestionToolPanel *ToolsPanel;
    BranchToolPanel *TreePanel;
    PictureButton *AdvGlowButton7;
    PictureButton *AdvGlowButton8;

    QTimer *m_followRetry;
    OtherChanges m_unfollowed;
    bool m_closing = false;
};
