#include "output/outputcommands.h"
#include "main/uMain.h"
#include "context/appcontext.h"

// Copy, save as RTF and print on the question view's context menu.
void TfMain::wireOutput()
{
    OutputCommands::attach(m_context.platform(), RichView1, N5, rtf1, N6, this);
}
