#include "GraphTestSupport.h"
#include "HeldBackgroundDrawing.h"
#include "WindowWaits.h"

#include "graphics/AxisTicks.h"
#include "graphics/GraphDrawing.h"
#include "graphics/PrinterSurface.h"

#include <QFile>
#include <QPdfWriter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>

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
    ASSERT_TRUE(WaitExposed(&picture));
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

namespace {
// What a scene draws on: a picture area or a plain image. settle() is where
// a window could read or show the picture partway (the steps so far are then
// drawn at once on a picture area; a plain image has nothing pending).
struct Canvas {
    DrawingSurface& s;
    std::function<void(GraphColor)> setBackColor;
    std::function<void()> settle;
};

// A small generator of repeatable coordinates.
struct Draws {
    std::uint32_t seed;
    float next(float lo, float hi)
    {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    }
};

// A white picture on a scale of 0 to 100 each way.
void StartOnWhite(Canvas& c)
{
    c.s.setScale(0.0f, 0.0f, 100.0f, 100.0f);
    c.setBackColor(kColorWhite);
    c.s.clear();
}

void DenseMarkers(Canvas& c)
{
    DrawingSurface& s = c.s;
    Draws d{2024};
    StartOnWhite(c);
    s.drawLine(20.0f, 85.0f, 95.0f, 85.0f, kColorBlack);
    for (int i = 0; i < 1500; ++i) {
        s.fillStyle = i % 50 == 0 ? 4 : (i % 70 == 0 ? 1 : 0);
        s.fillColor = i % 3 == 0 ? kColorBlack : kColorYellow;
        s.drawWidth = i % 97 == 0 ? 3 : 1;
        s.drawStyle = i % 89 == 0 ? 5 : (i % 83 == 0 ? 1 : 0); // no outline, dashed outline
        s.drawCircle(d.next(25.0f, 60.0f), d.next(20.0f, 60.0f), d.next(0.5f, 3.0f), kColorBlack);
        if (i == 700)
            c.settle();
    }
}

void BoxesOverMarkers(Canvas& c)
{
    DrawingSurface& s = c.s;
    Draws d{7};
    StartOnWhite(c);
    s.fillStyle = 0;
    for (int i = 0; i < 400; ++i) {
        const float x = d.next(10.0f, 90.0f), y = d.next(10.0f, 90.0f);
        s.fillColor = i % 2 ? kColorYellow : kColorRed;
        s.drawCircle(x, y, d.next(0.5f, 2.0f), kColorBlack);
        if (i % 30 == 0)
            s.drawBox(x, y, x + d.next(-9.0f, 9.0f), y + d.next(-9.0f, 9.0f), 0xC0C0C0, true);
        if (i % 45 == 0)
            s.drawBox(x, y, x + 5.5f, y + 4.3f, kColorBlack); // an outline only
    }
    // A box over much of the picture, markers across its edges, an outline on it.
    s.drawBox(30.3f, 30.6f, 70.2f, 61.7f, 0xC0C0C0, true);
    for (int i = 0; i < 40; ++i)
        s.drawCircle(30.3f + i, 30.6f + (i % 7) * 5.0f, 1.2f, kColorBlack);
    s.drawBox(40.0f, 40.0f, 50.0f, 45.0f, kColorBlack);
}

void LinesDrawnAgain(Canvas& c)
{
    DrawingSurface& s = c.s;
    Draws d{11};
    StartOnWhite(c);
    for (int i = 0; i < 60; ++i) {
        const float y = d.next(5.0f, 95.0f), x2 = d.next(50.0f, 99.0f);
        // Drawn again in another colour, thin over wide, dashed over solid
        // (which do not cover it), antialiased circles between them.
        s.drawWidth = 2, s.drawStyle = 0;
        s.drawLine(2.0f, y, x2, y + 3.0f, kColorRed);
        s.drawWidth = 1;
        s.drawLine(2.0f, y, x2, y + 3.0f, kColorRed);
        s.drawLine(5.0f, y + 1.0f, 72.0f, y - 2.0f, 0x00AA00);
        s.drawStyle = 1;
        s.drawLine(5.0f, y + 1.0f, 72.0f, y - 2.0f, 0x00AA00);
        s.drawStyle = 0;
        s.fillStyle = 0, s.fillColor = kColorYellow;
        s.drawCircle(x2 / 2.0f, y + 1.0f, 1.0f, kColorBlack);
        s.drawLine(2.0f, y, x2, y + 3.0f, kColorBlack);
        s.drawPoint(x2, y, kColorRed);
        if (i % 20 == 0) {
            // The same line in another scale: other pixels.
            s.setScale(0.0f, 0.0f, 90.0f, 100.0f);
            s.drawLine(2.0f, y, x2, y + 3.0f, kColorBlack);
            s.setScale(0.0f, 0.0f, 100.0f, 100.0f);
            c.settle();
        }
    }
}

void TextsAndMarkersOverlapping(Canvas& c)
{
    DrawingSurface& s = c.s;
    StartOnWhite(c);
    s.fillStyle = 0;
    for (int i = 0; i < 30; ++i) {
        PrintRotatedText(s, QStringLiteral("Growth rate (dL/dt)"), i % 2 ? 900 : 0, 8 + i % 5, 10 + i * 2, 20 + i);
        s.setGraphFont(MakeRotatedTextFont(0, 9));
        s.printTextAligned(QString::number(i * 1.5, 'f', 1), 30.0f + i, 50.0f, Qt::AlignHCenter | Qt::AlignTop,
                           QPointF(0, 2));
        // Markers over the texts, a filled box over some of them, texts again over those.
        s.fillColor = i % 2 ? kColorYellow : kColorBlack;
        for (int k = 0; k < 6; ++k)
            s.drawCircle(30.0f + i + k * 0.4f, 52.0f, 1.5f, kColorBlack);
        if (i % 10 == 0)
            s.drawBox(28.0f + i, 48.0f, 40.0f + i, 56.0f, kColorRed, true);
    }
    for (int line = 0; line < 4; ++line) {
        s.currentX = 60.0f, s.currentY = 10.0f + line * 1.5f; // lines over each other
        s.printText(QStringLiteral("Line %1 of a text block").arg(line));
    }
}

// Runs of steps under one unchanged state, each text printed where the step
// before it left the current position (a marker's centre, a line's end, a
// point), and a state changed for one marker only.
void TextsWherePrimitivesLeaveThePosition(Canvas& c)
{
    DrawingSurface& s = c.s;
    Draws d{17};
    StartOnWhite(c);
    s.fillStyle = 0, s.fillColor = kColorYellow;
    s.setGraphFont(MakeRotatedTextFont(0, 8));
    for (int i = 0; i < 40; ++i) {
        const float x = d.next(5.0f, 80.0f), y = d.next(5.0f, 90.0f);
        if (i % 3 == 0)
            s.drawCircle(x, y, 1.5f, kColorBlack);
        else if (i % 3 == 1)
            s.drawLine(x - 4.0f, y - 2.0f, x, y, kColorRed);
        else
            s.drawPoint(x, y, kColorBlack);
        s.printText(QString::number(i));
        if (i == 20) {
            s.fillColor = kColorRed; // this marker only
            s.drawCircle(x + 5.0f, y, 2.0f, kColorBlack);
            s.fillColor = kColorYellow;
        }
    }
    s.drawBox(2.0f, 2.0f, 40.0f, 40.0f, 0xC0C0C0, true); // over the steps inside it
}

void AnEraseInAnotherColourPartway(Canvas& c)
{
    DenseMarkers(c);
    c.setBackColor(kColorYellow);
    c.s.clear();
    LinesDrawnAgain(c);
}

void OtherScales(Canvas& c)
{
    DrawingSurface& s = c.s;
    Draws d{5};
    c.setBackColor(kColorWhite);
    s.clear();
    s.setScaleTwips();
    s.fillStyle = 0, s.fillColor = kColorRed;
    for (int i = 0; i < 200; ++i)
        s.drawCircle(d.next(500.0f, 3000.0f), d.next(500.0f, 3000.0f), 60.0f, kColorBlack);
    s.drawBox(1000.0f, 1000.0f, 2500.0f, 2000.0f, kColorYellow, true);
    // Upward and leftward.
    s.setScale(100.0f, 100.0f, 0.0f, 0.0f);
    s.fillColor = kColorBlack;
    for (int i = 0; i < 200; ++i)
        s.drawCircle(d.next(10.0f, 50.0f), d.next(10.0f, 50.0f), 1.5f, kColorBlack);
    s.drawLine(90.0f, 90.0f, 10.0f, 10.0f, kColorBlack);
    s.drawLine(90.0f, 90.0f, 10.0f, 10.0f, kColorRed);
}

void FarOutsideAndNotANumber(Canvas& c)
{
    DrawingSurface& s = c.s;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    StartOnWhite(c);
    DenseMarkers(c); // clears first: then what follows lies over it
    s.fillStyle = 0, s.fillColor = kColorYellow;
    s.drawLine(50.0f, 50.0f, 1.0e30f, -1.0e30f, kColorRed);
    s.drawLine(nan, 50.0f, 60.0f, 60.0f, kColorRed);
    s.drawCircle(40.0f, 40.0f, 1.0e6f, kColorBlack); // wholly round the picture
    s.drawCircle(400.0f, 40.0f, 3.0e2f, kColorBlack);
    s.drawCircle(nan, 40.0f, 2.0f, kColorBlack);
    s.drawCircle(45.0f, 45.0f, inf, kColorBlack);
    s.drawCircle(45.0f, 45.0f, -3.0f, kColorBlack);
    s.drawBox(-1.0e30f, 30.0f, 1.0e30f, 35.0f, kColorRed, true);
    s.drawBox(40.0f, nan, 45.0f, 50.0f, kColorBlack, true);
    s.drawBox(200.0f, 200.0f, 300.0f, 300.0f, kColorBlack, true); // wholly outside
    for (int i = 0; i < 40; ++i)
        s.drawCircle(30.0f + i * 0.5f, 32.0f, 1.0f, kColorBlack);
}

void PicturesAndPoints(Canvas& c)
{
    DrawingSurface& s = c.s;
    Draws d{3};
    QImage stamp(6, 4, QImage::Format_RGB32);
    stamp.fill(QColor(30, 90, 200));
    stamp.setPixelColor(2, 1, Qt::red);
    StartOnWhite(c);
    s.fillStyle = 0, s.fillColor = kColorYellow;
    for (int i = 0; i < 300; ++i) {
        const float x = d.next(10.0f, 90.0f), y = d.next(10.0f, 90.0f);
        s.drawWidth = 1 + i % 3;
        s.drawPoint(x, y, i % 2 ? kColorRed : kColorBlack);
        if (i % 10 == 0)
            s.paintPicture(stamp, x, y, d.next(1.0f, 12.0f), d.next(1.0f, 12.0f));
        if (i % 7 == 0)
            s.drawCircle(x, y, 2.0f, kColorBlack);
    }
}

// A base drawing and a mark over it: the picture area marks the base, draws
// one mark, takes the picture back to the base and draws another; the plain
// image only the base and the other mark.
void Crosshair(DrawingSurface& s, float x, float y)
{
    s.drawWidth = 1, s.drawStyle = 2;
    s.drawLine(x, 0.0f, x, 100.0f, kColorBlack);
    s.drawLine(0.0f, y, 100.0f, y, kColorBlack);
    s.drawStyle = 0, s.fillStyle = 0, s.fillColor = kColorRed;
    s.drawCircle(x, y, 2.0f, kColorBlack);
}

// The number and the first of the pixels in which two images differ.
std::string Differences(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return "sizes differ";
    int count = 0;
    QPoint first(-1, -1);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y) && count++ == 0)
                first = QPoint(x, y);
    return std::to_string(count) + " pixels differ, the first at " + std::to_string(first.x()) + "," +
           std::to_string(first.y());
}

struct Scene {
    const char* what;
    void (*draw)(Canvas&);
    bool marked; // a base marked and restored, with marks over it
};

// Every scene has steps that later ones paint over wholly.
const Scene kScenes[] = {
    {"a dense cloud of solid, hatched and open markers", DenseMarkers, false},
    {"filled boxes over markers and markers across their edges", BoxesOverMarkers, false},
    {"lines drawn again in other colours, widths and styles", LinesDrawnAgain, false},
    {"texts, markers and boxes over each other", TextsAndMarkersOverlapping, false},
    {"an erase in another background colour partway", AnEraseInAnotherColourPartway, false},
    {"a twips scale and a scale running backwards", OtherScales, false},
    {"texts where the steps before them left the position", TextsWherePrimitivesLeaveThePosition, false},
    {"steps far outside the picture and coordinates that are no numbers", FarOutsideAndNotANumber, false},
    {"pictures pasted among points and markers", PicturesAndPoints, false},
    {"marks over a base of many markers", DenseMarkers, true},
};

// The scene drawn on a picture area of the size; when settle is true the
// image is read wherever the scene allows.
void DrawOnPicture(PictureArea& p, const Scene& scene, bool settle)
{
    Canvas c{p, [&p](GraphColor back) { p.setBackColor(back); }, [&p, settle] {
                 if (settle)
                     (void)p.image();
             }};
    scene.draw(c);
    if (scene.marked) {
        p.markBase();
        Crosshair(p, 33.0f, 44.0f);
        if (settle)
            (void)p.image();
        p.restoreBase();
        Crosshair(p, 61.0f, 27.0f);
    }
}

QImage DrawnStepByStep(QSize size, const Scene& scene)
{
    ImageSurface plain(size, kColorWhite);
    Canvas c{plain, [&plain](GraphColor back) { plain.backColor = back; }, [] {}};
    scene.draw(c);
    if (scene.marked)
        Crosshair(plain, 61.0f, 27.0f);
    return plain.image;
}
} // namespace

TEST(PictureArea, StepsDrawnTogetherGiveThePixelsOfEachDrawnOnItsOwnAtOnce)
{
    UseScreenOf15TwipsPerPixel();
    const QSize size(640, 420), larger(1000, 700);
    for (const Scene& scene : kScenes)
        for (const bool settle : {false, true}) {
            SCOPED_TRACE(std::string(scene.what) + (settle ? ", read partway" : ""));
            const QImage expected = DrawnStepByStep(size, scene);
            PictureArea picture;
            picture.resize(size);
            DrawOnPicture(picture, scene, settle);
            EXPECT_EQ(Differences(picture.image(), expected), "0 pixels differ, the first at -1,-1");
            // Each scene has steps that later ones cover wholly: they are left out.
            EXPECT_GT(picture.stepsLeftOut(), 0u);
            // At a new size the steps are drawn together again, as each on its own at that size.
            picture.resize(larger);
            EXPECT_EQ(Differences(picture.image(), DrawnStepByStep(larger, scene)),
                      "0 pixels differ, the first at -1,-1");
        }
}

TEST(PictureArea, ThePictureShownOnTheScreenIsTheImageOfItsSteps)
{
    UseScreenOf15TwipsPerPixel();
    PictureArea picture;
    picture.resize(640, 420);
    DrawOnPicture(picture, kScenes[0], false);
    picture.show();
    ASSERT_TRUE(WaitExposed(&picture));
    EXPECT_TRUE(picture.grab().toImage().convertToFormat(QImage::Format_RGB32) ==
                DrawnStepByStep(QSize(640, 420), kScenes[0]));
    // A click lands on the user coordinates of the pixel, whatever is still to be drawn.
    picture.fillStyle = 0;
    picture.drawCircle(25.0f, 50.0f, 2.0f, kColorBlack);
    QSignalSpy down(&picture, &PictureArea::mouseDown);
    QTest::mouseClick(&picture, Qt::LeftButton, {}, QPoint(160, 210));
    ASSERT_EQ(down.count(), 1);
    EXPECT_FLOAT_EQ(down[0][2].toFloat(), 25.0f);
    EXPECT_FLOAT_EQ(down[0][3].toFloat(), 50.0f);
}

TEST(PictureArea, EachPrimitiveMovesTheCurrentPositionAtOnceAsOnAPlainImage)
{
    struct Case {
        const char* what;
        void (*draw)(DrawingSurface&);
    };
    const Case cases[] = {
        {"line", [](DrawingSurface& s) { s.drawLine(10.0f, 20.0f, 30.0f, 45.0f); }},
        {"box", [](DrawingSurface& s) { s.drawBox(10.0f, 20.0f, 35.0f, 40.0f, kColorRed, true); }},
        {"circle", [](DrawingSurface& s) { s.drawCircle(61.0f, 22.0f, 3.0f); }},
        {"point", [](DrawingSurface& s) { s.drawPoint(71.0f, 12.0f); }},
        {"lines of text", [](DrawingSurface& s) {
             s.currentX = 40.0f, s.currentY = 30.0f;
             s.setGraphFont(MakeRotatedTextFont(0, 12));
             s.printText(QStringLiteral("first"));
             s.printText(QStringLiteral("second"));
         }},
        {"aligned text, then a picture", [](DrawingSurface& s) {
             s.currentX = 40.0f, s.currentY = 30.0f;
             s.printTextAligned(QStringLiteral("label"), 70.0f, 80.0f, Qt::AlignRight);
             s.paintPicture(QImage(2, 2, QImage::Format_RGB32), 5.0f, 5.0f, 10.0f, 10.0f);
         }},
        {"erase", [](DrawingSurface& s) {
             s.drawLine(10.0f, 20.0f, 30.0f, 45.0f);
             s.clear();
         }},
    };
    UseScreenOf15TwipsPerPixel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImageSurface plain(QSize(300, 200), kColorWhite);
        PictureArea picture;
        picture.resize(300, 200);
        for (DrawingSurface* s : {static_cast<DrawingSurface*>(&plain), static_cast<DrawingSurface*>(&picture)}) {
            s->setScale(5.0f, 100.0f, 105.0f, 0.0f);
            c.draw(*s);
        }
        EXPECT_FLOAT_EQ(picture.currentX, plain.currentX);
        EXPECT_FLOAT_EQ(picture.currentY, plain.currentY);
        EXPECT_TRUE(picture.image() == plain.image);
    }
}

TEST(PictureArea, PastTheKeptStepsThePictureHoldsEveryStepDrawnSoFar)
{
    // More steps than a picture keeps: the image drawn so far stands for the
    // steps before, so it must hold them all.
    const auto draw = [](DrawingSurface& s) {
        s.setScale(0.0f, 0.0f, 100.0f, 100.0f);
        s.clear();
        for (int i = 0; i < 200100; ++i)
            s.drawPoint(static_cast<float>(i % 997) / 10.0f, static_cast<float>(i % 1009) / 10.1f,
                        i % 2 ? kColorRed : kColorBlack);
    };
    UseScreenOf15TwipsPerPixel();
    PictureArea picture;
    picture.resize(200, 150);
    draw(picture);
    ImageSurface plain(QSize(200, 150), kColorWhite);
    draw(plain);
    EXPECT_EQ(Differences(picture.image(), plain.image), "0 pixels differ, the first at -1,-1");
}

namespace {
// Markers enough for a worker: a cloud of 30,000 solid, hatched and open
// markers with the same lines drawn again and texts over them.
void ManyMarkers(DrawingSurface& s)
{
    Draws d{99};
    s.setScale(0.0f, 0.0f, 100.0f, 100.0f);
    s.clear();
    for (int i = 0; i < 30000; ++i) {
        s.fillStyle = i % 50 == 0 ? 4 : (i % 70 == 0 ? 1 : 0);
        s.fillColor = i % 3 == 0 ? kColorBlack : kColorYellow;
        s.drawCircle(d.next(10.0f, 90.0f), d.next(10.0f, 90.0f), d.next(0.3f, 2.0f), kColorBlack);
        if (i % 1000 == 0) {
            s.drawLine(5.0f, 50.0f, 95.0f, 52.0f, i % 2000 ? kColorRed : kColorBlack);
            const float x = d.next(5.0f, 90.0f), y = d.next(5.0f, 90.0f);
            PrintRotatedText(s, QStringLiteral("Growth rate"), i % 2000 ? 900 : 0, 8, x, static_cast<int>(y));
        }
    }
}

// More steps than a picture keeps: the steps before stand as one image.
void PastTheKeptSteps(DrawingSurface& s)
{
    s.setScale(0.0f, 0.0f, 100.0f, 100.0f);
    s.clear();
    for (int i = 0; i < 230000; ++i)
        s.drawPoint(static_cast<float>(i % 997) / 10.0f, static_cast<float>(i % 1009) / 10.1f,
                    i % 2 ? kColorRed : kColorBlack);
}

// The picture drawn here and now: a picture area never shown, read at once.
QImage DrawnHere(QSize size, void (*scene)(DrawingSurface&), QSize drawnAt)
{
    PictureArea p;
    p.resize(drawnAt);
    scene(p);
    (void)p.image();
    p.resize(size);
    return p.image();
}
} // namespace

TEST(PictureArea, ManyStepsAreDrawnByAWorkerWhileTheWidgetAnswersIntoTheSamePixels)
{
    UseScreenOf15TwipsPerPixel();
    struct Case {
        const char* what;
        void (*scene)(DrawingSurface&);
    };
    const Case cases[] = {
        {"a cloud of markers", ManyMarkers},
        {"more steps than a picture keeps", PastTheKeptSteps},
    };
    const QSize size(640, 420), larger(1000, 700);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PictureArea picture;
        picture.resize(size);
        picture.show();
        ASSERT_TRUE(WaitExposed(&picture));
        c.scene(picture);
        // Painted: the steps go to a worker and the paint returns at once.
        picture.repaint();
        EXPECT_TRUE(picture.isDrawing());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !picture.isDrawing(); }, kWaitGuardMs));
        // What the screen shows is what drawing the same steps here gives,
        // and what each step drawn on its own gives.
        const QImage here = DrawnHere(size, c.scene, size);
        EXPECT_EQ(Differences(picture.grab().toImage().convertToFormat(QImage::Format_RGB32), here),
                  "0 pixels differ, the first at -1,-1");
        EXPECT_EQ(Differences(picture.image(), here), "0 pixels differ, the first at -1,-1");
        if (c.scene == ManyMarkers) {
            ImageSurface plain(size, kColorWhite);
            c.scene(plain);
            EXPECT_EQ(Differences(here, plain.image), "0 pixels differ, the first at -1,-1");
        }
        // At a new size the worker draws the steps again; meanwhile the
        // widget shows the picture as it was.
        picture.resize(larger);
        picture.repaint();
        EXPECT_TRUE(picture.isDrawing());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !picture.isDrawing(); }, kWaitGuardMs));
        EXPECT_EQ(Differences(picture.grab().toImage().convertToFormat(QImage::Format_RGB32),
                              DrawnHere(larger, c.scene, size)),
                  "0 pixels differ, the first at -1,-1");
    }
}

TEST(PictureArea, AWorkerIsStoppedByAnEraseAResizeAReadOrTheWidgetGoing)
{
    UseScreenOf15TwipsPerPixel();
    const QSize size(640, 420);
    const auto drawing = [&](PictureArea& p) {
        p.resize(size);
        p.show();
        EXPECT_TRUE(WaitExposed(&p));
        ManyMarkers(p);
        p.repaint();
        EXPECT_TRUE(p.isDrawing());
    };
    {
        SCOPED_TRACE("a new drawing");
        PictureArea p;
        drawing(p);
        p.setScale(0.0f, 0.0f, 100.0f, 100.0f);
        p.clear();
        EXPECT_FALSE(p.isDrawing());
        p.drawBox(10.0f, 10.0f, 40.0f, 40.0f, kColorRed, true);
        ImageSurface plain(size, kColorWhite);
        plain.setScale(0.0f, 0.0f, 100.0f, 100.0f);
        plain.drawBox(10.0f, 10.0f, 40.0f, 40.0f, kColorRed, true);
        QCoreApplication::processEvents();
        EXPECT_EQ(Differences(p.grab().toImage().convertToFormat(QImage::Format_RGB32), plain.image),
                  "0 pixels differ, the first at -1,-1");
    }
    {
        SCOPED_TRACE("a read waits for the worker");
        PictureArea p;
        drawing(p);
        EXPECT_EQ(Differences(p.image(), DrawnHere(size, ManyMarkers, size)), "0 pixels differ, the first at -1,-1");
        EXPECT_FALSE(p.isDrawing());
    }
    {
        SCOPED_TRACE("resized twice and gone while drawing");
        auto p = std::make_unique<PictureArea>();
        drawing(*p);
        p->resize(700, 500);
        p->repaint();
        p->resize(800, 560);
        p->repaint();
        EXPECT_TRUE(p->isDrawing());
        p.reset();
        // Nothing of the worker arrives after the widget went.
        QCoreApplication::processEvents();
    }
}

namespace {
// Far past the steps a picture keeps (two held pictures, one standing on the
// other): points, open and solid markers, a line drawn again and texts, as a
// growth graph of some 200,000 records draws them.
void FarPastTheKeptSteps(DrawingSurface& s)
{
    Draws d{7};
    s.setScale(0.0f, 0.0f, 100.0f, 100.0f);
    s.clear();
    PrintRotatedText(s, QStringLiteral("Growth rate (cm/year)"), 900, 8, 4, 70);
    for (int i = 0; i < 430000; ++i) {
        const float x = d.next(10.0f, 95.0f), y = d.next(5.0f, 90.0f);
        if (i % 40 == 0) {
            s.fillStyle = i % 80 == 0 ? 0 : 1;
            s.fillColor = kColorYellow;
            s.drawCircle(x, y, 0.8f, i % 3 ? kColorBlack : kColorRed);
        } else {
            s.drawPoint(x, y, i % 2 ? kColorRed : kColorBlack);
        }
        if (i % 100000 == 0) {
            s.drawLine(10.0f, 90.0f, 95.0f, 10.0f, kColorBlack);
            PrintRotatedText(s, QStringLiteral("Mean length (cm)"), 0, 8, 50, 95);
        }
    }
}
} // namespace

// Past the steps a picture keeps, a new size (a maximised window) draws the
// steps again at that size on the drawing worker: the picture is, pixel for
// pixel, the same steps drawn directly at the new size, not the image of the
// old size scaled up (blurred, its texts stretched, its markers grown).
TEST(PictureArea, PastTheKeptStepsANewSizeDrawsTheStepsAgainAtThatSizeOnTheWorker)
{
    UseScreenOf15TwipsPerPixel();
    const QSize size(640, 420), maximised(1400, 900);
    ImageSurface direct(maximised, kColorWhite);
    FarPastTheKeptSteps(direct);
    for (const bool drawnBefore : {true, false}) {
        SCOPED_TRACE(drawnBefore ? "drawn at the old size first" : "resized before it was drawn");
        PictureArea picture;
        picture.resize(size);
        picture.show();
        ASSERT_TRUE(WaitExposed(&picture));
        FarPastTheKeptSteps(picture);
        if (drawnBefore) {
            ASSERT_EQ(picture.image().size(), size);
        }
        // Held: the new size hands the drawing to the worker at once, before
        // any paint (a grab in between would show the old image scaled),
        // and the worker waits; the widget answers meanwhile.
        HeldBackgroundDrawing held;
        picture.resize(maximised);
        EXPECT_TRUE(picture.isDrawing());
        picture.repaint();
        EXPECT_TRUE(picture.isDrawing());
        QCoreApplication::processEvents();
        EXPECT_TRUE(picture.isDrawing());
        held.release();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !picture.isDrawing(); }, kWorkGuardMs));
        EXPECT_EQ(Differences(picture.image(), direct.image), "0 pixels differ, the first at -1,-1");
        EXPECT_EQ(Differences(picture.grab().toImage().convertToFormat(QImage::Format_RGB32), direct.image),
                  "0 pixels differ, the first at -1,-1");
        // And back to the old size: drawn there again.
        picture.resize(size);
        ImageSurface small(size, kColorWhite);
        FarPastTheKeptSteps(small);
        EXPECT_EQ(Differences(picture.image(), small.image), "0 pixels differ, the first at -1,-1");
    }
}
