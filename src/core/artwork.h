#pragma once
#include <QIcon>
#include <QImage>
#include <QPainterPath>
#include <QString>

// The program's own artwork: the SVG files under artwork/ in the source tree, compiled into the
// program's resources and rendered at the size asked for. The stored pictures a new knowledge
// base starts with, and the fixed pictures of the picture buttons, menus, trees and arrows.
// Rendering text needs a QGuiApplication; the Persian captions ask for the fonts "Titr" and
// "Nazli" and fall back to whatever font the system substitutes.
namespace Artwork {

enum class Picture { Login, Main, NullPage, About, Logo1, Logo2 };
// The stored picture a new knowledge base starts with, at the size its menu caption names.
QImage storedPicture(Picture which);
// Encoded as the column stores it: JPEG, or PNG for the two logos.
QByteArray storedPictureBytes(Picture which);
// The tbPic column that holds the picture: "Login", "Main", "NullPage", "About", "Logo1", "Logo2".
QString storedPictureColumn(Picture which);
// The format storedPictureBytes() writes, the column's: "JPEG" or "PNG".
const char *storedPictureFormat(Picture which);

// The stored pictures of the main and entry panels are written with this text key naming the
// picture, so that a window can tell them from a picture an administrator stored.
extern const char *const kBuiltInKey;
// The drawn part of such a picture, in its own pixels; outside it lies only the margin in the
// initial window colour, which a window leaves to its own background. Empty for any other tag.
QPainterPath builtInContent(const QString &tag);
// The tag of a decoded stored picture: its text under kBuiltInKey, or, for a picture stored
// before the pictures were tagged, "Main" or "Login" when it is that picture as the program
// draws it (the same size, and alike in a small copy). Empty for any other picture.
QString builtInTag(const QImage &picture);

enum class Button {
    Enter,  // the reader's way in, reads "ورود"
    SignIn,
    About,
    Search,
    Font,
    WebSite1,
    WebSite2,
    Magnifier,
    NextHit,
    PreviousHit,
    Exit,
    Minimize,
    View,
    NextQuestion,
    PreviousQuestion,
    BackToList,
    Close,
    // The administrator's small tool buttons below the question pages and the tree.
    NewQuestion,
    DeleteItem,
    EditItem,
    MoveToBranch,
    ArrowUp,
    ArrowDown,
    ArrowRight,
    InsertBranch,
};
// Any size (a round button keeps its shape, centred); the hover picture is visibly brighter than
// the normal one. Transparent where the button's shape does not reach.
QImage button(Button which, const QSize &size, bool hover);

// Menu pictures, 25 x 25. The numbers are the menus' image indexes.
enum class MenuIcon {
    AboutCentre = 0,
    WebSites = 1,
    Page = 2,
    FieldsOfAnswering = 3,
    Print = 4,
    Copy = 5,
    Save = 6,
    Pictures = 7,
    Colours = 8,
    Exit = 9,
    Password = 10,
};
QImage menuIcon(MenuIcon which);
// By image index, for menus built from a table of indexes; an unknown index draws a page.
QImage menuIcon(int index);

// Tree node pictures, 16 x 16.
enum class TreeIcon { Node = 0, SelectedNode = 1 };
QImage treeIcon(TreeIcon which);
// By image index: 1 the selected node, any other a node.
QImage treeIcon(int index);

// The arrows that step through the search window's hits (17 x 15) and the print preview's pages
// (22 x 22, with a faint grey picture for a disabled button). In right-to-left reading the first
// lies to the right.
enum class Step { First, Prior, Next, Last };
QImage hitStepIcon(Step which);
QIcon pageStepIcon(Step which);

}
