#pragma once
#include <QString>

// Where "cmake --install" (and so the package) puts the programs; the build writes them into
// installdirs.cpp from GNUInstallDirs.
namespace InstallDirs {

// "/usr/bin" for the package
QString programDir();

}
