#pragma once
#include "core/fontsettings.h"

#include <QDialog>
#include <array>

class ColorBox;
class FontNameBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The font settings window: font, size and colour for the question text, its headings, the
// question list and the subject tree, kept in Files/Font.ini and applied to the main window.
class AppContext;

class TfFont : public QDialog
{
    Q_OBJECT
public:
    explicit TfFont(AppContext &context, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    FontNameBox *ListFontCmb;
    QLineEdit *ListSizeEdit;
    ColorBox *ListColorCmb;
    FontNameBox *TitrFontCmb;
    QLineEdit *TitrSizeEdit;
    ColorBox *TitrColorCmb;
    FontNameBox *TextFontCmb;
    QLineEdit *TextSizeEdit;
    ColorBox *TextColorCmb;
    FontNameBox *TreeFontCmb;
    QLineEdit *TreeSizeEdit;
    ColorBox *TreeColorCmb;
    QPushButton *ConfirmButton;
    QPushButton *InitialButton;
    QPushButton *CancelButton;

    // Fills the twelve controls from the file; a colour that cannot be read is reported and
    // the filling stops there.
    void FormShow();
    // Writes the file and applies it to the main window; refuses, writing nothing, while a
    // size is not a whole number or a colour is missing.
    void ConfirmButtonClick();
    void InitialButtonClick();

    AppContext &m_context;
    struct Row
    {
        QString label;
        FontNameBox *font;
        QLineEdit *size;
        ColorBox *color;
    };
    // Indexed by FontSettings::Group.
    std::array<Row, 4> rows() const;
    void fill(const std::array<FontSetting, 4> &values);
};
