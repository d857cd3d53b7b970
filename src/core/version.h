#pragma once
#include <QString>

// The program's version. Its one source is the project version in the top CMakeLists.txt; the
// build writes it into version.cpp.
namespace Version {

// "1.0"
QString text();
// "نسخه ۱٫۰": the word, Persian digits and the Persian decimal separator, as the pictures show it.
QString persianCaption();

}
