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

TEST(PictureArea, AnAlignedTextTurnsWithItsFontAboutItsAnchorAtAnySize)
{
    // A title turned to run upward, its top (now its left) at the anchor,
    // centred along its length on the anchor's row, 6 pixels to the left.
    for (const QSize size : {QSize(300, 200), QSize(700, 500)}) {
        SCOPED_TRACE(size.width());
        PictureArea picture;
        picture.resize(size);
        picture.setScale(0.0f, 0.0f, 100.0f, 100.0f);
        picture.setGraphFont(MakeRotatedTextFont(900, 10));
        picture.printTextAligned(QStringLiteral("Frequency"), 50.0f, 50.0f, Qt::AlignHCenter | Qt::AlignTop,
                                 QPointF(-6.0, 0.0));
        QRect ink;
        const QImage image = picture.image();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) != QColor(Qt::white))
                    ink |= QRect(x, y, 1, 1);
        ASSERT_FALSE(ink.isEmpty());
        const double anchorX = size.width() / 2.0 - 6.0, anchorY = size.height() / 2.0;
        EXPECT_GT(ink.height(), 3 * ink.width());
        EXPECT_GE(ink.left(), anchorX - 1.0);
        EXPECT_LE(ink.right(), anchorX + 16.0); // within one line of 10 points
        EXPECT_NEAR((ink.top() + ink.bottom() + 1) / 2.0, anchorY, 3.0);
    }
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

namespace {
// A small graph with every kind of primitive: axes, a filled box, a hatched
// and a filled circle, a dashed wide line, point, rotated and aligned texts,
// a picture pasted in.
void DrawEveryPrimitive(PictureArea& p)
{
    p.setScale(0.0f, 0.0f, 100.0f, 100.0f);
    p.setBackColor(kColorWhite);
    p.clear();
    p.drawWidth = 1;
    p.drawStyle = 0;
    p.drawLine(20.0f, 85.0f, 95.0f, 85.0f, kColorBlack);
    p.drawLine(20.0f, 85.0f, 20.0f, 15.0f, kColorBlack);
    p.drawBox(30.0f, 30.0f, 40.0f, 50.0f, kColorRed, true);
    p.drawBox(45.0f, 30.0f, 55.0f, 50.0f, kColorBlack);
    p.fillStyle = 0;
    p.fillColor = kColorYellow;
    p.drawCircle(60.0f, 40.0f, 2.0f, kColorBlack);
    p.fillStyle = 4;
    p.drawCircle(70.0f, 60.0f, 3.0f, kColorBlack);
    p.fillStyle = 1;
    p.drawWidth = 2;
    p.drawStyle = 1;
    p.drawLine(20.0f, 20.0f, 90.0f, 80.0f, 0x00FF00);
    p.drawWidth = 1;
    p.drawStyle = 0;
    p.drawPoint(80.0f, 20.0f, kColorRed);
    PrintRotatedText(p, QStringLiteral("Title"), 0, 10, 25, 3);
    PrintRotatedText(p, QStringLiteral("Frequency"), 900, 8, 5, 55);
    p.setGraphFont(MakeRotatedTextFont(0, 8));
    p.printTextAligned(QStringLiteral("0.50"), 20.0f, 50.0f, Qt::AlignRight | Qt::AlignVCenter, QPointF(-5.0, 0.0));
    QImage stamp(4, 4, QImage::Format_RGB32);
    stamp.fill(Qt::blue);
    p.paintPicture(stamp, 85.0f, 5.0f, 10.0f, 10.0f);
}

QImage DrawnAt(QSize size)
{
    PictureArea p;
    p.resize(size);
    DrawEveryPrimitive(p);
    return p.image();
}
} // namespace

TEST(PictureArea, ANewSizeDrawsThePictureAgainAsIfItHadBeenDrawnAtThatSize)
{
    const QSize small(300, 220), large(760, 590);
    PictureArea picture;
    picture.resize(small);
    DrawEveryPrimitive(picture);
    const QImage first = picture.image();
    EXPECT_EQ(first, DrawnAt(small));
    // The state the caller set last is its own, whatever is drawn again.
    picture.foreColor = kColorRed;
    picture.drawWidth = 3;
    picture.currentX = 12.0f;

    struct Case {
        const char* what;
        QSize size;
    };
    const Case cases[] = {
        {"larger", large},
        {"wider only", QSize(900, 220)},
        {"smaller than drawn", QSize(180, 140)},
        {"back at its first size", small},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        picture.resize(c.size);
        ASSERT_EQ(picture.image().size(), c.size);
        EXPECT_TRUE(picture.image() == DrawnAt(c.size));
        EXPECT_EQ(picture.foreColor, kColorRed);
        EXPECT_EQ(picture.drawWidth, 3);
        EXPECT_FLOAT_EQ(picture.currentX, 12.0f);
    }
    // Back at its first size nothing is cut: the same image as first drawn.
    EXPECT_TRUE(picture.image() == first);
}

TEST(PictureArea, AClickOnADrawnMarkAfterAResizeComesInTheMarksUserCoordinates)
{
    PictureArea picture;
    picture.resize(320, 240);
    picture.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picture));
    picture.setScale(0.0f, 0.0f, 100.0f, 100.0f);
    picture.clear();
    picture.fillStyle = 0;
    picture.fillColor = kColorYellow;
    picture.drawCircle(60.0f, 40.0f, 1.5f, kColorBlack);

    QSignalSpy down(&picture, &PictureArea::mouseDown);
    for (const QSize size : {QSize(960, 700), QSize(500, 900), QSize(320, 240)}) {
        picture.resize(size);
        QCoreApplication::processEvents();
        // Where the mark lies in the widget, from the widget's own size.
        const QPoint at(static_cast<int>(0.60 * picture.width()), static_cast<int>(0.40 * picture.height()));
        EXPECT_EQ(picture.grab().toImage().pixelColor(at), QColor(Qt::yellow)) << size.width();
        QTest::mouseClick(&picture, Qt::LeftButton, {}, at);
        ASSERT_FALSE(down.isEmpty());
        const QList<QVariant> args = down.takeLast();
        EXPECT_NEAR(args[2].toFloat(), 60.0f, 100.0f / picture.width()) << size.width();
        EXPECT_NEAR(args[3].toFloat(), 40.0f, 100.0f / picture.height()) << size.width();
    }
}

TEST(PictureArea, RestoringTheBaseDropsTheMarksAndKeepsTheBaseAtTheNewSize)
{
    const auto base = [](PictureArea& p) {
        p.setScale(0.0f, 0.0f, 100.0f, 100.0f);
        p.clear();
        p.drawLine(10.0f, 90.0f, 90.0f, 90.0f, kColorBlack);
        PrintRotatedText(p, QStringLiteral("Base"), 0, 8, 40, 5);
    };
    const auto onlyBase = [&](QSize size) {
        PictureArea p;
        p.resize(size);
        base(p);
        return p.image();
    };
    PictureArea picture;
    picture.resize(300, 200);
    base(picture);
    picture.markBase();
    picture.fillStyle = 0;
    picture.fillColor = kColorBlack;
    picture.drawCircle(50.0f, 50.0f, 3.0f, kColorBlack);
    ASSERT_FALSE(picture.image() == onlyBase(QSize(300, 200)));
    picture.restoreBase();
    EXPECT_TRUE(picture.image() == onlyBase(QSize(300, 200)));

    // A mark drawn, the picture made larger, the base restored: the base at the new size.
    picture.drawCircle(50.0f, 50.0f, 3.0f, kColorBlack);
    picture.resize(640, 480);
    picture.restoreBase();
    EXPECT_TRUE(picture.image() == onlyBase(QSize(640, 480)));
}

TEST(PictureArea, AlignedTextSitsOnItsAnchorAtAnySize)
{
    // The inked box of a text printed at an anchor, found in the pixels.
    const auto inkBox = [](const QImage& image) {
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) != QColor(Qt::white))
                    box = box.united(QRect(x, y, 1, 1));
        return box;
    };
    struct Case {
        const char* what;
        Qt::Alignment alignment;
        QPointF offset;
    };
    const Case cases[] = {
        {"left of the anchor, centred on it", Qt::AlignRight | Qt::AlignVCenter, QPointF(-5.0, 0.0)},
        {"under the anchor, centred on it", Qt::AlignHCenter | Qt::AlignTop, QPointF(0.0, 4.0)},
    };
    for (const Case& c : cases) {
        for (const QSize size : {QSize(300, 200), QSize(1500, 1000)}) {
            SCOPED_TRACE(std::string(c.what) + " " + std::to_string(size.width()));
            PictureArea p;
            p.resize(size);
            p.setScale(0.0f, 0.0f, 100.0f, 100.0f);
            p.clear();
            p.setGraphFont(MakeRotatedTextFont(0, 8));
            p.printTextAligned(QStringLiteral("0.50"), 40.0f, 60.0f, c.alignment, c.offset);
            const QRect ink = inkBox(p.image());
            ASSERT_FALSE(ink.isEmpty());
            const double ax = 0.40 * size.width(), ay = 0.60 * size.height();
            if (c.alignment & Qt::AlignRight) {
                EXPECT_NEAR(ink.right() + 1, ax - 5.0, 2.5);
                EXPECT_NEAR((ink.top() + ink.bottom() + 1) / 2.0, ay, 2.0);
            } else {
                EXPECT_NEAR((ink.left() + ink.right() + 1) / 2.0, ax, 1.5);
                EXPECT_GE(ink.top(), ay + 4.0);
                EXPECT_LE(ink.top(), ay + 8.0);
            }
        }
    }
}
