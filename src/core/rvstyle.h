#pragma once
#include <QColor>
#include <QObject>
#include <QString>
#include <QTextCharFormat>
#include <QTextBlockFormat>
#include <QVector>

// The text and paragraph styles every question view draws with. The views share one
// instance; when a style changes they restyle what they show at once.
class RVStyle : public QObject
{
    Q_OBJECT
public:
    struct TextStyle
    {
        QString name;
        QString fontName;
        int size = 10;  // points
        QColor color;   // invalid: the window-text colour
        bool bold = false;
    };
    struct ParaStyle
    {
        QString name;
        Qt::Alignment alignment;
        Qt::LayoutDirection direction;  // LayoutDirectionAuto: unspecified
    };

    // The numbers of the styles, as stored in the formats they make.
    enum TextStyleNumber { NormalText = 0, Heading = 1, Subheading = 2, Keywords = 3, JumpStyle = 4 };
    enum ParaStyleNumber { RightToLeftParagraph = 0, CenteredParagraph = 1, LeftParagraph = 2 };

    explicit RVStyle(QObject *parent = nullptr);

    int textStyleCount() const { return m_text.size(); }
    const TextStyle &textStyle(int index) const { return m_text.at(index); }
    const ParaStyle &paraStyle(int index) const { return m_para.at(index); }
    void setTextStyle(int index, const QString &fontName, int size, const QColor &color);

    // The character format of a text style, carrying its number so views can restyle later.
    QTextCharFormat charFormat(int index) const;
    QTextBlockFormat blockFormat(int index) const;
    static int styleNumber(const QTextCharFormat &format);  // -1 when not from a style

signals:
    void changed();

private:
    QVector<TextStyle> m_text;
    QVector<ParaStyle> m_para;
};
