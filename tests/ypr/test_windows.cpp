// The four yield-per-recruit windows driven as a user drives them: typing,
// clicks, the pointer over the chart, loading selection files, printing to
// PDF and saving bitmaps through the scripted dialogs.
#include "HeldLongTasks.h"
#include "LargerWindows.h"
#include "PdfText.h"
#include "TestEnvironment.h"
#include "UserGestures.h"
#include "WindowWaits.h"
#include "analyses/ypr/frm2DYRKnife.h"
#include "analyses/ypr/frm2DYRSelection.h"
#include "analyses/ypr/frmOut2DYR.h"
#include "analyses/ypr/frmYRKnife.h"
#include "analyses/ypr/frmYRSelection.h"
#include "common/NumericInput.h"
#include "common/SpreadGrid.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "datafiles/DataReaders.h"
#include "datafiles/PRBWriter.h"
#include "datafiles/SharedData.h"
#include "graphics/AxisTicks.h"
#include "graphics/PictureArea.h"
#include "graphics/PrintDialogService.h"
#include "graphics/Surface3D.h"
#include "numerics/ParallelFor.h"
#include "storage/Database.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {
void Activate(QWidget* w)
{
    w->show();
    QApplication::setActiveWindow(w);
    QApplication::processEvents();
}

// Types the text into a box (replacing what it holds) and leaves it with Tab.
void TypeAndLeave(QLineEdit* box, const QString& text)
{
    box->setFocus();
    QApplication::processEvents();
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Tab);
    QApplication::processEvents();
}

void Click(QAbstractButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
}

void PointAt(Surface3D* chart, const QPoint& pixel)
{
    QTest::mouseMove(chart, pixel);
    QApplication::processEvents();
}

// A probabilities-of-capture file from the template with the classes given.
QString WritePRB(const QString& folder, const QString& name, const std::vector<std::pair<double, double>>& rows,
                 const QString& species = QStringLiteral("Lutjanus test"), const QString& unit = QStringLiteral("cm"))
{
    const QString path = CopyTemplateTo(QStringLiteral("PRB"), folder, name);
    Database db(path);
    db.execute(QStringLiteral("INSERT INTO \"PRB\" VALUES (?, ?, ?, ?)"),
               {species, QStringLiteral("id"), unit, QStringLiteral("")});
    for (auto [length, p] : rows)
        db.execute(QStringLiteral("INSERT INTO \"PRB_Measures\" VALUES (?, ?)"), {length, p});
    return path;
}

const std::vector<std::pair<double, double>> kOgiveRows = {{10, 0.1}, {11, 0.3}, {12, 0.6}, {13, 0.8}, {14, 0.9}};

class YRWindowTest : public TempDirTest {
protected:
    void SetUp() override { ResetSharedData(); }
    // The selection file loaded in the surface window and the curves window
    // opened by "2D Analysis"; null when none opened.
    // The window shown at its test size, the file of kOgiveRows loaded and
    // its surface drawn; the file's path.
    QString showWithOgive(frmYRSelection& w)
    {
        w.resize(1000, 700);
        Activate(&w);
        const QString ogive = WritePRB(dir_.path(), QStringLiteral("ogive"), kOgiveRows);
        files_->queuePath(ogive);
        Click(w.cmdSelection);
        return ogive;
    }
    frm2DYRSelection* openSelectionCurves(frmYRSelection& w, const QString& file)
    {
        files_->queuePath(file);
        QTest::mouseClick(w.cmdSelection, Qt::LeftButton);
        QTest::mouseClick(w.cmdYRKnife[YRSurfaceWindow::k2DAnalysis], Qt::LeftButton);
        QApplication::processEvents();
        return qobject_cast<frm2DYRSelection*>(w.curvesWindow());
    }
    ScopedScriptedResponder messages_;
    ScopedScriptedFileDialog files_;
    ScopedScriptedPrintDialog printer_;
};

// A surface window inside a shown, active workspace, as the main window holds it.
struct Workspace {
    explicit Workspace(QWidget* surface)
    {
        area.resize(1600, 1200);
        area.addSubWindow(surface)->resize(900, 700);
        area.show();
        QApplication::setActiveWindow(&area);
        QApplication::processEvents();
    }
    QMdiArea area;
};

// A click inside a subwindow of the workspace: the way a user brings it to the front.
void ClickInto(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(widget->width() / 2, widget->height() / 2));
    QApplication::processEvents();
}

// The surface window shown, its "2D Analysis" clicked, and the curves window
// it opens shown and active; null when none opened.
frm2DYRKnife* OpenKnifeCurves(frmYRKnife& surface)
{
    Activate(&surface);
    Click(surface.cmdYRKnife[YRSurfaceWindow::k2DAnalysis]);
    auto* curves = qobject_cast<frm2DYRKnife*>(surface.curvesWindow());
    if (curves)
        Activate(curves);
    return curves;
}

QString E3(float e)
{
    return FormatNumber(e, QStringLiteral("#0.000"));
}

// E-10, E-50 and E-max, as the result boxes show them, of one L50/Loo
// under selection data, computed here from the formulas and searches.
std::array<QString, 3> SelectionReferencePoints(float mk, float loo, float ratio, const SelectionData& data)
{
    YRTable t;
    FillYRTable(
        t,
        [&](float e) {
            float l = ratio;
            return RelativeYRSelection(mk, l, loo, e, data);
        },
        [&](float e) {
            float l = ratio;
            return static_cast<double>(RelativeBRSelection(mk, l, loo, e, data));
        });
    const float emax = ComputeEmaxSelection(t, mk, loo, ratio, data);
    return {E3(ComputeE10Selection(t, emax, mk, loo, ratio, data)), E3(ComputeE50(t)), E3(emax)};
}

// Whether some pixel within a box of the curves' 0..100 user scale passes the test.
bool AnyPixel(const QImage& image, const QRectF& userBox, const std::function<bool(QColor)>& test)
{
    const int x0 = static_cast<int>(userBox.left() * image.width() / 100.0);
    const int x1 = static_cast<int>(userBox.right() * image.width() / 100.0);
    const int y0 = static_cast<int>(userBox.top() * image.height() / 100.0);
    const int y1 = static_cast<int>(userBox.bottom() * image.height() / 100.0);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (test(image.pixelColor(x, y)))
                return true;
    return false;
}

// A probabilities file of many classes of 0.01 from 10 under a logistic ogive.
QString WriteLongPRB(const QString& folder, int classes)
{
    const QString file = CopyTemplateTo(QStringLiteral("PRB"), folder, QStringLiteral("long"));
    Database db(file);
    db.execute(QStringLiteral("INSERT INTO \"PRB\" VALUES ('Lutjanus test', 'id', 'cm', '')"));
    Transaction t(db);
    for (int k = 0; k < classes; ++k)
        db.execute(QStringLiteral("INSERT INTO \"PRB_Measures\" VALUES (?, ?)"),
                   {10.0 + 0.01 * k, 1.0 / (1.0 + std::exp(-10.0 * (k - classes / 2.0) / classes))});
    t.commit();
    return file;
}

bool HasDark(const QImage& image, const QRectF& userBox)
{
    return AnyPixel(image, userBox, [](QColor c) { return c.lightness() < 80; });
}

bool HasPureRed(const QImage& image, const QRectF& userBox)
{
    return AnyPixel(image, userBox, [](QColor c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; });
}
} // namespace

// ---- knife-edge surface

TEST_F(YRWindowTest, KnifeSurfaceOpensWithTheIsoplethOfYieldForMK1)
{
    frmYRKnife w;
    Activate(&w);
    EXPECT_EQ(w.txtYRKnife[0]->text(), QStringLiteral("1.00"));
    EXPECT_TRUE(w.chkYRKnife[0]->isChecked());
    EXPECT_TRUE(w.optYRKnife[0]->isChecked());
    EXPECT_FALSE(w.Timer1->isActive());
    EXPECT_EQ(w.lblTitle->text(), QStringLiteral("Relative Yield Per Recruit Analyses (Knife-edge Selection)"));
    EXPECT_EQ(w.valueLabel->text(), QStringLiteral("Y'/R :"));
    EXPECT_TRUE(w.chtYRKnife->isopleth());
    EXPECT_EQ(w.chtYRKnife->axisTitle(0), QStringLiteral("Exploitation ratio (E)"));
    EXPECT_EQ(w.chtYRKnife->axisTitle(1), QStringLiteral("Lc/Loo"));
    EXPECT_EQ(w.chtYRKnife->axisTitle(2), QStringLiteral("Yield/recruit"));
    ASSERT_EQ(w.chtYRKnife->rowCount(), 10);
    // Rows laid out at E = 0.1 .. 1.0, columns at Lc/Loo = 0 .. 0.9.
    EXPECT_NEAR(w.chtYRKnife->grid().xs.front(), 0.1, 1e-6);
    EXPECT_NEAR(w.chtYRKnife->grid().ys.back(), 0.9, 1e-6);
    float e = 0.4f;
    EXPECT_FLOAT_EQ(w.chtYRKnife->value(4, 3), RelativeYRKnife(1.0f, 0.2f, e));
}

TEST_F(YRWindowTest, KnifeSurfaceFollowsOptionsAndMK)
{
    frmYRKnife w;
    Activate(&w);
    Click(w.optYRKnife[1]);
    EXPECT_EQ(w.lblTitle->text(), QStringLiteral("Relative Biomass Per Recruit Analyses (Knife-edge Selection)"));
    EXPECT_EQ(w.valueLabel->text(), QStringLiteral("B'/R :"));
    EXPECT_EQ(w.chtYRKnife->axisTitle(2), QStringLiteral("Biomass/recruit"));
    float e = 0.5f;
    EXPECT_FLOAT_EQ(w.chtYRKnife->value(5, 4), RelativeBRKnife(1.0f, 0.3f, e));

    Click(w.chkYRKnife[0]); // Isopleth off: mesh and shading on
    EXPECT_FALSE(w.chtYRKnife->isopleth());
    EXPECT_TRUE(w.chtYRKnife->meshVisible());
    EXPECT_TRUE(w.chtYRKnife->shading());
    Click(w.chkYRKnife[0]);
    EXPECT_FALSE(w.chtYRKnife->meshVisible());
    Click(w.chkYRKnife[2]);
    EXPECT_TRUE(w.chtYRKnife->floorContours());
    EXPECT_FALSE(w.chtYRKnife->ceilingContours());
    Click(w.chkYRKnife[1]);
    EXPECT_TRUE(w.chtYRKnife->ceilingContours());

    // M/K 0, empty or not a number: the surface stays; 2 redraws it.
    const std::vector<double> before = w.chtYRKnife->grid().values;
    for (const char* text : {"0", "", "abc", "-1"}) {
        w.txtYRKnife[0]->setFocus();
        w.txtYRKnife[0]->selectAll();
        QTest::keyClick(w.txtYRKnife[0], Qt::Key_Delete);
        QTest::keyClicks(w.txtYRKnife[0], QString::fromLatin1(text));
        EXPECT_EQ(w.chtYRKnife->grid().values, before) << text;
    }
    w.txtYRKnife[0]->selectAll();
    QTest::keyClicks(w.txtYRKnife[0], QStringLiteral("2"));
    float e2 = 0.5f;
    EXPECT_FLOAT_EQ(w.chtYRKnife->value(5, 4), RelativeBRKnife(2.0f, 0.3f, e2));
}

TEST_F(YRWindowTest, KnifeReadoutUnderThePointer)
{
    frmYRKnife w;
    w.resize(900, 600);
    Activate(&w);
    Surface3D* chart = w.chtYRKnife;
    struct Case {
        int row, col;
        const char *lc, *e;
    };
    for (const Case& c : {Case{1, 1, "0.0", "0.1"}, Case{10, 10, "0.9", "1.0"}, Case{4, 6, "0.5", "0.4"}}) {
        PointAt(chart, chart->gridPointPosition(c.row, c.col).toPoint());
        EXPECT_EQ(w.txtYRKnife[1]->text(), QString::fromLatin1(c.lc));
        EXPECT_EQ(w.txtYRKnife[2]->text(), QString::fromLatin1(c.e));
        EXPECT_EQ(w.txtYRKnife[3]->text(), FormatNumber(chart->value(c.row, c.col), QStringLiteral("#0.000")));
    }
    // Far from every grid point: unchanged.
    PointAt(chart, QPoint(3, chart->height() - 3));
    EXPECT_EQ(w.txtYRKnife[2]->text(), QStringLiteral("0.4"));
    // Near the grid but above the plot area: "?".
    const QRectF area = Surface3D::PlotArea(QSizeF(chart->size()));
    const QPointF top = chart->gridPointPosition(1, 10);
    PointAt(chart, QPoint(static_cast<int>(top.x()), static_cast<int>(area.top()) - 5));
    EXPECT_EQ(w.txtYRKnife[1]->text(), QStringLiteral("?"));
    EXPECT_EQ(w.txtYRKnife[2]->text(), QStringLiteral("?"));
    EXPECT_EQ(w.txtYRKnife[3]->text(), QStringLiteral("?"));
}

// Values next to 0 read and coloured as what they are: Y'/R at E = 1 and
// Lc/Loo = 0 (6e-15 for M/K 1) reads 0.000, not -0.000; with M/K 1e10 every
// value but those at Lc/Loo = 0 is 0, and the colour scale starts at them.
TEST_F(YRWindowTest, KnifeValuesNextToZeroReadAndColourAsTheyAre)
{
    frmYRKnife w;
    w.resize(900, 600);
    Activate(&w);
    Surface3D* chart = w.chtYRKnife;
    PointAt(chart, chart->gridPointPosition(10, 1).toPoint());
    EXPECT_EQ(w.txtYRKnife[2]->text(), QStringLiteral("1.0"));
    EXPECT_EQ(w.txtYRKnife[3]->text(), QStringLiteral("0.000"));

    TypeAndLeave(w.txtYRKnife[0], QStringLiteral("1e10"));
    // The colour scale runs from the smallest value drawn to the largest.
    const std::vector<double>& values = chart->grid().values;
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    EXPECT_EQ(*low, 0.0);
    EXPECT_GT(*high, 0.0);
    for (int row = 1; row <= 10; ++row)
        for (int col = 2; col <= 10; ++col)
            EXPECT_EQ(chart->value(row, col), 0.0) << row << ", " << col;
}

TEST_F(YRWindowTest, KnifeSpinTurnsTheViewOneDegreeATick)
{
    frmYRKnife w;
    Activate(&w);
    Click(w.chkYRKnife[3]);
    EXPECT_TRUE(w.Timer1->isActive());
    EXPECT_EQ(w.Timer1->interval(), 500);
    w.chtYRKnife->setRotation(359.5);
    w.Timer1_Timer();
    EXPECT_DOUBLE_EQ(w.chtYRKnife->rotation(), 0.5);
    Click(w.chkYRKnife[3]);
    EXPECT_FALSE(w.Timer1->isActive());
}

TEST_F(YRWindowTest, KnifePrintsOnWhiteToPdfAndSavesABitmap)
{
    frmYRKnife w;
    Activate(&w);
    QApplication::clipboard()->setText(QStringLiteral("the user's clipboard"));
    const QString pdf = path(QStringLiteral("knife.pdf"));
    printer_->queuePrint(pdf);
    Click(w.cmdYRKnife[YRSurfaceWindow::kPrint]);
    EXPECT_GT(QFileInfo(pdf).size(), 1000);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("the user's clipboard"));
    // The printed picture is on white; the window's chart keeps its black.
    EXPECT_EQ(w.pic3DYR->image().pixelColor(2, 2), QColor(Qt::white));
    EXPECT_EQ(w.chtYRKnife->background(), QColor(Qt::black));

    const QString bmp = path(QStringLiteral("knife.bmp"));
    printer_->queueSaveAsBitmap();
    files_->queuePath(bmp);
    Click(w.cmdYRKnife[YRSurfaceWindow::kPrint]);
    EXPECT_TRUE(QFileInfo::exists(bmp));
    EXPECT_TRUE(messages_->saw(QStringLiteral("The plot was saved in ") + bmp));
}

TEST_F(YRWindowTest, KnifeReportNamesTheMKTheSurfaceShownWasDrawnWith)
{
    if (!CanReadPdfText())
        GTEST_SKIP() << "pdftotext (poppler-utils) is needed to read the printout back";
    frmYRKnife w;
    Activate(&w);
    int prints = 0;
    const auto printedMK = [&] {
        const QString pdf = path(QStringLiteral("knife%1.pdf").arg(++prints));
        printer_->queuePrint(pdf);
        Click(w.cmdYRKnife[YRSurfaceWindow::kPrint]);
        const QStringList lines = LinesWith(PdfText(pdf), QStringLiteral("M/K:"));
        return lines.size() == 1 ? lines[0].mid(lines[0].indexOf(QStringLiteral("M/K:")) + 4).trimmed()
                                 : QStringLiteral("(%1 lines)").arg(lines.size());
    };
    QLineEdit* box = w.txtYRKnife[0];
    TypeAndLeave(box, QStringLiteral("1.5"));
    float e = 0.5f;
    ASSERT_FLOAT_EQ(w.chtYRKnife->value(5, 4), RelativeYRKnife(1.5f, 0.3f, e));
    EXPECT_EQ(printedMK(), QStringLiteral("1.5"));
    const auto refusal = [](const QString& typed) {
        return QStringLiteral("M/K must be a number above 0: \"%1\" draws no surface. The surface shown, and printed, "
                              "is that of M/K 1.5, which the box shows again.")
            .arg(typed);
    };

    // M/K that draws nothing, the box left with Tab: refused, the box shows
    // the M/K of the surface again, and the printout the same.
    for (const char* typed : {"0", "abc", "-1"}) {
        SCOPED_TRACE(typed);
        messages_->clear();
        TypeAndLeave(box, QString::fromLatin1(typed));
        ASSERT_EQ(messages_->messages().size(), 1u);
        EXPECT_EQ(messages_->lastText(), refusal(QString::fromLatin1(typed)));
        EXPECT_EQ(box->text(), QStringLiteral("1.5"));
        float e2 = 0.5f;
        ASSERT_FLOAT_EQ(w.chtYRKnife->value(5, 4), RelativeYRKnife(1.5f, 0.3f, e2));
        EXPECT_EQ(printedMK(), box->text());
    }

    // -1 typed, then Print clicked: the press leaves the box, which refuses
    // -1 before the click, and the click prints nothing; the next click
    // prints the M/K the box shows.
    TypeOver(box, QStringLiteral("-1"));
    QApplication::processEvents();
    ASSERT_EQ(box->text(), QStringLiteral("-1"));
    messages_->clear();
    const std::size_t dialogs = printer_->requests().size();
    Click(w.cmdYRKnife[YRSurfaceWindow::kPrint]);
    ASSERT_EQ(messages_->messages().size(), 1u);
    EXPECT_EQ(messages_->lastText(), refusal(QStringLiteral("-1")));
    EXPECT_EQ(printer_->requests().size(), dialogs) << "the click that left the box printed";
    EXPECT_EQ(box->text(), QStringLiteral("1.5"));
    EXPECT_EQ(printedMK(), box->text());
}

// ---- knife-edge curves

TEST_F(YRWindowTest, KnifeCurvesFirstActivationAndTheLcLooBox)
{
    auto* w = new frmYRKnife;
    Activate(w);
    Click(w->cmdYRKnife[YRSurfaceWindow::k2DAnalysis]);
    auto* curves = qobject_cast<frm2DYRKnife*>(w->curvesWindow());
    ASSERT_NE(curves, nullptr);
    EXPECT_FLOAT_EQ(curves->yrAxisMax(), KnifeEdgeAxisMax(1.0f));
    EXPECT_EQ(curves->txt2DYRKnife[1]->text(), QStringLiteral("1.00"));
    // Leaving the Lc/Loo box (0.050) moved the slider from 1 to 50 and drew.
    EXPECT_EQ(curves->hsrl2DYRKnife->value(), 50);
    EXPECT_EQ(curves->txt2DYRKnife[0]->text(), QStringLiteral("0.050"));
    EXPECT_GE(curves->drawCount(), 1);
    EXPECT_FALSE(curves->txt2DYRKnife[YRCurvesWindow::kEmaxBox]->text().isEmpty());

    Activate(curves);
    struct Case {
        const char* typed;
        const char* shown;
        int position;
    };
    for (const Case& c : {Case{"0.1234", "0.123", 123}, Case{"1.5", "0.999", 999}, Case{"0", "0.001", 1}}) {
        TypeAndLeave(curves->txt2DYRKnife[0], QString::fromLatin1(c.typed));
        EXPECT_EQ(curves->txt2DYRKnife[0]->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(curves->hsrl2DYRKnife->value(), c.position);
    }
    // A value that maps to the current position draws nothing. (Coming back
    // to the box leaves the M/K box, which draws: count from then on.)
    curves->txt2DYRKnife[0]->setFocus();
    QApplication::processEvents();
    const int draws = curves->drawCount();
    TypeAndLeave(curves->txt2DYRKnife[0], QStringLiteral("0.0012"));
    EXPECT_EQ(curves->txt2DYRKnife[0]->text(), QStringLiteral("0.001"));
    EXPECT_EQ(curves->drawCount(), draws);
    // Not a number: the message, and the focus goes back to the box.
    curves->txt2DYRKnife[0]->setFocus();
    QApplication::processEvents();
    const int drawsBefore = curves->drawCount();
    TypeAndLeave(curves->txt2DYRKnife[0], QStringLiteral("abc"));
    EXPECT_EQ(messages_->lastText(), QStringLiteral("Invalid number."));
    EXPECT_EQ(messages_->messages().back().title, QStringLiteral("2D Y/R and B/R Plot"));
    EXPECT_EQ(curves->drawCount(), drawsBefore);
    QApplication::processEvents();
    EXPECT_TRUE(curves->txt2DYRKnife[0]->hasFocus());

    // Closing the surface window closes its curves window.
    QPointer<QWidget> guard(curves);
    w->close();
    delete w;
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull() || !guard->isVisible());
}

TEST_F(YRWindowTest, KnifeReadoutsTakeNoTypingAndTheCurvesKeepTheirOwnLcLoo)
{
    frmYRKnife w;
    Activate(&w);
    ASSERT_TRUE(WaitActive(&w));
    QLineEdit* mk = w.txtYRKnife[0];
    QTest::mouseClick(mk, Qt::LeftButton);
    ASSERT_TRUE(mk->hasFocus());
    const QColor writable = mk->palette().color(QPalette::Base);
    for (int i = 1; i <= 3; ++i) {
        QLineEdit* readout = w.txtYRKnife[static_cast<std::size_t>(i)];
        const QString shown = readout->text();
        // A user clicks into the read-out and types there: nothing changes,
        // neither the read-out nor the M/K box that had the focus.
        QTest::mouseClick(readout, Qt::LeftButton);
        QWidget* typedInto = QApplication::focusWidget();
        ASSERT_NE(typedInto, nullptr);
        QTest::keyClicks(typedInto, QStringLiteral("0.4"));
        QApplication::processEvents();
        EXPECT_TRUE(readout->isReadOnly()) << i;
        EXPECT_EQ(readout->text(), shown) << i;
        EXPECT_EQ(mk->text(), QStringLiteral("1.00")) << i;
        // And it does not look like a box to write in: its inside is the
        // window's colour, not the white of a writable box.
        const QImage look = readout->grab().toImage();
        const QColor inside = look.pixelColor(look.width() - 6, look.height() / 2);
        EXPECT_NE(inside, writable) << i;
        EXPECT_EQ(inside, readout->palette().color(QPalette::Window)) << i;
    }
    // The curves take the M/K typed in the surface window, untouched, and are
    // drawn for the Lc/Loo their own box shows.
    Click(w.cmdYRKnife[YRSurfaceWindow::k2DAnalysis]);
    auto* curves = qobject_cast<frm2DYRKnife*>(w.curvesWindow());
    ASSERT_NE(curves, nullptr);
    ASSERT_GE(curves->drawCount(), 1);
    EXPECT_EQ(curves->txt2DYRKnife[1]->text(), QStringLiteral("1.00"));
    const float ratio = ConvertTextToSingle(curves->txt2DYRKnife[0]->text());
    YRTable t;
    FillYRTable(
        t, [ratio](float e) { return static_cast<double>(RelativeYRKnife(1.0f, ratio, e)); },
        [ratio](float e) { return static_cast<double>(RelativeBRKnife(1.0f, ratio, e)); });
    EXPECT_EQ(curves->txt2DYRKnife[YRCurvesWindow::kEmaxBox]->text(), E3(ComputeEmaxKnife(t, 1.0f, ratio)));
    // Its result boxes take no typing either.
    QTest::mouseClick(curves->txt2DYRKnife[YRCurvesWindow::kEmaxBox], Qt::LeftButton);
    const QString emax = curves->txt2DYRKnife[YRCurvesWindow::kEmaxBox]->text();
    if (QWidget* typedInto = QApplication::focusWidget())
        QTest::keyClicks(typedInto, QStringLiteral("0.4"));
    QApplication::processEvents();
    EXPECT_EQ(curves->txt2DYRKnife[YRCurvesWindow::kEmaxBox]->text(), emax);
    EXPECT_EQ(curves->txt2DYRKnife[0]->text(), FormatNumber(ratio, QStringLiteral("#0.000")));
    EXPECT_EQ(curves->txt2DYRKnife[1]->text(), QStringLiteral("1.00"));
}

namespace {
// The picture columns, left of the Y'/R axis at user x = 40, in which a line
// runs down at least nine tenths of the way from y = 20 to y = 80: the B'/R axis.
std::vector<int> UprightLinesLeftOfYieldAxis(const QImage& image)
{
    std::vector<int> columns;
    const int yieldAxis = static_cast<int>(40.0 * image.width() / 100.0);
    const int top = image.height() * 20 / 100, bottom = image.height() * 80 / 100;
    for (int x = 0; x < yieldAxis - 2; ++x) {
        int dark = 0;
        for (int y = top; y < bottom; ++y)
            dark += image.pixelColor(x, y).lightness() < 80 ? 1 : 0;
        if (dark * 10 >= (bottom - top) * 9)
            columns.push_back(x);
    }
    return columns;
}
} // namespace

TEST_F(YRWindowTest, KnifeCurvesBiomassAxisStaysBesideItsCurvesInALargeWindow)
{
    frmYRKnife w;
    frm2DYRKnife* curves = OpenKnifeCurves(w);
    ASSERT_NE(curves, nullptr);
    const auto gapAt = [curves](int* pictureWidth) {
        const QImage image = curves->pic2DYRKnife->image();
        *pictureWidth = image.width();
        const std::vector<int> lines = UprightLinesLeftOfYieldAxis(image);
        EXPECT_EQ(lines.size(), 1u) << "picture " << image.width() << " wide";
        return lines.empty() ? -1 : static_cast<int>(40.0 * image.width() / 100.0) - lines.front();
    };
    const QSize firstSize = curves->size();
    int firstWidth = 0;
    const int firstGap = gapAt(&firstWidth);
    ASSERT_GT(firstGap, 0);
    // At the size it opens with the axis stands 20 units left of the Y'/R axis.
    if (firstWidth <= 600) {
        EXPECT_NEAR(firstGap, firstWidth * 0.2, 2.0);
    }
    // Much larger, it stays as near its curves as the room for the Y'/R
    // numbers and title needs (20 units of a 600-pixel picture) rather than a
    // fifth of the picture away; and a typed Lc/Loo is drawn the same way.
    for (const QSize size : {QSize(1700, 1100), QSize(2400, 1300)}) {
        curves->resize(size);
        SettleWindows();
        int width = 0;
        ASSERT_GT(curves->pic2DYRKnife->width(), 1200);
        const int gap = gapAt(&width);
        EXPECT_NEAR(gap, 120, 2) << width;
        TypeAndLeave(curves->txt2DYRKnife[0], QStringLiteral("0.3"));
        EXPECT_NEAR(gapAt(&width), 120, 2) << "after typing, " << width;
        // The B'/R numbers stay left of their own axis, clear of the Y'/R axis.
        const QImage image = curves->pic2DYRKnife->image();
        const double axisX = 40.0 * width / 100.0 - gap;
        EXPECT_TRUE(HasDark(image, QRectF((axisX - 40) * 100.0 / width, 15, 35 * 100.0 / width, 70)));
    }
    // Back at its first size, the first layout.
    curves->resize(firstSize);
    SettleWindows();
    int width = 0;
    EXPECT_EQ(gapAt(&width), firstGap);
    EXPECT_EQ(width, firstWidth);
}

TEST_F(YRWindowTest, CurvesPrintedBeforeAnyDrawingSayThereIsNothingToPrint)
{
    // Windows not yet activated from a surface window: nothing drawn.
    frm2DYRKnife knife(nullptr);
    frm2DYRSelection selection(nullptr);
    for (YRCurvesWindow* curves : {static_cast<YRCurvesWindow*>(&knife), static_cast<YRCurvesWindow*>(&selection)}) {
        SCOPED_TRACE(curves->objectName().toStdString());
        // The first box holds a value that leaves the slider where it is, so
        // that leaving it for the button draws nothing.
        curves->txt2DYRKnife[0]->setText(QStringLiteral("0.001"));
        Activate(curves);
        ASSERT_EQ(curves->drawCount(), 0);
        messages_->clear();
        const QString pdf = path(curves->objectName() + QStringLiteral(".pdf"));
        printer_->queuePrint(pdf);
        Click(curves->cmd2DYRKnife[YRCurvesWindow::kPrint]);
        EXPECT_EQ(curves->drawCount(), 0);
        ASSERT_EQ(messages_->messages().size(), 1u);
        const MessageRecord& m = messages_->messages().front();
        EXPECT_EQ(m.text, QStringLiteral("There is no result to print. Please compute it first."));
        EXPECT_EQ(m.title, QStringLiteral("Invalid Action"));
        EXPECT_EQ(m.icon, MsgIcon::Exclamation);
        EXPECT_FALSE(QFileInfo::exists(pdf));
        curves->close();
    }
}

TEST_F(YRWindowTest, Knife2DAnalysisRefusesAnMKNotAboveZero)
{
    frmYRKnife w;
    Activate(&w);
    for (const char* text : {"0", "abc", ""}) {
        messages_->clear();
        w.txtYRKnife[0]->setText(QString::fromLatin1(text));
        Click(w.cmdYRKnife[YRSurfaceWindow::k2DAnalysis]);
        EXPECT_EQ(w.curvesWindow(), nullptr) << text;
        EXPECT_TRUE(messages_->saw(QStringLiteral("The input for the M/K ratio is invalid. Please check input."))) << text;
    }
}

TEST_F(YRWindowTest, KnifeCurvesMKBoxAndEnterKey)
{
    frmYRKnife w;
    frm2DYRKnife* curves = OpenKnifeCurves(w);
    ASSERT_NE(curves, nullptr);
    struct Case {
        const char* typed;
        const char* shown;
    };
    for (const Case& c : {Case{"150", "99.000"}, Case{"0.0001", "0.001"}, Case{"2", "2.000"}}) {
        TypeAndLeave(curves->txt2DYRKnife[1], QString::fromLatin1(c.typed));
        EXPECT_EQ(curves->txt2DYRKnife[1]->text(), QString::fromLatin1(c.shown));
        EXPECT_FLOAT_EQ(curves->yrAxisMax(), MaxYRKnife(ConvertTextToSingle(QString::fromLatin1(c.shown))));
        EXPECT_EQ(curves->txt2DYRKnife[0]->text(), FormatNumber(curves->hsrl2DYRKnife->value() / 1000.0, QStringLiteral("#0.000")));
    }
    // Enter moves on: Lc/Loo, M/K, slider.
    curves->txt2DYRKnife[0]->setFocus();
    QTest::keyClick(curves->txt2DYRKnife[0], Qt::Key_Return);
    EXPECT_TRUE(curves->txt2DYRKnife[1]->hasFocus());
    QTest::keyClick(curves->txt2DYRKnife[1], Qt::Key_Return);
    EXPECT_TRUE(curves->hsrl2DYRKnife->hasFocus());

    // The reference points of the drawing with M/K 2 at the slider's Lc/Loo.
    const float c = curves->hsrl2DYRKnife->value() / 1000.0f;
    YRTable t;
    FillYRTable(
        t, [&](float e) { return static_cast<double>(RelativeYRKnife(2.0f, c, e)); },
        [&](float e) { return static_cast<double>(RelativeBRKnife(2.0f, c, e)); });
    const float emax = ComputeEmaxKnife(t, 2.0f, c);
    EXPECT_EQ(curves->txt2DYRKnife[YRCurvesWindow::kEmaxBox]->text(), FormatNumber(emax, QStringLiteral("#0.000")));
    EXPECT_EQ(curves->txt2DYRKnife[YRCurvesWindow::kE50Box]->text(),
              FormatNumber(ComputeE50(t), QStringLiteral("#0.000")));
    EXPECT_EQ(curves->txt2DYRKnife[YRCurvesWindow::kE10Box]->text(),
              FormatNumber(ComputeE10Knife(t, emax, 2.0f, c), QStringLiteral("#0.000")));
}

TEST_F(YRWindowTest, KnifeCurvesRedHalfLabelReportAndPrint)
{
    frmYRKnife w;
    Activate(&w);
    Click(w.cmdYRKnife[YRSurfaceWindow::k2DAnalysis]);
    auto* curves = qobject_cast<frm2DYRKnife*>(w.curvesWindow());
    ASSERT_NE(curves, nullptr);
    const QImage image = curves->pic2DYRKnife->image();
    // The B'/R label 0.50 (at y 48) is red, 0.25 (at y 65) and 0.75 (at y 30) are not.
    EXPECT_TRUE(HasPureRed(image, QRectF(12, 47, 7, 5)));
    EXPECT_FALSE(HasPureRed(image, QRectF(12, 64, 7, 5)));
    EXPECT_FALSE(HasPureRed(image, QRectF(12, 29, 7, 5)));

    std::unique_ptr<frmOut2DYR> report = curves->BuildReport();
    ASSERT_NE(report, nullptr);
    const Out2DYRContent& c = report->content();
    EXPECT_EQ(report->headerLine(2), QStringLiteral("Relative Yield/Recruit Analysis (Knife-edge)"));
    EXPECT_TRUE(report->headerLine(3).startsWith(QStringLiteral("Report Generated: ")));
    EXPECT_EQ(c.ratioText, QStringLiteral("0.050"));
    EXPECT_EQ(c.mkText, QStringLiteral("1.00"));
    EXPECT_EQ(c.emaxText, curves->txt2DYRKnife[YRCurvesWindow::kEmaxBox]->text());
    EXPECT_EQ(Out2DYRRowLabel(0), QStringLiteral("0.10"));
    EXPECT_EQ(Out2DYRRowLabel(9), QStringLiteral("0.99"));
    float e0 = 0.1f, e9 = 0.99f, b9 = 0.99f;
    EXPECT_EQ(c.yieldText[0], FormatNumber(RelativeYRKnife(1.0f, 0.05f, e0), QStringLiteral("#0.000")));
    EXPECT_EQ(c.yieldText[9], FormatNumber(RelativeYRKnife(1.0f, 0.05f, e9), QStringLiteral("#0.000")));
    EXPECT_EQ(c.biomassText[9], FormatNumber(RelativeBRKnife(1.0f, 0.05f, b9), QStringLiteral("#0.000")));

    const QString pdf = path(QStringLiteral("curves.pdf"));
    printer_->queuePrint(pdf);
    Click(curves->cmd2DYRKnife[YRCurvesWindow::kPrint]);
    EXPECT_GT(QFileInfo(pdf).size(), 1000);
    if (CanReadPdfText()) {
        // The table under its heads: E, then Y'/R and B'/R of each row.
        const QString text = PdfText(pdf);
        const auto row = [&text](const QString& e, const QString& yield, const QString& biomass) {
            return text.contains(QRegularExpression(QRegularExpression::escape(e) + QStringLiteral("\\s+") +
                                                    QRegularExpression::escape(yield) + QStringLiteral("\\s+") +
                                                    QRegularExpression::escape(biomass)));
        };
        EXPECT_TRUE(row(QStringLiteral("E"), QStringLiteral("Y'/R"), QStringLiteral("B'/R"))) << text.toStdString();
        for (int k : {0, 9})
            EXPECT_TRUE(row(Out2DYRRowLabel(k), c.yieldText[std::size_t(k)], c.biomassText[std::size_t(k)])) << k;
        EXPECT_TRUE(LinesWith(text, QStringLiteral("L-50:")).isEmpty()); // knife-edge: no ogive
    }
    const QString bmp = path(QStringLiteral("curves.bmp"));
    printer_->queueSaveAsBitmap();
    files_->queuePath(bmp);
    Click(curves->cmd2DYRKnife[YRCurvesWindow::kPrint]);
    EXPECT_TRUE(QFileInfo::exists(bmp));
}

// ---- selection-ogive surface

TEST_F(YRWindowTest, SelectionSurfaceOpensEmptyAndDrawsNothingBeforeAFile)
{
    frmYRSelection w;
    Activate(&w);
    EXPECT_FALSE(w.chtYRKnife->isVisible());
    EXPECT_TRUE(w.Label1->isVisible());
    EXPECT_EQ(w.Label1->text(), QStringLiteral("Enter Loo and load a selection data to continue. "));
    EXPECT_FALSE(w.cmdYRKnife[YRSurfaceWindow::k2DAnalysis]->isEnabled());
    EXPECT_FALSE(w.cmdYRKnife[YRSurfaceWindow::kPrint]->isEnabled());
    EXPECT_EQ(w.txtYRKnife[0]->text(), QStringLiteral("1.00"));
    EXPECT_TRUE(w.txtYRKnife[1]->text().isEmpty());
    EXPECT_TRUE(w.txtSelection[0]->text().isEmpty());
    EXPECT_EQ(w.spdYR->MaxRows(), 500);
    EXPECT_EQ(w.spdYR->Text(1, 0), QStringLiteral("ML"));
    EXPECT_EQ(w.spdYR->Text(2, 0), QStringLiteral("Selection"));
    EXPECT_EQ(w.lblTitle1->text(), QStringLiteral("(Undefined file)"));
    // Options and typed inputs draw nothing before a file is loaded.
    Click(w.optYRKnife[1]);
    Click(w.chkYRKnife[2]);
    w.vaTabPro1->setCurrentIndex(1);
    TypeAndLeave(w.txtSelection[0], QStringLiteral("20"));
    TypeAndLeave(w.txtSelection[1], QStringLiteral("25"));
    w.vaTabPro1->setCurrentIndex(0);
    TypeAndLeave(w.txtYRKnife[1], QStringLiteral("50"));
    EXPECT_FALSE(w.chtYRKnife->isVisible());
    EXPECT_EQ(w.chtYRKnife->rowCount(), 0);
    EXPECT_TRUE(messages_->messages().empty());
}

TEST_F(YRWindowTest, SelectionLoadDerivesL50L75AndLooAndDraws)
{
    frmYRSelection w;
    w.resize(1000, 700);
    Activate(&w);
    files_->queuePath(WritePRB(dir_.path(), QStringLiteral("ogive"), kOgiveRows));
    Click(w.cmdSelection);
    EXPECT_EQ(w.txtSelection[0]->text(), QStringLiteral("11.67"));
    EXPECT_EQ(w.txtSelection[1]->text(), QStringLiteral("12.75"));
    EXPECT_EQ(w.txtYRKnife[1]->text(), QStringLiteral("14.70"));
    EXPECT_EQ(w.spdYR->MaxRows(), 5);
    EXPECT_EQ(w.lblTitle1->text(), QStringLiteral("Lutjanus test"));
    EXPECT_TRUE(w.chtYRKnife->isVisible());
    EXPECT_TRUE(w.cmdYRKnife[YRSurfaceWindow::k2DAnalysis]->isEnabled());
    EXPECT_TRUE(w.cmdYRKnife[YRSurfaceWindow::kPrint]->isEnabled());
    ASSERT_EQ(w.chtYRKnife->rowCount(), 20);
    ASSERT_EQ(files_->requests().size(), 1u);
    EXPECT_EQ(files_->requests()[0].title, QStringLiteral("Open..."));
    // The surface of the loaded classes, and the retention lengths of the last point.
    const SelectionData data = w.selectionData();
    EXPECT_EQ(data.rowCount, 5);
    EXPECT_FLOAT_EQ(data.classWidth, 1.0f);
    const YRSurfaceGrid grid = SelectionSurface(1.0f, 14.7f, data, 20, SurfaceQuantity::Yield);
    EXPECT_EQ(w.chtYRKnife->grid().values, grid.values);
    EXPECT_FLOAT_EQ(CurrentL50, 0.95f * 14.7f);
    EXPECT_FLOAT_EQ(CurrentLoo, 14.7f);

    // Readout of row 20, column 19.
    PointAt(w.chtYRKnife, w.chtYRKnife->gridPointPosition(20, 19).toPoint());
    EXPECT_EQ(w.txtYRKnife[2]->text(), QStringLiteral("0.9"));
    EXPECT_EQ(w.txtYRKnife[3]->text(), QStringLiteral("1.0"));
    EXPECT_EQ(w.txtYRKnife[4]->text(), FormatNumber(w.chtYRKnife->value(20, 19), QStringLiteral("#0.000")));

    // L75 below L50, then equal to it: a message and no drawing.
    const std::vector<double> before = w.chtYRKnife->grid().values;
    w.vaTabPro1->setCurrentIndex(1);
    TypeAndLeave(w.txtSelection[1], QStringLiteral("11"));
    EXPECT_TRUE(messages_->saw(QStringLiteral("The 75% retention length must be equal or larger than the 50% retention length")));
    TypeAndLeave(w.txtSelection[1], QStringLiteral("11.67"));
    EXPECT_TRUE(messages_->saw(QStringLiteral("must be larger than the 50% retention length")));
    EXPECT_EQ(w.chtYRKnife->grid().values, before);
    // A valid L75 redraws; Enter in the box does the same.
    w.txtSelection[1]->setFocus();
    w.txtSelection[1]->selectAll();
    QTest::keyClicks(w.txtSelection[1], QStringLiteral("13"));
    QTest::keyClick(w.txtSelection[1], Qt::Key_Return);
    EXPECT_NE(w.chtYRKnife->grid().values, before);
}

TEST_F(YRWindowTest, SelectionGridShowsNeighbouringClassesOfAFileInMetresApart)
{
    // Classes of a millimetre kept in metres from 0.0125 m: with three
    // decimals 0.0125 and 0.0135 would both show 0.013 and 0.0135 and 0.0145
    // both 0.014 (a half rounded either way). They show the digits of the
    // same classes in millimetres (12.50, 13.50).
    frmYRSelection w;
    w.resize(1000, 700);
    Activate(&w);
    files_->queuePath(WritePRB(dir_.path(), QStringLiteral("metres"),
                               {{0.0125, 0.1}, {0.0135, 0.3}, {0.0145, 0.6}, {0.0155, 0.8}, {0.0165, 0.9}},
                               QStringLiteral("Lutjanus test"), QStringLiteral("m")));
    Click(w.cmdSelection);
    ASSERT_EQ(w.spdYR->MaxRows(), 5);
    // The lengths as the grid shows them.
    const QAbstractItemModel& model = *w.spdYR->model();
    QStringList shown;
    for (int r = 0; r < model.rowCount(); ++r)
        shown << model.data(model.index(r, 0)).toString();
    EXPECT_EQ(shown, (QStringList{"0.01250", "0.01350", "0.01450", "0.01550", "0.01650"}));
    // The formulas take the lengths as stored.
    const SelectionData data = w.selectionData();
    EXPECT_EQ(data.firstLength, 0.0125f);
    EXPECT_EQ(data.classWidth, 0.0135f - 0.0125f);
}

TEST_F(YRWindowTest, SelectionAsksBeforeFormingItsOgiveFromProbabilitiesAboveOne)
{
    frmYRSelection w;
    const QString ogive = showWithOgive(w);
    ASSERT_TRUE(w.chtYRKnife->isVisible());
    const std::vector<double> surface = w.chtYRKnife->grid().values;
    const QStringList lengths{w.txtSelection[0]->text(), w.txtSelection[1]->text(), w.txtYRKnife[1]->text()};

    // Ratios of observed to expected catch, as the catch curve writes them.
    const float p2 = 0.3f, p3 = 2.43f;
    const QString ratios = WritePRB(dir_.path(), QStringLiteral("ratios"),
                                    {{10, 0.1}, {11, p2}, {12, p3}, {13, 3.10f}, {14, 1}}, QStringLiteral("Upeneus"));
    messages_->clear();
    messages_->queueAnswer(MsgResult::No);
    files_->queuePath(ratios);
    Click(w.cmdSelection);
    ASSERT_EQ(messages_->messages().size(), 1u) << messages_->lastText().toStdString();
    const MessageRecord& question = messages_->messages()[0];
    EXPECT_EQ(question.buttons, MsgButtons::YesNo);
    EXPECT_TRUE(
        question.text.contains(QStringLiteral("above 1 for the classes of midlength 12 (2.43) and 13 (3.1).")) &&
        question.text.contains(QDir::toNativeSeparators(ratios)))
        << question.text.toStdString();
    // No: nothing of the file is used.
    EXPECT_EQ(w.selectionFile(), ogive);
    EXPECT_EQ(w.lblTitle1->text(), QStringLiteral("Lutjanus test"));
    EXPECT_EQ(w.spdYR->Text(2, 3), QStringLiteral("0.60000"));
    EXPECT_EQ((QStringList{w.txtSelection[0]->text(), w.txtSelection[1]->text(), w.txtYRKnife[1]->text()}), lengths);
    EXPECT_EQ(w.chtYRKnife->grid().values, surface);

    // Yes: the classes as the file gives them, L-50 and L-75 interpolated
    // back from the first class above 0.5 and 0.75 (12, at 2.43 after 0.3).
    messages_->clear();
    messages_->queueAnswer(MsgResult::Yes);
    files_->queuePath(ratios);
    Click(w.cmdSelection);
    EXPECT_EQ(w.selectionFile(), ratios);
    EXPECT_EQ(w.spdYR->Text(2, 3), QStringLiteral("2.43000"));
    const auto back = [&](double level) {
        return FormatNumber(12 - (double{p3} - level) / (double{p3} - p2), QStringLiteral("#0.00"));
    };
    EXPECT_EQ(w.txtSelection[0]->text(), back(0.5));
    EXPECT_EQ(w.txtSelection[1]->text(), back(0.75));
}

TEST_F(YRWindowTest, SelectionLoadOfManyClassesShowsEachClassAndDrawsItsSurface)
{
    // More classes than the grid's design rows, formatted by several workers:
    // each row shows its class as formatted on its own, and the retention
    // lengths and the surface are those of the classes.
    const int n = 3000;
    PRBFileContents contents;
    contents.Speciesname = QStringLiteral("Many classes");
    contents.Unit_Of_Measurement = QStringLiteral("cm");
    for (int k = 1; k <= n; ++k)
        contents.records.push_back({10.0 + 0.5 * (k - 1), static_cast<float>(k) / n});
    const QString file = path(QStringLiteral("many.prb"));
    ASSERT_TRUE(WritePRBFile(file, contents, ComputedFrom::NoFile()));

    frmYRSelection w;
    Activate(&w);
    files_->queuePath(file);
    ParallelRangeTestSeams().workers = 4;
    ParallelRangeWidestRun(true);
    Click(w.cmdSelection);
    ParallelRangeTestSeams().workers = 0;
    EXPECT_GE(ParallelRangeWidestRun(), 2);
    EXPECT_TRUE(messages_->messages().empty()) << messages_->lastText().toStdString();

    ASSERT_EQ(w.spdYR->MaxRows(), n);
    for (int k = 1; k <= n; ++k) {
        ASSERT_EQ(w.spdYR->Text(1, k), QString::number(10.0 + 0.5 * (k - 1), 'f', 2)) << "row " << k;
        ASSERT_EQ(w.spdYR->Text(2, k), QString::number(static_cast<double>(static_cast<float>(k) / n), 'f', 5))
            << "row " << k;
    }
    EXPECT_EQ(w.lblTitle1->text(), QStringLiteral("Many classes"));
    // The first probabilities above 0.5 and 0.75 follow 0.50000 and 0.75000
    // exactly: L50 and L75 lie one class width below their classes.
    EXPECT_EQ(w.txtSelection[0]->text(), QStringLiteral("759.50"));
    EXPECT_EQ(w.txtSelection[1]->text(), QStringLiteral("1134.50"));
    SelectionData data;
    data.firstLength = 10.0f;
    data.classWidth = 0.5f;
    data.rowCount = n;
    data.l50 = 759.5f;
    data.l75 = 1134.5f;
    ASSERT_TRUE(w.chtYRKnife->isVisible());
    const YRSurfaceGrid expected =
        SelectionSurface(1.0f, ConvertTextToSingle(w.txtYRKnife[1]->text()), data, 20, SurfaceQuantity::Yield);
    EXPECT_EQ(w.chtYRKnife->grid().values, expected.values);
}

TEST_F(YRWindowTest, SelectionLoadRefusals)
{
    frmYRSelection w;
    Activate(&w);
    // A Loo typed before the load stays.
    TypeAndLeave(w.txtYRKnife[1], QStringLiteral("20"));
    struct Case {
        const char* name;
        QString file;
        QString message;
    };
    QFile junk(path(QStringLiteral("junk.prb")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a database at all");
    junk.close();
    const QString one = WritePRB(dir_.path(), QStringLiteral("one"), {{10, 0.6}});
    const Case cases[] = {
        {"not a database", path(QStringLiteral("junk.prb")), CorruptedFileMessage(path(QStringLiteral("junk.prb")))},
        // The reader refuses classes that are not evenly spaced and rising.
        {"lengths out of order",
         WritePRB(dir_.path(), QStringLiteral("order"), {{10, 0.1}, {12, 0.6}, {11, 0.3}, {13, 0.9}}),
         "cannot be read: the lengths are not ascending (record 3 is 11, after 12)."},
        {"uneven steps", WritePRB(dir_.path(), QStringLiteral("steps"), {{10, 0.1}, {11, 0.3}, {13, 0.6}, {14, 0.9}}),
         "cannot be read: the lengths are not evenly spaced (record 3 is 13, expected 12)."},
        {"one class", one,
         "The selection file " + one +
             " must hold two length classes or more, in ascending order and equally spaced: it holds one. Please "
             "check the file."},
    };
    for (const Case& c : cases) {
        messages_->clear();
        files_->queuePath(c.file);
        Click(w.cmdSelection);
        EXPECT_TRUE(messages_->saw(c.message)) << c.name << ": " << messages_->lastText().toStdString();
        if (c.message.contains(QStringLiteral("cannot be read"))) {
            EXPECT_EQ(messages_->lastText(), "The file " + c.file + ' ' + c.message) << c.name;
        }
        EXPECT_EQ(w.spdYR->MaxRows(), 500) << c.name;
        EXPECT_FALSE(w.chtYRKnife->isVisible()) << c.name;
    }
    // A file without a class above 0.5 before the last: 0.00, a message, no surface.
    messages_->clear();
    const QString noL50 =
        WritePRB(dir_.path(), QStringLiteral("nol50"), {{10, 0.1}, {11, 0.2}, {12, 0.3}, {13, 0.4}, {14, 0.9}});
    files_->queuePath(noL50);
    Click(w.cmdSelection);
    EXPECT_EQ(w.txtSelection[0]->text(), QStringLiteral("0.00"));
    EXPECT_EQ(w.txtSelection[1]->text(), QStringLiteral("0.00"));
    EXPECT_EQ(messages_->lastText(), "No length class of the selection file " + noL50 +
                                         ", before the last, has a retention probability above 0.5. Please enter "
                                         "the retention lengths L-50 and L-75.");
    EXPECT_FALSE(w.chtYRKnife->isVisible());
    EXPECT_EQ(w.txtYRKnife[1]->text(), QStringLiteral("20"));
    // Cancelling the dialog changes nothing.
    Click(w.cmdSelection);
    EXPECT_EQ(w.spdYR->MaxRows(), 5);
}

TEST_F(YRWindowTest, SelectionPrintsWithLooAndSavesABitmap)
{
    frmYRSelection w;
    Activate(&w);
    files_->queuePath(WritePRB(dir_.path(), QStringLiteral("ogive"), kOgiveRows));
    Click(w.cmdSelection);
    ASSERT_TRUE(w.cmdYRKnife[YRSurfaceWindow::kPrint]->isEnabled());
    const QString pdf = path(QStringLiteral("selection.pdf"));
    printer_->queuePrint(pdf);
    Click(w.cmdYRKnife[YRSurfaceWindow::kPrint]);
    EXPECT_GT(QFileInfo(pdf).size(), 1000);
    const QString bmp = path(QStringLiteral("selection.bmp"));
    printer_->queueSaveAsBitmap();
    files_->queuePath(bmp);
    Click(w.cmdYRKnife[YRSurfaceWindow::kPrint]);
    EXPECT_TRUE(QFileInfo::exists(bmp));
}

TEST_F(YRWindowTest, SelectionSurfaceReportNamesTheFileAndInputsItWasDrawnFrom)
{
    if (!CanReadPdfText())
        GTEST_SKIP() << "pdftotext (poppler-utils) is needed to read the printout back";
    frmYRSelection w;
    const QString ogive = showWithOgive(w);
    ASSERT_TRUE(w.chtYRKnife->isVisible());
    // One parameter a line: what follows its caption on the printed page.
    int prints = 0;
    const auto printed = [&](const QStringList& captions) {
        const QString pdf = path(QStringLiteral("surface%1.pdf").arg(++prints));
        printer_->queuePrint(pdf);
        Click(w.cmdYRKnife[YRSurfaceWindow::kPrint]);
        const QString text = PdfText(pdf);
        QStringList values;
        for (const QString& caption : captions) {
            const QStringList lines = LinesWith(text, caption);
            values << (lines.size() == 1 ? lines[0].mid(lines[0].indexOf(caption) + caption.size()).trimmed()
                                         : QStringLiteral("(%1 lines)").arg(lines.size()));
        }
        return values;
    };
    const QStringList captions = {QStringLiteral("Selection file:"), QStringLiteral("M/K:"), QStringLiteral("Loo :"),
                                  QStringLiteral("L-50:"), QStringLiteral("L-75:")};
    ASSERT_FALSE(w.txtSelection[0]->text().isEmpty());
    EXPECT_EQ(printed(captions), (QStringList{ogive, QStringLiteral("1.00"), QStringLiteral("14.70"),
                                              w.txtSelection[0]->text(), w.txtSelection[1]->text()}));

    // Another file whose retention lengths cannot be derived: the surface of
    // the first goes with its classes, and there is nothing to print until
    // one is drawn for this file. A Loo typed that fails its check draws none.
    const QString other =
        WritePRB(dir_.path(), QStringLiteral("nol50"), {{10, 0.1}, {11, 0.2}, {12, 0.3}, {13, 0.4}, {14, 0.9}});
    files_->queuePath(other);
    Click(w.cmdSelection);
    ASSERT_TRUE(messages_->saw(QStringLiteral("retention probability above 0.5")));
    EXPECT_FALSE(w.chtYRKnife->isVisible());
    EXPECT_FALSE(w.cmdYRKnife[YRSurfaceWindow::kPrint]->isEnabled());
    w.vaTabPro1->setCurrentIndex(0);
    TypeAndLeave(w.txtYRKnife[1], QStringLiteral("-3"));
    EXPECT_FALSE(w.chtYRKnife->isVisible());
    EXPECT_FALSE(w.cmdYRKnife[YRSurfaceWindow::kPrint]->isEnabled());

    // Retention lengths typed for it: drawn anew, and the report names it.
    TypeAndLeave(w.txtYRKnife[1], QStringLiteral("16"));
    w.vaTabPro1->setCurrentIndex(1);
    TypeAndLeave(w.txtSelection[0], QStringLiteral("12.5"));
    TypeAndLeave(w.txtSelection[1], QStringLiteral("13.5"));
    EXPECT_EQ(printed(captions), (QStringList{other, QStringLiteral("1.00"), QStringLiteral("16"),
                                              QStringLiteral("12.5"), QStringLiteral("13.5")}));
}

// A selection file loaded leaves no surface of the file before under its
// species and classes: one whose drawing the inputs refuse ("The 75%
// retention length can not be larger than Loo") shows no surface and has
// none to print until one is drawn for it; a file the window cannot read
// leaves the window on its file, classes and surface.
TEST_F(YRWindowTest, ASelectionFileLoadedLeavesNoSurfaceOfTheFileBeforeUnderItsSpeciesAndClasses)
{
    frmYRSelection w;
    w.resize(1000, 700);
    Activate(&w);
    const QString ogive = WritePRB(dir_.path(), QStringLiteral("ogive"), kOgiveRows, QStringLiteral("Lutjanus"));
    files_->queuePath(ogive);
    Click(w.cmdSelection);
    ASSERT_TRUE(w.chtYRKnife->isVisible());
    ASSERT_EQ(w.looText(), QStringLiteral("14.70"));
    const auto surfaceShown = [&w] {
        return w.chtYRKnife->isVisible() && !w.Label1->isVisible() &&
               w.cmdYRKnife[YRSurfaceWindow::kPrint]->isEnabled() &&
               w.cmdYRKnife[YRSurfaceWindow::k2DAnalysis]->isEnabled();
    };
    const auto noSurface = [&w] {
        return !w.chtYRKnife->isVisible() && w.Label1->isVisible() &&
               !w.cmdYRKnife[YRSurfaceWindow::kPrint]->isEnabled() &&
               !w.cmdYRKnife[YRSurfaceWindow::k2DAnalysis]->isEnabled();
    };
    ASSERT_TRUE(surfaceShown());

    QFile junk(path(QStringLiteral("junk.prb")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a database");
    junk.close();
    files_->queuePath(junk.fileName());
    messages_->clear();
    Click(w.cmdSelection);
    EXPECT_EQ(messages_->lastText(), CorruptedFileMessage(junk.fileName()));
    EXPECT_EQ(w.lblTitle1->text(), QStringLiteral("Lutjanus"));
    EXPECT_EQ(w.spdYR->Text(1, 1), QStringLiteral("10.00"));
    EXPECT_EQ(w.selectionFile(), ogive);
    EXPECT_TRUE(surfaceShown());

    const QString beyond =
        WritePRB(dir_.path(), QStringLiteral("beyond"),
                 {{12, 0.1}, {13, 0.3}, {14, 0.5}, {15, 0.7}, {16, 0.8}, {17, 0.9}}, QStringLiteral("Upeneus"));
    files_->queuePath(beyond);
    messages_->clear();
    Click(w.cmdSelection);
    ASSERT_EQ(messages_->messages().size(), 1u);
    EXPECT_EQ(messages_->lastText(), "The 75% retention length can not be larger than Loo. Please correct input.");
    EXPECT_EQ(messages_->messages().back().title, QStringLiteral("Yield per Recruit Analyses using Selection Ogive"));
    EXPECT_EQ(w.lblTitle1->text(), QStringLiteral("Upeneus"));
    EXPECT_EQ(w.spdYR->Text(1, 1), QStringLiteral("12.00"));
    EXPECT_TRUE(noSurface());
    printer_->queuePrint(path(QStringLiteral("refused.pdf")));
    Click(w.cmdYRKnife[YRSurfaceWindow::kPrint]);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("refused.pdf"))));

    // A Loo that takes the file's classes: the surface of this file.
    w.vaTabPro1->setCurrentIndex(0);
    TypeAndLeave(w.txtYRKnife[1], QStringLiteral("20"));
    EXPECT_TRUE(surfaceShown());
}

// ---- selection-ogive curves

TEST_F(YRWindowTest, SelectionCurvesFromTheSurfaceWindow)
{
    frmYRSelection w;
    Activate(&w);
    files_->queuePath(WritePRB(dir_.path(), QStringLiteral("ogive"), kOgiveRows));
    Click(w.cmdSelection);
    Click(w.cmdYRKnife[YRSurfaceWindow::k2DAnalysis]);
    auto* curves = qobject_cast<frm2DYRSelection*>(w.curvesWindow());
    ASSERT_NE(curves, nullptr);
    EXPECT_FLOAT_EQ(curves->yrAxisMax(), SelectionAxisMax(1.0f, 14.7f, w.selectionData()));
    // First opening: the boxes copied and the curves drawn for the loaded
    // ogive's L50/Loo, 11.67 / 14.70 = 0.7939 (slider position 794).
    EXPECT_EQ(curves->txt2DYRKnife[1]->text(), QStringLiteral("1.00"));
    EXPECT_EQ(curves->txt2DYRKnife[0]->text(), QStringLiteral("14.70"));
    EXPECT_EQ(curves->txt2DYRKnife[5]->text(), QStringLiteral("0.794"));
    EXPECT_EQ(curves->hsrl2DYRKnife->value(), 794);
    EXPECT_EQ(curves->drawCount(), 1);
    EXPECT_FALSE(curves->txt2DYRKnife[YRCurvesWindow::kEmaxBox]->text().isEmpty());

    Activate(curves);
    // Leaving the Loo box draws at the slider's position.
    TypeAndLeave(curves->txt2DYRKnife[0], QStringLiteral("14.70"));
    EXPECT_EQ(curves->drawCount(), 2);
    EXPECT_EQ(curves->txt2DYRKnife[5]->text(), QStringLiteral("0.794"));
    EXPECT_FLOAT_EQ(curves->yrAxisMax(), static_cast<float>(MaxYRSelection(1.0f, 14.7f, w.selectionData())));
    struct Case {
        const char* typed;
        const char* shown;
        int position;
    };
    for (const Case& c : {Case{"0.1234", "0.123", 123}, Case{"0.0625", "0.062", 62}, Case{"5", "0.999", 999}}) {
        TypeAndLeave(curves->txt2DYRKnife[5], QString::fromLatin1(c.typed));
        EXPECT_EQ(curves->hsrl2DYRKnife->value(), c.position) << c.typed;
        EXPECT_EQ(curves->txt2DYRKnife[5]->text(), QString::fromLatin1(c.shown)) << c.typed;
    }
    // An L50/Loo that is no number: refused once, under the window's name; the slider stays.
    const int position = curves->hsrl2DYRKnife->value();
    messages_->clear();
    TypeAndLeave(curves->txt2DYRKnife[5], QStringLiteral("1-2"));
    ASSERT_EQ(messages_->messages().size(), 1u);
    EXPECT_EQ(messages_->messages()[0].text, QStringLiteral("Invalid number."));
    EXPECT_EQ(messages_->messages()[0].title, QStringLiteral("2D Y/R and B/R Plot"));
    EXPECT_EQ(curves->hsrl2DYRKnife->value(), position);
    TypeAndLeave(curves->txt2DYRKnife[5], QStringLiteral("0.5"));
    const std::array<QString, 3> atHalf = SelectionReferencePoints(1.0f, 14.7f, 0.5f, w.selectionData());
    EXPECT_EQ(curves->txt2DYRKnife[YRCurvesWindow::kE50Box]->text(), atHalf[1]);
    EXPECT_EQ(curves->txt2DYRKnife[YRCurvesWindow::kEmaxBox]->text(), atHalf[2]);
    EXPECT_FLOAT_EQ(CurrentL50, 0.5f * 14.7f);
    EXPECT_FLOAT_EQ(CurrentL75, static_cast<float>(12.75 * (CurrentL50 / 11.67)));

    // An L-75 equal to Loo blocks every drawing.
    const int draws = curves->drawCount();
    w.txtSelection[1]->setText(QStringLiteral("14.70"));
    TypeAndLeave(curves->txt2DYRKnife[1], QStringLiteral("1.5"));
    EXPECT_TRUE(messages_->saw(QStringLiteral("The 75% retention length can not be larger than Loo. Please correct input")));
    EXPECT_EQ(curves->drawCount(), draws);
    w.txtSelection[1]->setText(QStringLiteral("12.75"));

    // The report and the print.
    std::unique_ptr<frmOut2DYR> report = curves->BuildReport();
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->headerLine(2), QStringLiteral("Relative Yield/Recruit Analysis (Selection Ogive)"));
    EXPECT_EQ(report->content().ratioLabel, QStringLiteral("L50/Loo:"));
    EXPECT_EQ(report->content().ratioText, QStringLiteral("0.500"));
    const QString pdf = path(QStringLiteral("selcurves.pdf"));
    printer_->queuePrint(pdf);
    Click(curves->cmd2DYRKnife[YRCurvesWindow::kPrint]);
    EXPECT_GT(QFileInfo(pdf).size(), 1000);
}

// ---- the curves windows in the workspace: the boxes, the curves, the result
// boxes and the report always belong together

TEST_F(YRWindowTest, KnifeCurvesInTheWorkspaceFirstPictureHasBothCurvesAndLcLooSurvivesActivation)
{
    auto* w = new frmYRKnife;
    Workspace space(w);
    Click(w->cmdYRKnife[YRSurfaceWindow::k2DAnalysis]);
    auto* curves = qobject_cast<frm2DYRKnife*>(w->curvesWindow());
    ASSERT_NE(curves, nullptr);
    ASSERT_NE(qobject_cast<QMdiSubWindow*>(curves->parentWidget()), nullptr);
    QApplication::processEvents();
    // The first picture is drawn with the surface window's Y'/R axis: the
    // Y'/R curve passes through its point at E = 0.5, Lc/Loo = 0.05, M/K = 1
    // (y = 85 - 70 Y / axis top), left of which only the axes stand.
    const float top = KnifeEdgeAxisMax(1.0f);
    EXPECT_FLOAT_EQ(curves->yrAxisMax(), top);
    ASSERT_GE(curves->drawCount(), 1);
    EXPECT_EQ(curves->txt2DYRKnife[0]->text(), QStringLiteral("0.050"));
    float half = 0.5f;
    const double yield = RelativeYRKnife(1.0f, 0.05f, half);
    const double yAt = 85.0 - 70.0 / top * yield;
    const QImage first = curves->pic2DYRKnife->image();
    EXPECT_TRUE(HasDark(first, QRectF(66.5, yAt - 1.5, 2, 3))) << "no Y'/R curve at E = 0.5";
    // The Y'/R axis numbers: the label of the highest tick, left of the axis at x = 40.
    const float highest = RoundTicksUpTo(top, 2, 6).back();
    const double yHighest = 85.0 - 70.0 / top * highest;
    EXPECT_TRUE(HasDark(first, QRectF(33, yHighest - 2, 6, 4))) << "no Y'/R axis numbers";

    // A typed Lc/Loo, then another window and back: the box keeps it and the
    // result boxes stay those of its curves.
    ClickInto(curves->pic2DYRKnife);
    TypeAndLeave(curves->txt2DYRKnife[0], QStringLiteral("0.3"));
    ASSERT_EQ(curves->txt2DYRKnife[0]->text(), QStringLiteral("0.300"));
    const QString emax = curves->txt2DYRKnife[YRCurvesWindow::kEmaxBox]->text();
    YRTable t;
    FillYRTable(
        t, [](float e) { return static_cast<double>(RelativeYRKnife(1.0f, 0.3f, e)); },
        [](float e) { return static_cast<double>(RelativeBRKnife(1.0f, 0.3f, e)); });
    EXPECT_EQ(emax, E3(ComputeEmaxKnife(t, 1.0f, 0.3f)));
    ClickInto(w->lblTitle);
    EXPECT_NE(QApplication::focusWidget(), curves->txt2DYRKnife[0]);
    ClickInto(curves->pic2DYRKnife);
    EXPECT_EQ(curves->txt2DYRKnife[0]->text(), QStringLiteral("0.300"));
    EXPECT_EQ(curves->hsrl2DYRKnife->value(), 300);
    EXPECT_EQ(curves->txt2DYRKnife[YRCurvesWindow::kEmaxBox]->text(), emax);

    // An M/K changed in the surface window meanwhile is drawn on return.
    ClickInto(w->lblTitle);
    w->txtYRKnife[0]->setText(QStringLiteral("2.00"));
    ClickInto(curves->pic2DYRKnife);
    EXPECT_EQ(curves->txt2DYRKnife[1]->text(), QStringLiteral("2.000"));
    EXPECT_EQ(curves->txt2DYRKnife[0]->text(), QStringLiteral("0.300"));
    FillYRTable(
        t, [](float e) { return static_cast<double>(RelativeYRKnife(2.0f, 0.3f, e)); },
        [](float e) { return static_cast<double>(RelativeBRKnife(2.0f, 0.3f, e)); });
    EXPECT_EQ(curves->txt2DYRKnife[YRCurvesWindow::kEmaxBox]->text(), E3(ComputeEmaxKnife(t, 2.0f, 0.3f)));
}

TEST_F(YRWindowTest, SelectionCurvesInTheWorkspaceKeepTheirL50LooAndPrintIt)
{
    auto* w = new frmYRSelection;
    Workspace space(w);
    const QString ogive = WritePRB(dir_.path(), QStringLiteral("ogive"), kOgiveRows);
    auto* curves = openSelectionCurves(*w, ogive);
    ASSERT_NE(curves, nullptr);
    // The first drawing is for the value the box shows: the ogive's L50/Loo.
    EXPECT_EQ(curves->txt2DYRKnife[5]->text(), QStringLiteral("0.794"));
    EXPECT_EQ(curves->hsrl2DYRKnife->value(), 794);
    // E-10, E-50 and E-max of a ratio under the surface window's selection classes.
    const auto referencePoints = [&](float ratio, const SelectionData& data) {
        return SelectionReferencePoints(1.0f, 14.7f, ratio, data);
    };
    const auto shown = [&] {
        return std::array<QString, 3>{curves->txt2DYRKnife[YRCurvesWindow::kE10Box]->text(),
                                      curves->txt2DYRKnife[YRCurvesWindow::kE50Box]->text(),
                                      curves->txt2DYRKnife[YRCurvesWindow::kEmaxBox]->text()};
    };
    EXPECT_EQ(shown(), referencePoints(0.794f, w->selectionData()));

    // Enter applies a typed value as Tab does.
    ClickInto(curves->pic2DYRKnife);
    curves->txt2DYRKnife[5]->setFocus();
    curves->txt2DYRKnife[5]->selectAll();
    QTest::keyClicks(curves->txt2DYRKnife[5], QStringLiteral("0.5"));
    QTest::keyClick(curves->txt2DYRKnife[5], Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(curves->hsrl2DYRKnife->value(), 500);
    EXPECT_EQ(curves->txt2DYRKnife[5]->text(), QStringLiteral("0.500"));
    const std::array<QString, 3> atHalf = referencePoints(0.5f, w->selectionData());
    ASSERT_EQ(shown(), atHalf);
    ASSERT_NE(atHalf, referencePoints(0.05f, w->selectionData()));

    // Another window and back, twice: the box, the slider and the results stay.
    for (int round = 0; round < 2; ++round) {
        ClickInto(w->lblTitle);
        ClickInto(curves->pic2DYRKnife);
        EXPECT_EQ(curves->txt2DYRKnife[5]->text(), QStringLiteral("0.500")) << round;
        EXPECT_EQ(curves->hsrl2DYRKnife->value(), 500) << round;
        EXPECT_EQ(shown(), atHalf) << round;
    }

    // The printed report names the L50/Loo its reference points belong to,
    // also when the box holds a typed value not yet applied.
    if (!CanReadPdfText())
        GTEST_SKIP() << "pdftotext (poppler-utils) is needed to read the printout back";
    curves->txt2DYRKnife[5]->setText(QStringLiteral("0.2"));
    curves->txt2DYRKnife[0]->setText(QStringLiteral("15"));
    const QString pdf = path(QStringLiteral("curves.pdf"));
    printer_->queuePrint(pdf);
    Click(curves->cmd2DYRKnife[YRCurvesWindow::kPrint]);
    const QString text = PdfText(pdf);
    // One parameter a line: its caption, then its value ("Loo:" is not "L50/Loo:").
    const auto printed = [&](const char* caption) {
        QStringList lines = LinesWith(text, QLatin1String(caption));
        lines.removeIf([caption](const QString& line) { return !line.trimmed().startsWith(QLatin1String(caption)); });
        return lines.size() == 1 ? lines[0].mid(lines[0].indexOf(QLatin1String(caption)) + int(qstrlen(caption))).trimmed()
                                 : QStringLiteral("(%1 lines)").arg(lines.size());
    };
    EXPECT_EQ(printed("L50/Loo:"), QStringLiteral("0.500")) << text.toStdString();
    EXPECT_EQ(printed("M/K:"), QStringLiteral("1.00"));
    EXPECT_EQ(printed("E-10:"), atHalf[0]);
    EXPECT_EQ(printed("E-50:"), atHalf[1]);
    EXPECT_EQ(printed("E-max:"), atHalf[2]);
    // And the Loo and the selection file the ratio and the ogive belong to.
    EXPECT_EQ(printed("Loo:").toStdString(), "14.70");
    EXPECT_EQ(printed("Selection file:").toStdString(), ogive.toStdString());
    // And the retention lengths of the ogive, as the surface window shows them.
    ASSERT_FALSE(w->txtSelection[0]->text().isEmpty());
    EXPECT_EQ(printed("L-50:"), w->txtSelection[0]->text());
    EXPECT_EQ(printed("L-75:"), w->txtSelection[1]->text());

    // Another selection file with the same retention lengths but a further
    // class below the others: the curves are drawn anew for it as it loads,
    // at the L50/Loo they were drawn for, and the report names it.
    std::vector<std::pair<double, double>> other = kOgiveRows;
    other.insert(other.begin(), {9, 0.02});
    ClickInto(w->lblTitle);
    const QString otherFile = WritePRB(dir_.path(), QStringLiteral("other"), other);
    files_->queuePath(otherFile);
    const int draws = curves->drawCount();
    Click(w->cmdSelection);
    ASSERT_EQ(w->txtSelection[0]->text(), "11.67");
    ASSERT_EQ(w->txtSelection[1]->text(), "12.75");
    EXPECT_EQ(curves->drawCount(), draws + 1);
    EXPECT_EQ(curves->txt2DYRKnife[5]->text(), QStringLiteral("0.500"));
    EXPECT_EQ(curves->txt2DYRKnife[0]->text(), QStringLiteral("14.70"));
    EXPECT_EQ(shown(), referencePoints(0.5f, w->selectionData()));
    EXPECT_NE(shown(), atHalf); // the other class changes them
    // Back in the curves window: nothing left to draw.
    ClickInto(curves->pic2DYRKnife);
    EXPECT_EQ(curves->drawCount(), draws + 1);
    const QString pdf2 = path(QStringLiteral("curves2.pdf"));
    printer_->queuePrint(pdf2);
    Click(curves->cmd2DYRKnife[YRCurvesWindow::kPrint]);
    const QString text2 = PdfText(pdf2);
    const QStringList fileLines = LinesWith(text2, QStringLiteral("Selection file:"));
    ASSERT_EQ(fileLines.size(), 1) << text2.toStdString();
    EXPECT_TRUE(fileLines[0].trimmed().endsWith(otherFile)) << fileLines[0].toStdString();
}

// The curves window follows the surface window while the user works there:
// a file loaded, or inputs changed, that the surface window draws are drawn
// in the curves window too, whose file line names the file; inputs the
// surface window refuses leave the curves as they were, with a line naming
// the file they were drawn from. Whatever happens, the result boxes and the
// report (its E values, its table and its file) belong to the curves shown.
TEST_F(YRWindowTest, SelectionCurvesFollowTheFileAndInputsOfTheSurfaceWindow)
{
    auto* w = new frmYRSelection;
    Workspace space(w);
    const QString ogive = WritePRB(dir_.path(), QStringLiteral("ogive"), kOgiveRows);
    auto* curves = openSelectionCurves(*w, ogive);
    ASSERT_NE(curves, nullptr);
    ClickInto(curves->pic2DYRKnife);
    TypeAndLeave(curves->txt2DYRKnife[5], QStringLiteral("0.363"));
    ASSERT_EQ(curves->txt2DYRKnife[5]->text(), QStringLiteral("0.363"));

    // E-10, E-50, E-max and Y'/R at E = 0.5 of the curves window's boxes under selection data.
    struct Results {
        std::array<QString, 3> e;
        QString yieldAtHalf;
        bool operator==(const Results&) const = default;
    };
    const auto computed = [&](const SelectionData& data) {
        const float mk = ConvertTextToSingle(curves->txt2DYRKnife[1]->text());
        const float loo = ConvertTextToSingle(curves->txt2DYRKnife[0]->text());
        const float ratio = ConvertTextToSingle(curves->txt2DYRKnife[5]->text());
        float l = ratio, half = 0.5f;
        return Results{SelectionReferencePoints(mk, loo, ratio, data),
                       FormatNumber(RelativeYRSelection(mk, l, loo, half, data), QStringLiteral("#0.000"))};
    };
    const auto shown = [&] {
        return Results{{curves->txt2DYRKnife[YRCurvesWindow::kE10Box]->text(),
                        curves->txt2DYRKnife[YRCurvesWindow::kE50Box]->text(),
                        curves->txt2DYRKnife[YRCurvesWindow::kEmaxBox]->text()},
                       QString()};
    };
    const auto reported = [&](QString* file) {
        std::unique_ptr<frmOut2DYR> report = curves->BuildReport();
        if (!report)
            return Results{};
        const Out2DYRContent& c = report->content();
        *file = c.selectionFile;
        int half = 0;
        while (half < 9 && Out2DYRRowE(half) != 0.5f)
            ++half;
        return Results{{c.e10Text, c.e50Text, c.emaxText}, c.yieldText[static_cast<std::size_t>(half)]};
    };

    const QString gillnet = WritePRB(dir_.path(), QStringLiteral("gillnet"),
                                     {{8, 0.05}, {9, 0.2}, {10, 0.45}, {11, 0.7}, {12, 0.85}, {13, 0.95}});
    const QString noL50 =
        WritePRB(dir_.path(), QStringLiteral("nol50"), {{10, 0.1}, {11, 0.2}, {12, 0.3}, {13, 0.4}, {14, 0.9}});
    const auto load = [&](const QString& file) {
        return [&, file] {
            w->vaTabPro1->setCurrentIndex(1);
            files_->queuePath(file);
            Click(w->cmdSelection);
        };
    };
    const auto typeInSurface = [&](QLineEdit* box, const char* text) {
        return [&, box, text] {
            w->vaTabPro1->setCurrentIndex(box == w->txtYRKnife[0] ? 0 : 1);
            TypeAndLeave(box, QString::fromLatin1(text));
        };
    };
    struct Step {
        const char* name;
        std::function<void()> inSurfaceWindow;
        const char* refusal; // the surface window's message; null when it draws
    };
    const Step steps[] = {
        {"another file", load(gillnet), nullptr},
        {"another L-75", typeInSurface(w->txtSelection[1], "11.8"), nullptr},
        {"another M/K", typeInSurface(w->txtYRKnife[0], "1.5"), nullptr},
        {"an L-75 of Loo", typeInSurface(w->txtSelection[1], "14.70"), "can not be larger than Loo"},
        {"the L-75 put right", typeInSurface(w->txtSelection[1], "12"), nullptr},
        {"a file without an L-50", load(noL50), "retention probability above 0.5"},
        {"the first file again", load(ogive), nullptr},
    };
    SelectionData drawnData = w->selectionData();
    QString drawnFile = ogive;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        ClickInto(w->lblTitle);
        const Results before = shown();
        messages_->clear();
        step.inSurfaceWindow();
        if (step.refusal) {
            EXPECT_TRUE(messages_->saw(QString::fromLatin1(step.refusal))) << messages_->lastText().toStdString();
            EXPECT_EQ(messages_->messages().size(), 1u) << "the refusal was told again";
            EXPECT_EQ(shown(), before);
            EXPECT_TRUE(curves->lblNotCurrent->isVisible());
            EXPECT_TRUE(curves->lblNotCurrent->text().contains(QDir::toNativeSeparators(drawnFile)))
                << curves->lblNotCurrent->text().toStdString();
        } else {
            ASSERT_TRUE(messages_->messages().empty()) << messages_->lastText().toStdString();
            EXPECT_EQ(curves->txt2DYRKnife[1]->text(), w->mkText());
            EXPECT_EQ(curves->txt2DYRKnife[0]->text(), w->looText());
            drawnData = w->selectionData();
            drawnFile = w->selectionFile();
            EXPECT_FALSE(curves->lblNotCurrent->isVisible());
        }
        Results expected = computed(drawnData);
        EXPECT_EQ(shown().e, expected.e);
        EXPECT_EQ(curves->txt2DYRKnife[5]->text(), QStringLiteral("0.363"));
        EXPECT_EQ(curves->lblSelectionFile->text(), QStringLiteral("Selection file: ") + QDir::toNativeSeparators(drawnFile));
        QString reportedFile;
        EXPECT_EQ(reported(&reportedFile), expected);
        EXPECT_EQ(reportedFile, drawnFile);
    }
}

// A selection ogive of many classes: the curves window computes its drawing
// on a worker, with a bar and Cancel, and answers meanwhile (the worker is
// held at its start, so the test sees it under way whatever the machine);
// Cancel stops it with nothing drawn; a later slider position replaces the
// computation under way; and what is drawn is what the plain computation of
// the shown inputs gives.
TEST_F(YRWindowTest, CurvesKeptForInputsThatCannotBeDrawnSaySoAndTheirReportAgrees)
{
    // The E read-outs of a window.
    const auto shownE = [](YRCurvesWindow* c) {
        return std::array<QString, 3>{c->txt2DYRKnife[YRCurvesWindow::kE10Box]->text(),
                                      c->txt2DYRKnife[YRCurvesWindow::kE50Box]->text(),
                                      c->txt2DYRKnife[YRCurvesWindow::kEmaxBox]->text()};
    };
    // The report's E values and the ratio it names.
    const auto reportedE = [](YRCurvesWindow* c, QString* ratio) {
        std::unique_ptr<frmOut2DYR> report = c->BuildReport();
        if (!report)
            return std::array<QString, 3>{};
        *ratio = report->content().ratioText;
        return std::array<QString, 3>{report->content().e10Text, report->content().e50Text, report->content().emaxText};
    };

    // Selection ogive: a Loo that is no number is refused; the slider then
    // moved finds nothing it can draw.
    auto* w = new frmYRSelection;
    Workspace space(w);
    auto* curves = openSelectionCurves(*w, WritePRB(dir_.path(), QStringLiteral("ogive"), kOgiveRows));
    ASSERT_NE(curves, nullptr);
    ClickInto(curves->pic2DYRKnife);
    TypeAndLeave(curves->txt2DYRKnife[5], QStringLiteral("0.363"));
    const QString loo = curves->txt2DYRKnife[0]->text(), mk = curves->txt2DYRKnife[1]->text();
    const std::array<QString, 3> drawn = shownE(curves);
    ASSERT_EQ(drawn,
              SelectionReferencePoints(ConvertTextToSingle(mk), ConvertTextToSingle(loo), 0.363f, w->selectionData()));
    EXPECT_FALSE(curves->lblNotCurrent->isVisible());

    messages_->clear();
    TypeAndLeave(curves->txt2DYRKnife[0], QStringLiteral("abc"));
    ASSERT_FALSE(messages_->messages().empty()) << "the Loo was not refused";
    EXPECT_EQ(messages_->messages().back().title, QStringLiteral("2D Y/R and B/R Plot"));
    curves->hsrl2DYRKnife->setFocus();
    QTest::keyClick(curves->hsrl2DYRKnife, Qt::Key_Right);
    QApplication::processEvents();
    ASSERT_NE(curves->txt2DYRKnife[5]->text(), QStringLiteral("0.363")) << "the slider did not move";
    // The drawing on show stays whole and is named: its curves, its E values, its report.
    EXPECT_EQ(shownE(curves), drawn);
    QString ratio;
    EXPECT_EQ(reportedE(curves, &ratio), drawn);
    EXPECT_EQ(ratio, QStringLiteral("0.363"));
    EXPECT_TRUE(HasDark(curves->pic2DYRKnife->grab().toImage(), QRectF(45, 20, 45, 60))) << "the curves were wiped";
    EXPECT_TRUE(curves->lblNotCurrent->isVisible());
    EXPECT_LT(curves->pic2DYRKnife->geometry().bottom(), curves->cmd2DYRKnife[0]->geometry().top())
        << "the notice took its room from the picture, under the buttons";
    EXPECT_EQ(curves->lblNotCurrent->text(),
              QStringLiteral("The curves and E values shown were drawn for Loo %1, M/K %2 and L50/Loo 0.363, not for "
                             "the values in the boxes now.")
                  .arg(loo, mk));

    // A Loo that can be drawn: the curves are of the boxes again, and the notice goes.
    TypeAndLeave(curves->txt2DYRKnife[0], loo);
    const float now = ConvertTextToSingle(curves->txt2DYRKnife[5]->text());
    EXPECT_EQ(shownE(curves),
              SelectionReferencePoints(ConvertTextToSingle(mk), ConvertTextToSingle(loo), now, w->selectionData()));
    EXPECT_FALSE(curves->lblNotCurrent->isVisible());

    // Knife-edge selection: an M/K that is no number is refused, the box
    // keeps the focus, and the window says what its curves belong to.
    frmYRKnife knife;
    frm2DYRKnife* kc = OpenKnifeCurves(knife);
    ASSERT_NE(kc, nullptr);
    const QString lc = kc->txt2DYRKnife[0]->text(), kmk = kc->txt2DYRKnife[1]->text();
    const std::array<QString, 3> kdrawn = shownE(kc);
    messages_->clear();
    TypeAndLeave(kc->txt2DYRKnife[1], QStringLiteral("abc"));
    EXPECT_FALSE(messages_->messages().empty()) << "the M/K was not refused";
    EXPECT_EQ(shownE(kc), kdrawn);
    EXPECT_TRUE(kc->lblNotCurrent->isVisible());
    EXPECT_EQ(kc->lblNotCurrent->text(),
              QStringLiteral("The curves and E values shown were drawn for Lc/Loo %1 and M/K %2, not for the values in "
                             "the boxes now.")
                  .arg(lc, kmk));
    TypeAndLeave(kc->txt2DYRKnife[1], QStringLiteral("2"));
    EXPECT_EQ(kc->txt2DYRKnife[1]->text(), QStringLiteral("2.000"));
    EXPECT_FALSE(kc->lblNotCurrent->isVisible());
}

TEST_F(YRWindowTest, SelectionCurvesOfManyClassesAreComputedOnAWorkerWithABarAndCancel)
{
    constexpr int kClasses = 8000;
    const QString file = WriteLongPRB(dir_.path(), kClasses);
    frmYRSelection w;
    Activate(&w);
    files_->queuePath(file);
    Click(w.cmdSelection);
    w.WaitForLoad();
    w.WaitForSurface();
    ASSERT_EQ(w.selectionData().rowCount, kClasses);
    ASSERT_TRUE(messages_->messages().empty()) << messages_->lastText().toStdString();

    HeldLongTasks held;
    Click(w.cmdYRKnife[YRSurfaceWindow::k2DAnalysis]);
    auto* curves = qobject_cast<frm2DYRSelection*>(w.curvesWindow());
    ASSERT_NE(curves, nullptr);
    Activate(curves);
    EXPECT_TRUE(curves->isComputing());
    EXPECT_TRUE(curves->pbar2DYR->isVisible());
    EXPECT_TRUE(curves->cmdCancel2DYR->isVisible());
    EXPECT_EQ(curves->drawCount(), 0);

    // Cancel: stopped, the bar gone, nothing drawn.
    Click(curves->cmdCancel2DYR);
    EXPECT_FALSE(curves->isComputing());
    EXPECT_FALSE(curves->pbar2DYR->isVisible());
    EXPECT_FALSE(curves->cmdCancel2DYR->isVisible());
    EXPECT_EQ(curves->drawCount(), 0);

    // Two steps of the slider while the worker waits: each is answered at
    // once, the second replacing the computation of the first.
    const int start = curves->hsrl2DYRKnife->value();
    curves->hsrl2DYRKnife->setFocus();
    for (int step = 1; step <= 2; ++step) {
        QTest::keyClick(curves->hsrl2DYRKnife, Qt::Key_Left);
        QApplication::processEvents();
        const int position = curves->hsrl2DYRKnife->value();
        EXPECT_EQ(std::abs(position - start), 10 * step);
        EXPECT_EQ(curves->txt2DYRKnife[5]->text(), E3(position / 1000.0f));
        EXPECT_TRUE(curves->isComputing());
        EXPECT_EQ(curves->drawCount(), 0);
    }
    held.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !curves->isComputing(); }, kWorkGuardMs));
    EXPECT_EQ(curves->drawCount(), 1);
    EXPECT_FALSE(curves->pbar2DYR->isVisible());

    const SelectionData data = w.selectionData();
    const float mk = ConvertTextToSingle(curves->txt2DYRKnife[1]->text());
    const float loo = ConvertTextToSingle(curves->txt2DYRKnife[0]->text());
    const float ratio = ConvertTextToSingle(curves->txt2DYRKnife[5]->text());
    const std::array<QString, 3> points = SelectionReferencePoints(mk, loo, ratio, data);
    EXPECT_EQ(curves->txt2DYRKnife[YRCurvesWindow::kE10Box]->text(), points[0]);
    EXPECT_EQ(curves->txt2DYRKnife[YRCurvesWindow::kE50Box]->text(), points[1]);
    EXPECT_EQ(curves->txt2DYRKnife[YRCurvesWindow::kEmaxBox]->text(), points[2]);
    float l = ratio, e = 0.5f;
    SelectionUsed used;
    RelativeYRSelection(mk, l, loo, e, data, &used);
    EXPECT_FLOAT_EQ(CurrentL50, used.l50);

    // Cancel once curves are on show: the box and the slider go back to the
    // L50/Loo of the curves and result boxes still shown.
    const QString drawnRatio = curves->txt2DYRKnife[5]->text();
    const int drawnPosition = curves->hsrl2DYRKnife->value();
    const QString drawnEmax = curves->txt2DYRKnife[YRCurvesWindow::kEmaxBox]->text();
    held.hold();
    curves->hsrl2DYRKnife->setFocus();
    QTest::keyClick(curves->hsrl2DYRKnife, Qt::Key_Right);
    QApplication::processEvents();
    ASSERT_TRUE(curves->isComputing());
    ASSERT_NE(curves->txt2DYRKnife[5]->text(), drawnRatio);
    Click(curves->cmdCancel2DYR);
    EXPECT_FALSE(curves->isComputing());
    EXPECT_EQ(curves->txt2DYRKnife[5]->text(), drawnRatio);
    EXPECT_EQ(curves->hsrl2DYRKnife->value(), drawnPosition);
    EXPECT_EQ(curves->txt2DYRKnife[YRCurvesWindow::kEmaxBox]->text(), drawnEmax);
    EXPECT_EQ(curves->drawCount(), 1);
    EXPECT_EQ(curves->BuildReport()->content().ratioText, drawnRatio);
    held.release();

    // Leaving the Loo box with another Loo: the worker takes the Y'/R axis
    // for it, as the surface window's scan gives it, and draws.
    TypeAndLeave(curves->txt2DYRKnife[0], QStringLiteral("95"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !curves->isComputing(); }, kWorkGuardMs));
    EXPECT_EQ(curves->drawCount(), 2);
    EXPECT_FLOAT_EQ(curves->yrAxisMax(), static_cast<float>(MaxYRSelection(mk, 95.0f, data)));
}

// Closing the curves window while the worker of a drawing scans the Y'/R
// axis maximum (a scan over every class, seconds for a million of them)
// stops the scan with the window: the scan is held at its latch point by
// point, so the window is seen to close while the scan is under way.
TEST_F(YRWindowTest, SelectionCurvesClosedDuringTheirAxisScanStopIt)
{
    const QString file = WriteLongPRB(dir_.path(), 8000);
    frmYRSelection w;
    Activate(&w);
    files_->queuePath(file);
    Click(w.cmdSelection);
    w.WaitForLoad();
    w.WaitForSurface();
    Click(w.cmdYRKnife[YRSurfaceWindow::k2DAnalysis]);
    QPointer<frm2DYRSelection> curves = qobject_cast<frm2DYRSelection*>(w.curvesWindow());
    ASSERT_NE(curves, nullptr);
    Activate(curves);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !curves->isComputing(); }, kWorkGuardMs));
    ASSERT_EQ(curves->drawCount(), 1);

    // Another Loo, the box left by a click on the picture: the drawing's
    // worker scans the axis maximum first.
    HeldLongTasks held;
    QLineEdit* loo = curves->txt2DYRKnife[0];
    loo->setFocus();
    loo->selectAll();
    QTest::keyClicks(loo, QStringLiteral("95"));
    ClickInto(curves->pic2DYRKnife);
    ASSERT_TRUE(curves->isComputing());
    ASSERT_TRUE(HeldLongTasks::waitHeld()); // at the start
    LetLongTasksPass(1);
    ASSERT_TRUE(HeldLongTasks::waitHeld()) << "the scan was not held point by point";
    EXPECT_TRUE(curves->isComputing());

    Click(curves->cmd2DYRKnife[YRCurvesWindow::kClose]);
    ASSERT_TRUE(QTest::qWaitFor([&] { return curves.isNull(); }, kWaitGuardMs));
    EXPECT_FALSE(held.guardRanOut()) << "the window waited for the held scan";
    EXPECT_TRUE(messages_->messages().empty()) << messages_->lastText().toStdString();
}

// The knife-edge curves stay under their Y'/R axis top, whether the top came
// from the surface window's "2D Analysis" or from an M/K typed into the
// curves window, at M/K values where the top was once rounded below the
// curves' peak (0.03 under 0.0346 at 2, 0.02 under 0.0218 at 2.5): every
// Y'/R of the window's table (E = 0.05 .. 0.95 and 0.99) at Lc/Loo values
// around the peak.
TEST_F(YRWindowTest, KnifeCurvesStayUnderTheirYieldAxisTop)
{
    const auto largestDrawn = [](frm2DYRKnife& curves) {
        float largest = 0;
        for (const char* ratio : {"0.05", "0.15", "0.25", "0.3", "0.35", "0.45", "0.6"}) {
            TypeAndLeave(curves.txt2DYRKnife[0], QString::fromLatin1(ratio));
            for (int i = 1; i <= 20; ++i)
                largest = std::max(largest, curves.table()(i, 1));
        }
        return largest;
    };
    for (const char* mk : {"2", "2.5"}) {
        SCOPED_TRACE(mk);
        frmYRKnife surface;
        Activate(&surface);
        TypeAndLeave(surface.txtYRKnife[0], QString::fromLatin1(mk));
        frm2DYRKnife* curves = OpenKnifeCurves(surface);
        ASSERT_NE(curves, nullptr);
        ASSERT_EQ(curves->txt2DYRKnife[1]->text().toDouble(), QString::fromLatin1(mk).toDouble());
        EXPECT_GE(curves->yrAxisMax(), largestDrawn(*curves)); // the top the surface window handed over
        TypeAndLeave(curves->txt2DYRKnife[1], QString::fromLatin1(mk));
        EXPECT_GE(curves->yrAxisMax(), largestDrawn(*curves)); // the top of the M/K typed here
        EXPECT_TRUE(messages_->messages().empty()) << messages_->lastText().toStdString();
        curves->close();
    }
}
