#pragma once
#include <QDialog>

class QAction;
class QLineEdit;
class QLabel;
class ImageBox;
class PictureButton;
class QPushButton;

// The entry window: a reader enters with the picture button; an administrator calls up the
// hidden sign-in panel with Ctrl+Alt+A and signs in.
class AppContext;

class TfEnter : public QDialog
{
    Q_OBJECT
public:
    explicit TfEnter(AppContext &context, QWidget *parent = nullptr);

    // Opens the knowledge base beside the program; throws when it cannot be opened.
    void FormCreate(const QString &databaseDir, const QString &tablePassword);

protected:
    void showEvent(QShowEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Enter is the reader's way in while the sign-in panel is hidden, as a click on "ورود".
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *RzPanel1;
    ImageBox *Image1;
    PictureButton *Image2;
    QWidget *LoginPanel;
    QLineEdit *UserEdit;
    QLineEdit *PassEdit;
    QPushButton *AdvGlowButton1;
    QAction *OpenPanel;
    QAction *ClosePanel;

    void AdvGlowButton1Click();
    void Image2Click();
    void OpenPanelExecute();
    void ClosePanelExecute();

    AppContext &m_context;
    void FormShow();
    void showReadOnlyNotice();
    void LoadPic(ImageBox *image, const QString &column);
};
