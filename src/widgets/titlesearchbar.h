#pragma once
#include "data/operations.h"

#include <QWidget>

class Platform;
class PictureButton;
class QLineEdit;
class TDM;

// The subject title search: a box, its search button and the next and previous hit buttons.
// Enter in the box searches, as the button does; the Persian keyboard comes up as the box
// receives the focus. A hit is announced by its branch's SubID, for the owner to select in a
// tree of its own; no (further) hit shows "عبارت مورد نظر یافت نشد!". The hits are the data
// module's one list, so a bar walks the hits of the last search made in any bar.
class TitleSearchBar : public QWidget
{
    Q_OBJECT
public:
    enum class Arrangement {
        // The main window's: the box with the magnifier beside it, the hit buttons below it.
        Stacked,
        // The branch picker's: one row, the box first.
        Row,
    };
    // The objectNames of the controls, as the window that holds them names them.
    struct Names
    {
        QString edit, search, next, prior;
    };
    TitleSearchBar(TDM &dm, Platform &platform, Arrangement arrangement, const Names &names, QWidget *parent = nullptr);

    QLineEdit *edit() const { return m_edit; }

signals:
    void branchFound(qint64 subId);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void step(Operations::TitleSearchStep step);

    TDM &m_dm;
    Platform &m_platform;
    QLineEdit *m_edit;
    PictureButton *m_search;
    PictureButton *m_next;
    PictureButton *m_prior;
    Arrangement m_arrangement;
};
