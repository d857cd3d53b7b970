#include "main/uMain.h"
#include "editing/uZelkEdit.h"

// The question editor shows the current question larger, on its preview page.
void TfMain::RzToolbarButton13Click()
{
    editor().openForViewing();
}
