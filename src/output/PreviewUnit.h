#pragma once
#include <QDialog>

class DocumentPrint;
class Platform;
class QAbstractButton;
class QComboBox;
class QFrame;
class QLabel;
class QPrintPreviewWidget;
class QPrinter;
class QTextDocument;
class QToolButton;

// The print preview: created for one print command, shown modally over the window that asked
// for it, freed when it closes.
class TPreviewForm : public QDialog
{
    Q_OBJECT
public:
    explicit TPreviewForm(Platform &platform, QWidget *owner = nullptr);
    ~TPreviewForm() override;

    QPrinter *printer() const { return m_printer; }

    // Right and top margins to 15 mm, the document laid out in pages without its background,
    // the page status, the page buttons, and the zoom fitted to the page width.
    void preview(const QTextDocument &document);

    // "۱۵۰٪"
    static QString percentText(int percent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QFrame *Panel1;
    QLabel *lblPrintPreviewStatus;
    QComboBox *cmbZoom;
    QToolButton *btnPrintFirst;
    QToolButton *btnPrintPrior;
    QToolButton *btnPrintNext;
    QToolButton *btnPrintLast;
    QToolButton *btnPrint;
    QPrintPreviewWidget *rvpp;
    DocumentPrint *RVPrint;

    void UpdatePrintPreviewControls();
    void btnPrintFirstClick(QAbstractButton *button);
    void UpdateZoom();
    void rvppZoomChanged();
    void btnPrintClick();

    void showPageStatus();
    void showReadingEdge();
    // Runs rvppZoomChanged when the preview's percentage differs from the one last shown.
    void noticeZoom();
    void previewChanged();
    void pageClicked();

    Platform &m_platform;
    QPrinter *m_printer;
    int m_percent = -1;
    int m_statusPage = -1;
    bool m_inUpdateZoom = false;
    // The zoom to go back to when a click on the page leaves 100 %.
    int m_previousMode = -1;
    qreal m_previousFactor = 1.0;
    QPoint m_pressedAt;
};
