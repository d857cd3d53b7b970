#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// Asked before the knowledge base opens when its server wants a password that libpq's password
// file does not give. The password lives only in memory, for this run's connections.
class ServerPasswordPrompt : public QDialog
{
    Q_OBJECT
public:
    // refused: a password given before was not accepted.
    explicit ServerPasswordPrompt(bool refused, QWidget *parent = nullptr);

    QString password() const;

    QLabel *NoteLabel;
    QLineEdit *ServerPasswordEdit;
    QPushButton *OkButton;
    QPushButton *CancelButton;
};
