#pragma once
#include "core/searchexpression.h"

#include <QTextCursor>
#include <QWidget>
#include <memory>
#include <optional>

class AppContext;
class PictureButton;
class QAction;
class QFrame;
class QMenu;
class RichView;
namespace SearchHighlight {
class Marks;
}

// The main window's reading area, the page "TabView": the current question of the list
// (tbMain) composed into the question view RichView1, a small button panel floating over its
// left side, and the view's menu of output commands. A question reached from a search shows
// that search's matches marked, F3 and Shift+F3 stepping through them, until another question
// is composed.
class ReadingArea : public QWidget
{
    Q_OBJECT
public:
    explicit ReadingArea(AppContext &context, QWidget *parent = nullptr);
    ~ReadingArea() override;

    // Composes the list's current question.
    void compose();
    // The question composed next, when it is this one, shows the search's matches marked.
    void markFound(qint64 questionId, const SearchExpression &expression);

    // The matches marked, in document order, and the one last gone to.
    const QList<QTextCursor> &foundMatches() const;
    int currentFoundMatch() const;

    RichView *view() const { return RichView1; }

signals:
    void enlargeRequested();  // "نمایش": the question larger, in the editor's preview
    void nextRequested();
    void priorRequested();
    void listRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void keepTextBesidePanel();

    AppContext &m_context;
    RichView *RichView1;
    QFrame *ViewButtonPanel;
    PictureButton *RzToolbarButton13;
    PictureButton *RzToolbarButton14;
    PictureButton *RzToolbarButton15;
    PictureButton *RzToolbarButton16;
    QMenu *PopupMenu2;
    QAction *N5, *rtf1, *N6;

    struct Found
    {
        qint64 questionId;
        SearchExpression expression;
    };
    std::optional<Found> m_found;
    std::unique_ptr<SearchHighlight::Marks> m_marks;
};
