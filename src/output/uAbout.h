#pragma once
#include <QDialog>

class AppContext;
class ImageBox;
class PictureButton;

// The about window: borderless, shaped like its picture, moved by dragging any point of it.
class TfAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TfAbout(AppContext &context, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The picture that fills the window; a newly stored about picture replaces it.
    ImageBox *RzFormShape1;
    PictureButton *CloseButton;
    class QLabel *KnowledgeBaseLabel;

    void LoadPic(ImageBox *shape, const QString &fieldName);
    void FormKeyPress(QKeyEvent *event);

    void FormCreate();
    // Cuts the window's outline to the picture, once, at the first showing.
    void cutOutline();
    // Scales the banner down to a screen narrower than it.
    void fitBanner(const QRect &available);

    AppContext &m_context;
    bool m_outlineCut = false;
    QPoint m_dragOffset;
    bool m_dragging = false;
};
