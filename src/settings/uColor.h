#pragma once
#include <QColor>
#include <QDialog>

class ButtonEdit;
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
    // ColorDialog1 opens on the colour last chosen in it during this run.
    QColor m_lastChosen = Qt::black;
};
