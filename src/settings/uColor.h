#pragma once
#include <QColor>
#include <QDialog>
#include <QHash>

class ButtonEdit;
class QAction;
class QLabel;
class QPushButton;

// The colour window: the backgrounds of the subject tree, the main window and the entry window,
// kept as colour text in tbPic. Each showing fills the three boxes from the store.
class AppContext;

class TfColor : public QDialog
{
    Q_OBJECT
public:
    explicit TfColor(AppContext &context, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLabel *Label1;
    QLabel *Label2;
    QLabel *Label3;
    ButtonEdit *TreeEdit;
    ButtonEdit *MainEdit;
    ButtonEdit *LoginEdit;
    QPushButton *SaveButton;
    QPushButton *CancelButton;

    void TreeEditButtonClick();
    void MainEditButtonClick();
    void LoginEditButtonClick();
    // Stores the three texts and applies the first two; refuses, storing nothing, while any
    // of them is not colour text.
    void SaveButtonClick();
    void CancelButtonClick();

    AppContext &m_context;
    void chooseInto(ButtonEdit *box);
    // A box shows its colour by a Persian name and a swatch; the colour text it stands for,
    // which is what is stored, is kept beside it.
    void showColour(ButtonEdit *box, const QString &text);
    QString colourText(const ButtonEdit *box) const;
    QHash<const ButtonEdit *, QString> m_texts;
    QHash<const ButtonEdit *, QAction *> m_swatches;
    // ColorDialog1 opens on the colour in the box; on the colour last chosen when the box
    // holds none that can be read.
    QColor m_lastChosen = Qt::black;
};
