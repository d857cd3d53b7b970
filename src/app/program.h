#pragma once
#include <QString>

class Platform;

// The program body: the data module first, then the entry window; only after a successful
// entry the main window and the other windows, all hidden, then the main window until it
// closes. Returns the process exit status.
int runProgram(const QString &baseDir, Platform &platform);

// Makes the Persian fonts the windows name available, whatever this desktop calls its fonts.
void installFontSubstitutes(const QString &baseDir);
