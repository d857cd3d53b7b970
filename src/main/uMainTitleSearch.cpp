#include "uMain.h"

// The subject title search and the search window button.
void TfMain::wireTitleSearch() {}
void TfMain::AdvGlowButton2Click() {}
void TfMain::SearchEditEnter() {}
void TfMain::AdvGlowButton6Click() {}
void TfMain::RzToolbarButton1Click() {}
void TfMain::RzToolbarButton2Click() {}
