#pragma once
#include <QImage>
#include <QMenu>

class AppContext;
class OpenedWindows;

// The administrator's settings menu "N7" on the main window's menu bar: the stored pictures
// (each asked for as a file and stored byte for byte, after a backup copy), the colour window,
// the password window, and exit.
class SettingsMenu : public QMenu
{
    Q_OBJECT
public:
    SettingsMenu(AppContext &context, OpenedWindows &windows, QWidget *parent = nullptr);

signals:
    // A picture was stored in the tbPic column; the windows that show it take it at once.
    void pictureStored(const QString &column, const QImage &picture);
    void exitRequested();

private:
    // Asks for a picture file and stores it in the column. Returns the decoded picture, or a
    // null image when nothing was stored.
    QImage SavePic(const QString &fieldName);
    void storePictureOf(const QString &column);
    void N15Click();
    void N11Click();

    AppContext &m_context;
    OpenedWindows &m_windows;
    QMenu *N14;
    QAction *N8, *N9, *N4041, *N16, *N18, *N19, *N15, *N11, *N13;
};
