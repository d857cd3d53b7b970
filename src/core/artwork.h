#pragma once
#include <QImage>
#include <QString>

// The program's own artwork, drawn in code: the stored pictures a new knowledge base starts
// with, and the fixed pictures of the picture buttons, menus and trees.
namespace Artwork {

enum class Picture { Login, Main, NullPage, About, Logo1, Logo2 };
// The stored picture a new knowledge base starts with, at the size its menu caption names.
QImage storedPicture(Picture which);
// Encoded as the column stores it: JPEG, or PNG for the two logos.
QByteArray storedPictureBytes(Picture which);

enum class Button {
    Enter,       // the reader's way in, reads "ورود"
    SignIn,
    About, Search, Font, WebSite1, WebSite2, Magnifier,
    NextHit, PreviousHit, Exit, Minimize,
    View, NextQuestion, PreviousQuestion, BackToList,
    Close,
};
QImage button(Button which, const QSize &size, bool hover);

// Menu pictures by index, 25 x 25.
QImage menuIcon(int index);
// Tree node pictures, 16 x 16: 0 a node, 1 the selected node.
QImage treeIcon(int index);

}
