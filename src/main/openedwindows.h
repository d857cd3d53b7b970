#pragma once
#include <memory>

class AppContext;
class TMoveForm;
class TfAbout;
class TfColor;
class TfFont;
class TfInsTree;
class TfPassword;
class TfSearch;
class TfView;
class TfZelkEdit;

// The windows the main window opens, each made at its first use and kept until the main
// window goes; the main window's parts open them through this.
class OpenedWindows
{
public:
    explicit OpenedWindows(AppContext &context);
    ~OpenedWindows();
    OpenedWindows(const OpenedWindows &) = delete;
    OpenedWindows &operator=(const OpenedWindows &) = delete;

    TfSearch &searchWindow();
    TMoveForm &picker();
    TfZelkEdit &editor();
    TfInsTree &branchInserter();
    TfPassword &passwordWindow();
    TfFont &fontWindow();
    TfColor &colorWindow();
    TfView &pageWindow();
    TfAbout &aboutWindow();

    // The search window, when it was made.
    TfSearch *madeSearchWindow() const { return m_search.get(); }

private:
    AppContext &m_context;
    std::unique_ptr<TfSearch> m_search;
    std::unique_ptr<TMoveForm> m_picker;
    std::unique_ptr<TfZelkEdit> m_editor;
    std::unique_ptr<TfInsTree> m_branchInserter;
    std::unique_ptr<TfPassword> m_password;
    std::unique_ptr<TfFont> m_font;
    std::unique_ptr<TfColor> m_color;
    std::unique_ptr<TfView> m_pages;
    std::unique_ptr<TfAbout> m_about;
};
