#pragma once
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>

// Shows every character of a password box as "#".
class HashPasswordStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '#';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// A password box with its caption, on one row of a two-column grid; hashStyle is one
// HashPasswordStyle shared by the window's boxes.
inline QLineEdit *addPasswordRow(QGridLayout *grid, int row, const QString &caption, const QString &objectName,
                                 QStyle *hashStyle)
{
    QWidget *window = grid->parentWidget();
    auto *label = new QLabel(caption, window);
    auto *box = new QLineEdit(window);
    box->setObjectName(objectName);
    box->setEchoMode(QLineEdit::Password);
    box->setStyle(hashStyle);
    label->setBuddy(box);
    grid->addWidget(label, row, 0);
    grid->addWidget(box, row, 1);
    return box;
}
