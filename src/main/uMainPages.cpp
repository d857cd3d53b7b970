#include "uMain.h"

// The information pages and the about window.
void TfMain::wirePages() {}
void TfMain::AdvGlowButton1Click() {}
void TfMain::Image2Click() {}
void TfMain::N1Click() {}
void TfMain::N2Click() {}
void TfMain::N4Click() {}
