#pragma once
#include "core/appfolders.h"
#include "core/deploymentsettings.h"
#include "core/fontsettings.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <array>

class Platform;
class RVStyle;
class RichView;
class TDM;

// What every window of a run is handed: the data module, the desktop, the folders and the
// deployment settings, and the services several windows share (the document style, the paper
// behind question text, fonts and colours). Made once in the program body; windows hold a
// reference to it and never reach into one another.
class AppContext : public QObject
{
    Q_OBJECT
public:
    AppContext(TDM &dm, Platform &platform, const AppFolders &folders, const DeploymentSettings &settings,
               QObject *parent = nullptr);
    ~AppContext() override;

    TDM &dm() const { return m_dm; }
    Platform &platform() const { return m_platform; }
    const AppFolders &folders() const { return m_folders; }
    const DeploymentSettings &settings() const { return m_settings; }

    // The text and paragraph styles every question view draws with.
    RVStyle &documentStyle() const { return *m_style; }
    // A soft paper texture behind question text, the same in every reading view.
    static QImage paperTile();

    // Composes tbMain's current question (its subject path, question and answer) into a view
    // with the shared document style. Without a current record the labels stand alone.
    void composeQuestion(RichView *view) const;

    // The four font groups of Files/Font.ini, read value by value (a bad or missing value takes
    // its initial setting), applied to the document style and announced.
    void loadFonts();
    void applyFonts(const std::array<FontSetting, 4> &values);
    // The colour window's backgrounds of the subject tree and of the main window.
    void applyBackgroundColors(const QColor &tree, const QColor &window);
    // A new picture of the about window was stored.
    void announceAboutPicture(const QImage &picture);

signals:
    void fontsChanged(const std::array<FontSetting, 4> &values);
    void backgroundColorsChanged(const QColor &tree, const QColor &window);
    void aboutPictureChanged(const QImage &picture);

private:
    TDM &m_dm;
    Platform &m_platform;
    AppFolders m_folders;
    DeploymentSettings m_settings;
    RVStyle *m_style;
};
