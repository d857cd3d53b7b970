#pragma once
#include <QImage>
#include <QRegion>

// The outline of a picture-shaped window: the pixels whose colour differs from the picture's
// bottom-left pixel by more than the tolerance in some channel (red, green or blue). The
// tolerance keeps the fringe of a JPEG's compression noise out of the window.
namespace PictureOutline {
constexpr int kDefaultTolerance = 8;
// A mono mask of the picture's size: 1 where the window is. Null for a null picture.
QImage mask(const QImage &picture, int tolerance = kDefaultTolerance);
// The same as a region, for QWidget::setMask; empty for a null picture.
QRegion region(const QImage &picture, int tolerance = kDefaultTolerance);
}
