#include "uMain.h"

// The question editor's preview of the current question.
void TfMain::RzToolbarButton13Click() {}
