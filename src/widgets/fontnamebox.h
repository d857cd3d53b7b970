#pragma once
#include <QComboBox>

// A drop-down of the installed font families. It also keeps a name that is not installed
// (a settings file written on another machine), so such a name is shown and written back.
class FontNameBox : public QComboBox
{
    Q_OBJECT
public:
    explicit FontNameBox(QWidget *parent = nullptr);

    QString fontName() const;
    // Selects the family, matching without regard to case; an unknown name is added.
    void setFontName(const QString &name);
};
