#include "uMain.h"

// The administrator's question and branch commands and the settings menu.
void TfMain::buildAdminControls() {}
