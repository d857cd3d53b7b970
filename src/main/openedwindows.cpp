/*
 * Makes each window when its accessor is first called and returns that same window on later calls,
 * so whatever state it holds carries over from one opening to the next.
 */
#include "main/openedwindows.h"
#include "editing/MoveUnit.h"
#include "editing/uInsTree.h"
#include "editing/uPassword.h"
#include "editing/uZelkEdit.h"
#include "output/uAbout.h"
#include "output/uView.h"
#include "search/uSearch.h"
#include "settings/uColor.h"
#include "settings/uFont.h"

OpenedWindows::OpenedWindows(AppContext &context) : m_context(context) {}

// Defined here, where the window headers are included, because unique_ptr needs complete types to
// delete them and the header only declares their names.
OpenedWindows::~OpenedWindows() = default;

namespace {
// Arguments are used only on the call that creates the window. They are taken as references, so
// the context reaches the constructor uncopied; pageWindow() passes none.
template<class Window, class... Args>
Window &madeAtFirstUse(std::unique_ptr<Window> &window, Args &...args)
{
    if (!window)
        window = std::make_unique<Window>(args...);
    return *window;
}
}

TfSearch &OpenedWindows::searchWindow()
{
    return madeAtFirstUse(m_search, m_context);
}

TMoveForm &OpenedWindows::picker()
{
    return madeAtFirstUse(m_picker, m_context);
}

TfZelkEdit &OpenedWindows::editor()
{
    return madeAtFirstUse(m_editor, m_context);
}

TfInsTree &OpenedWindows::branchInserter()
{
    return madeAtFirstUse(m_branchInserter, m_context);
}

TfPassword &OpenedWindows::passwordWindow()
{
    return madeAtFirstUse(m_password, m_context);
}

TfFont &OpenedWindows::fontWindow()
{
    return madeAtFirstUse(m_font, m_context);
}

TfColor &OpenedWindows::colorWindow()
{
    return madeAtFirstUse(m_color, m_context);
}

TfView &OpenedWindows::pageWindow()
{
    return madeAtFirstUse(m_pages);
}

TfAbout &OpenedWindows::aboutWindow()
{
    return madeAtFirstUse(m_about, m_context);
}
