#include "windowsupport/testmain.h"
#include "widgets/designlayout.h"
#include "widgets/imagebox.h"

#include <QPainter>
#include <QtTest>

// The panel's picture drawn in slices that stretch apart: at any scale of the screen the slices
// meet without a seam, even where their edges fall between device pixels.
class TestDesignPicture : public QObject
{
    Q_OBJECT

private slots:
    void slicesMeetWithoutSeams_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<qreal>("dpr");
        QTest::newRow("100 %") << QSize(333, 217) << 1.0;
        QTest::newRow("125 %") << QSize(333, 217) << 1.25;
        QTest::newRow("150 %") << QSize(333, 217) << 1.5;
        QTest::newRow("150 %, shrunk") << QSize(87, 71) << 1.5;
        QTest::newRow("175 %") << QSize(411, 300) << 1.75;
    }

    void slicesMeetWithoutSeams()
    {
        QFETCH(QSize, size);
        QFETCH(qreal, dpr);
        // A design of 100 x 100 with bands that grow, and a band region of its own at the top.
        DesignLayout layout(QSize(100, 100), {{20, 40, 0}, {60, 80, 0}}, {30, 55, 0}, nullptr);
        layout.setSplit(10, 50, 90);
        layout.addBand({QRectF(0, 0, 100, 15)}, {{5, 9, 0}, {91, 95, 0}});
        layout.addBand({QRectF(50, 85, 50, 15)}, {{10, 15, 0}, {55, 60, 0}});
        layout.setGeometry(QRect(QPoint(0, 0), size));

        // One opaque colour throughout, at a resolution the slices do not divide evenly.
        QImage picture(301, 297, QImage::Format_ARGB32_Premultiplied);
        picture.fill(QColor(200, 30, 40));
        ImageBox box;
        box.setPicture(picture);
        box.setMapping(&layout.mapping(), QSize(100, 100));
        box.resize(size);

        QImage drawn((QSizeF(size) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        drawn.setDevicePixelRatio(dpr);
        drawn.fill(Qt::white);
        box.render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                if (drawn.pixel(x, y) != QColor(200, 30, 40).rgb())
                    QFAIL(qPrintable(
                        QStringLiteral("seam at %1,%2: %3").arg(x).arg(y).arg(QColor(drawn.pixel(x, y)).name())));
    }
};

QAKB_TEST_MAIN(TestDesignPicture)
#include "tst_designpicture.moc"
