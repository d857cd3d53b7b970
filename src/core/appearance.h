#pragma once
#include <QColor>
#include <QFont>

// What the windows look like before anyone changed a setting, defined once: the base font of
// every window and written document, and the initial background colours a new knowledge base
// stores (and a window falls back to when a stored colour cannot be read).
namespace Appearance {

// Tahoma, 8 points.
QFont baseFont();
QString baseFontFamily();
int baseFontPointSize();

// The subject tree's background (white), the main window's around its panel, and the entry
// window's around its picture.
QColor initialTreeColour();
QColor initialMainColour();
QColor initialLoginColour();

}
