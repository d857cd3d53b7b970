#pragma once
#include <QString>

class AppFolders;
class Platform;

// The program body: the data module first, then the entry window; only after a successful
// entry the main window and the other windows, all hidden, then the main window until it
// closes. Returns the process exit status.
// The knowledge base is the one in folders; where that is the user's own data folder and holds
// none yet, the program first offers to make one there with the sample content.
int runProgram(const AppFolders &folders, Platform &platform);
// The knowledge base in baseDir, as given.
int runProgram(const QString &baseDir, Platform &platform);

// Makes the Persian fonts the windows name available, whatever this desktop calls its fonts.
void installFontSubstitutes(const QString &baseDir);
