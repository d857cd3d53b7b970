#include "uMain.h"

// The font settings window button.
void TfMain::wireAppearance() {}
void TfMain::AdvGlowButton3Click() {}
