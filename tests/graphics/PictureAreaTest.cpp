#include "GraphTestSupport.h"

#include "graphics/AxisTicks.h"
#include "graphics/GraphDrawing.h"
#include "graphics/PrinterSurface.h"

#include <QFile>
#include <QPdfWriter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

TEST(PictureArea, UserScaleMapsBothWaysAndMouseEventsComeInUserUnits)
{
    PictureArea picture;
    picture.resize(200, 100);
    picture.setScale(0.0f, 0.0f, 100.0f, 100.0f);
    EXPECT_EQ(picture.deviceSize(), QSize(200, 100));
    EXPECT_EQ(picture.toDevice(50.0f, 25.0f), QPointF(100.0, 25.0));
    EXPECT_EQ(picture.toUser(QPointF(100.0, 25.0)), QPointF(50.0, 25.0));

    QSignalSpy down(&picture, &PictureArea::mouseDown);
    QSignalSpy up(&picture, &PictureArea::mouseUp);
    QTest::mouseClick(&picture, Qt::LeftButton, Qt::ShiftModifier, QPoint(100, 50));
    ASSERT_EQ(down.count(), 1);
    ASSERT_EQ(up.count(), 1);
    EXPECT_EQ(down[0][0].toInt(), 1);
    EXPECT_EQ(down[0][1].toInt(), 1);
    EXPECT_FLOAT_EQ(down[0][2].toFloat(), 50.0f);
    EXPECT_FLOAT_EQ(down[0][3].toFloat(), 50.0f);

    // A scale running upward.
    picture.setScale(0.0f, 10.0f, 20.0f, 0.0f);
    EXPECT_EQ(picture.toUser(QPointF(50.0, 25.0)), QPointF(5.0, 7.5));
}

TEST(PictureArea, ClearGraphMeasuresThePictureInTwipsAndSetsItsScale)
{
    UseScreenOf15TwipsPerPixel();
    PictureArea picture;
    picture.resize(400, 200);
    GraphFrame frame;
    InitStandardFrame(frame, 0.0f, 10.0f, 0.0f, 10.0f);
    frame.BackColor = kColorYellow;
    ClearGraph(picture, frame);
    EXPECT_EQ(frame.PictureWidthTwips, 6000);
    EXPECT_EQ(frame.PictureHeightTwips, 3000);
    EXPECT_FLOAT_EQ(frame.TwipsPerUnitX, 60.0f);
    EXPECT_FLOAT_EQ(frame.TwipsPerUnitY, 30.0f);
    EXPECT_FLOAT_EQ(picture.scaleWidth(), 100.0f);
    EXPECT_FLOAT_EQ(picture.scaleHeight(), 100.0f);
    EXPECT_EQ(picture.backColor(), kColorYellow);
    EXPECT_EQ(picture.image().pixelColor(5, 5), ToQColor(kColorYellow));
}

TEST(PictureArea, SavePenThenApplyPenRestoresLineStyleAndWidth)
{
    PictureArea picture;
    picture.drawWidth = 4;
    picture.drawStyle = 3;
    PenStyle saved;
    saved.Color = kColorRed;
    SavePen(picture, saved);
    EXPECT_EQ(saved.Color, kColorRed);
    PenStyle other;
    MakePen(other, kColorBlack, 1, 0);
    ApplyPen(picture, other);
    EXPECT_EQ(picture.drawWidth, 1);
    ApplyPen(picture, saved);
    EXPECT_EQ(picture.drawWidth, 4);
    EXPECT_EQ(picture.drawStyle, 3);
}

TEST(PictureArea, DrawGraphFramePrintsLabelsAndTitlesInTheirFonts)
{
    UseScreenOf15TwipsPerPixel();
    RecordingPicture picture;
    picture.resize(400, 300);
    GraphFrame frame;
    InitStandardFrame(frame, 0.0f, 10.0f, 0.0f, 10.0f);
    GraphLabel ticks;
    MakeFont(ticks, QStringLiteral("Arial"), 8.0f, 0.0f, 0, 0);
    GraphLabel xTitle = ticks;
    SetLabelText(xTitle, QStringLiteral("Length (cm)"));
    GraphLabel yTitle;
    MakeFont(yTitle, QStringLiteral("Arial"), 8.0f, 90.0f, 0, 0);
    SetLabelText(yTitle, QStringLiteral("Frequency "));
    SetAxisScale(frame, 1, ticks, xTitle, 1, 1, std::nullopt, false, kAutoValue, 5.0f, QStringLiteral("0.0"), 0);
    SetAxisScale(frame, 2, ticks, yTitle, 1, 1, std::nullopt, true, kAutoValue, 5.0f, QStringLiteral("0.0"), 0);
    DrawGraphFrame(picture, frame);

    // Two axis lines and three tick marks each.
    EXPECT_EQ(picture.lines.size(), 8u);
    ASSERT_EQ(picture.texts.size(), 8u);
    EXPECT_EQ(picture.texts[0].text, "0.0");
    EXPECT_EQ(picture.texts[2].text, "10.0");
    EXPECT_EQ(picture.texts[3].text, "Length (cm)");
    EXPECT_EQ(picture.texts[3].font.Escapement, 0);
    EXPECT_EQ(picture.texts[7].text, "Frequency ");
    EXPECT_EQ(picture.texts[7].font.Escapement, 900);
    EXPECT_EQ(picture.texts[7].font.Height, -11);
    // The picture's own font is left as it was.
    EXPECT_EQ(picture.graphFont().Escapement, 0);
    EXPECT_EQ(frame.YAxis.TickLabel.Text, "10.0");
}

TEST(PictureArea, RotatedTextUsesArialAtTheAngleAndTheScreenHeight)
{
    UseScreenOf15TwipsPerPixel();
    const GraphFont font = MakeRotatedTextFont(900, 8);
    EXPECT_EQ(font.faceName(), "Arial");
    EXPECT_EQ(font.Escapement, 900);
    EXPECT_EQ(font.Orientation, 0);
    EXPECT_EQ(font.Height, -11);

    RecordingPicture picture;
    picture.setScale(0.0f, 0.0f, 100.0f, 100.0f);
    PrintRotatedText(picture, QStringLiteral("Catch"), 900, 8, 12.5, 40);
    ASSERT_EQ(picture.texts.size(), 1u);
    EXPECT_FLOAT_EQ(picture.texts[0].x, 12.5f);
    EXPECT_FLOAT_EQ(picture.texts[0].y, 40.0f);
    EXPECT_EQ(picture.texts[0].font.Escapement, 900);
    EXPECT_EQ(picture.graphFont().Escapement, 0);
    // Something was drawn.
    bool inked = false;
    for (int y = 0; y < picture.image().height() && !inked; ++y)
        for (int x = 0; x < picture.image().width() && !inked; ++x)
            inked = picture.image().pixelColor(x, y) != QColor(Qt::white);
    EXPECT_TRUE(inked);
}

TEST(PictureArea, SavedBitmapIsAWindowsBitmapOfThePictureSizeAndImagesCopyBetweenAreas)
{
    QTemporaryDir dir;
    PictureArea picture;
    picture.resize(123, 77);
    picture.setScale(0.0f, 0.0f, 1.0f, 1.0f);
    picture.drawBox(0.1f, 0.1f, 0.5f, 0.5f, kColorRed, true);
    const QString path = dir.filePath(QStringLiteral("plot"));
    ASSERT_TRUE(picture.saveBitmap(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.read(2), QByteArray("BM"));
    file.close();
    QImage back;
    ASSERT_TRUE(back.load(path, "BMP"));
    EXPECT_EQ(back.size(), QSize(123, 77));
    EXPECT_EQ(back.pixelColor(30, 20), QColor(Qt::red));

    PictureArea copy;
    copy.setPicture(picture.image());
    EXPECT_EQ(copy.image().size(), QSize(123, 77));
    EXPECT_EQ(copy.image().pixelColor(30, 20), QColor(Qt::red));

    EXPECT_FALSE(picture.saveBitmap(dir.filePath(QStringLiteral("missing/folder/plot.bmp"))));
}

TEST(PrinterSurface, DrawsTheSameGraphOnAPdfPageOffscreen)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.pdf"));
    {
        QPdfWriter writer(path);
        PrinterSurface page(writer);
        ASSERT_TRUE(page.isActive());
        EXPECT_GT(page.scaleWidth(), 10000.0f); // twips of an A4 or letter page
        page.setScale(0.0f, 0.0f, 100.0f, 100.0f);
        page.drawLine(10.0f, 80.0f, 98.0f, 80.0f);
        PrintRotatedText(page, QStringLiteral("Frequency"), 900, 10, 5.0, 60);
        EXPECT_TRUE(page.finish());
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.read(4), QByteArray("%PDF"));
    EXPECT_GT(file.size(), 500);
}
