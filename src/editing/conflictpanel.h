#pragma once
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// Another editor's text of one box, shown beside the text typed in that box after a save met
// that editor's change: the user keeps the typed text, takes the other one, or puts both into
// the box to edit them into one. Until a choice is made the other text is on show, so that
// nothing either editor wrote is dropped unseen.
class ConflictPanel : public QWidget
{
    Q_OBJECT
public:
    // box: the editor's box whose text the choice sets.
    ConflictPanel(QPlainTextEdit *box, QWidget *parent = nullptr);

    // Shows otherText beside the box until the user chooses.
    void offer(const QString &otherText);
    // Waiting for a choice.
    bool isOpen() const { return m_open; }
    QString otherText() const;
    // Closes without touching the box (the record was reloaded or the editor closes).
    void withdraw();

    // The two texts joined for editing: the typed one first, then the other.
    static QString joined(const QString &typed, const QString &other);

signals:
    void resolved();

private:
    void choose(QPushButton *button);
    QPlainTextEdit *m_box;
    QLabel *OtherLabel;
    QPlainTextEdit *OtherText;
    QPushButton *KeepMineButton;
    QPushButton *TakeOtherButton;
    QPushButton *KeepBothButton;
    bool m_open = false;
};
