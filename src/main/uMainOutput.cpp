#include "uMain.h"

// Copy, save as RTF and print on the question view's context menu.
void TfMain::wireOutput() {}
