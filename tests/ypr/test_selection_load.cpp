// The selection-ogive surface window on probabilities files large enough to
// load on a worker: what the grid shows and what the surface is computed
// from are the file's classes read independently here; Cancel, a second load
// and closing the window mid-load leave nothing of the load given up; and a
// file the reader refuses is reported as a small one is. The surface of a
// file of many classes is computed on a worker and is the one computed here.
#include "TestEnvironment.h"
#include "analyses/ypr/frmYRSelection.h"
#include "common/NumericInput.h"
#include "common/SpreadGrid.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "datafiles/DataReaders.h"
#include "datafiles/PRBWriter.h"
#include "datafiles/SharedData.h"
#include "graphics/Surface3D.h"
#include "storage/Database.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {
class SelectionLoadTest : public TempDirTest {
protected:
    void SetUp() override { ResetSharedData(); }

    // n classes of 0.25 from 10 with probabilities k / n (single precision):
    // the first probabilities above 0.5 and 0.75 follow 0.50000 and 0.75000
    // exactly, so that L50 and L75 are the lengths of classes n/2 and 3n/4.
    QString write(const QString& name, int n, const QString& species, double step = 0.25)
    {
        PRBFileContents contents;
        contents.Speciesname = species;
        contents.Unit_Of_Measurement = QStringLiteral("cm");
        for (int k = 1; k <= n; ++k)
            contents.records.push_back({10.0 + step * (k - 1), static_cast<float>(k) / n});
        const QString file = path(name);
        EXPECT_TRUE(WritePRBFile(file, contents, ComputedFrom::NoFile()));
        EXPECT_GT(QFileInfo(file).size(), frmYRSelection::kLoadHereBytes) << "the file would load on the window's thread";
        return file;
    }

    // Starts a load with the button's click, as the program does, without
    // letting events run: a load on a worker is then still under way.
    void startLoad(frmYRSelection& w, const QString& file)
    {
        files_->queuePath(file);
        w.cmdSelection->click();
    }

    ScopedScriptedResponder messages_;
    ScopedScriptedFileDialog files_;
};

void Activate(QWidget* w)
{
    w->show();
    QApplication::setActiveWindow(w);
    QApplication::processEvents();
}

// What the window shows of a loaded file.
struct Shown {
    int rows = 0;
    QString species, l50, l75, loo, firstTexts;
    std::vector<double> surface;
};

Shown ShownBy(const frmYRSelection& w)
{
    Shown s;
    s.rows = w.spdYR->MaxRows();
    s.species = w.lblTitle1->text();
    s.l50 = w.l50Text();
    s.l75 = w.l75Text();
    s.loo = w.looText();
    s.firstTexts = w.spdYR->Text(1, 1) + QLatin1Char(' ') + w.spdYR->Text(2, 1);
    s.surface = w.chtYRKnife->grid().values;
    return s;
}

void ExpectSame(const Shown& a, const Shown& b)
{
    EXPECT_EQ(a.rows, b.rows);
    EXPECT_EQ(a.species, b.species);
    EXPECT_EQ(a.l50, b.l50);
    EXPECT_EQ(a.l75, b.l75);
    EXPECT_EQ(a.loo, b.loo);
    EXPECT_EQ(a.firstTexts, b.firstTexts);
    EXPECT_EQ(a.surface, b.surface);
}
} // namespace

TEST_F(SelectionLoadTest, LoadOnAWorkerShowsAndComputesWithTheFileAsReadIndependently)
{
    const int n = 15000;
    const QString file = write(QStringLiteral("large.prb"), n, QStringLiteral("Large ogive"));
    frmYRSelection w;
    Activate(&w);
    const std::size_t measuredBefore = w.spdYR->RowsMeasuredHere();
    startLoad(w, file);
    ASSERT_TRUE(w.IsLoading());
    EXPECT_FALSE(w.pbarLoad->isHidden());
    EXPECT_FALSE(w.cmdCancelLoad->isHidden());
    w.WaitForLoad();
    EXPECT_TRUE(messages_->messages().empty()) << messages_->lastText().toStdString();
    // The widths of the classes' texts were measured on the worker: the
    // window's thread passed over the block of its number cells in each
    // column, and the lengths of the design rows once more when they take
    // the file's decimals, not over every row; and a pass over every row
    // widens no column.
    EXPECT_LE(w.spdYR->RowsMeasuredHere() - measuredBefore,
              2u * RowBlockWidths::kBlockRows + frmYRSelection::kDesignRows);
    const int widths[] = {w.spdYR->columnWidth(0), w.spdYR->columnWidth(1)};
    w.spdYR->FitColumnsToTexts();
    EXPECT_EQ(w.spdYR->columnWidth(0), widths[0]);
    EXPECT_EQ(w.spdYR->columnWidth(1), widths[1]);
    EXPECT_TRUE(w.pbarLoad->isHidden());
    EXPECT_TRUE(w.cmdCancelLoad->isHidden());

    // The file's records read here: lengths and probabilities in single
    // precision as the file type holds them, shown with two and five decimals.
    Database db(file, Database::Mode::ReadOnly);
    Statement st = db.prepare(QStringLiteral("SELECT \"Length\", \"Probability\" FROM \"PRB_Measures\" ORDER BY rowid"));
    int row = 0;
    std::vector<float> lengths;
    while (st.step()) {
        ++row;
        double length = 0, probability = 0;
        ASSERT_TRUE(st.number(0, length) && st.number(1, probability));
        lengths.push_back(static_cast<float>(length));
        ASSERT_EQ(w.spdYR->Text(1, row), QString::number(static_cast<double>(static_cast<float>(length)), 'f', 2))
            << "row " << row;
        ASSERT_EQ(w.spdYR->Text(2, row), QString::number(static_cast<double>(static_cast<float>(probability)), 'f', 5))
            << "row " << row;
    }
    ASSERT_EQ(row, n);
    EXPECT_EQ(w.spdYR->MaxRows(), n);
    EXPECT_EQ(w.lblTitle1->text(), QStringLiteral("Large ogive"));
    EXPECT_EQ(w.selectionFile(), file);
    // The shared data as the reader leaves it.
    EXPECT_EQ(ActiveDataHeader.NumClasses, n);
    EXPECT_EQ(PRBTable(1, n), lengths.back());

    // What the surface is computed from: the first class, the step, the class
    // count, and L50 and L75 at classes n/2 and 3n/4.
    const SelectionData data = w.selectionData();
    EXPECT_EQ(data.rowCount, n);
    EXPECT_EQ(data.firstLength, lengths[0]);
    EXPECT_EQ(data.classWidth, 0.25f);
    EXPECT_EQ(w.l50Text(), QString::number(static_cast<double>(lengths[n / 2 - 1]), 'f', 2));
    EXPECT_EQ(w.l75Text(), QString::number(static_cast<double>(lengths[3 * n / 4 - 1]), 'f', 2));
    EXPECT_EQ(w.looText(), QString::number(1.05 * static_cast<double>(lengths.back()), 'f', 2));
    SelectionData expected;
    expected.firstLength = 10.0f;
    expected.classWidth = 0.25f;
    expected.rowCount = n;
    expected.l50 = lengths[n / 2 - 1];
    expected.l75 = lengths[3 * n / 4 - 1];
    ASSERT_TRUE(w.chtYRKnife->isVisible());
    EXPECT_EQ(w.chtYRKnife->grid().values,
              SelectionSurface(1.0f, ConvertTextToSingle(w.looText()), expected, 20, SurfaceQuantity::Yield).values);
    EXPECT_TRUE(w.sourceFiles().size() == 1 && w.sourceFiles()[0].isCurrent());
}

TEST_F(SelectionLoadTest, CancelASecondLoadAndClosingLeaveNothingOfTheLoadGivenUp)
{
    const QString first = write(QStringLiteral("first.prb"), 12000, QStringLiteral("First"));
    const QString second = write(QStringLiteral("second.prb"), 14000, QStringLiteral("Second"));
    const QString third = write(QStringLiteral("third.prb"), 16000, QStringLiteral("Third"));
    auto w = std::make_unique<frmYRSelection>();
    Activate(w.get());
    startLoad(*w, first);
    w->WaitForLoad();
    const Shown shownFirst = ShownBy(*w);
    ASSERT_EQ(shownFirst.rows, 12000);
    ASSERT_FALSE(shownFirst.surface.empty());

    // Cancel: the window stays as it was.
    startLoad(*w, second);
    ASSERT_TRUE(w->IsLoading());
    QTest::mouseClick(w->cmdCancelLoad, Qt::LeftButton);
    EXPECT_FALSE(w->IsLoading());
    EXPECT_TRUE(w->pbarLoad->isHidden());
    w->WaitForLoad();
    ExpectSame(ShownBy(*w), shownFirst);

    // A second load while one is under way: only the file chosen last shows.
    startLoad(*w, second);
    startLoad(*w, third);
    w->WaitForLoad();
    EXPECT_TRUE(messages_->messages().empty()) << messages_->lastText().toStdString();
    const Shown shownThird = ShownBy(*w);
    EXPECT_EQ(shownThird.rows, 16000);
    EXPECT_EQ(shownThird.species, QStringLiteral("Third"));
    EXPECT_EQ(w->selectionFile(), third);

    // Closing mid-load stops it; the window shows what it showed, and goes.
    startLoad(*w, second);
    ASSERT_TRUE(w->IsLoading());
    w->close();
    EXPECT_FALSE(w->IsLoading());
    w->WaitForLoad();
    ExpectSame(ShownBy(*w), shownThird);
    startLoad(*w, first);
    w.reset(); // destroyed with its worker under way
    QApplication::processEvents();
    EXPECT_TRUE(messages_->messages().empty()) << messages_->lastText().toStdString();
}

TEST_F(SelectionLoadTest, RefusedLargeFilesAreReportedAsSmallOnesAre)
{
    const QString sound = write(QStringLiteral("sound.prb"), 12000, QStringLiteral("Sound"));
    QFile junk(path(QStringLiteral("junk.prb")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(frmYRSelection::kLoadHereBytes + 1, 'x'));
    junk.close();
    // Classes of 0.125 from 10 with one left out, and an ogive that never passes 0.5.
    PRBFileContents gap;
    gap.Speciesname = QStringLiteral("Gap");
    gap.Unit_Of_Measurement = QStringLiteral("cm");
    for (int k = 1; k <= 12000; ++k)
        if (k != 6000)
            gap.records.push_back({10.0 + 0.125 * k, static_cast<float>(k) / 12000});
    ASSERT_TRUE(WritePRBFile(path(QStringLiteral("gap.prb")), gap, ComputedFrom::NoFile()));
    PRBFileContents low = gap;
    low.records.clear();
    for (int k = 1; k <= 12000; ++k)
        low.records.push_back({10.0 + 0.125 * k, 0.4f});
    ASSERT_TRUE(WritePRBFile(path(QStringLiteral("low.prb")), low, ComputedFrom::NoFile()));

    struct Case {
        const char* name;
        QString file;
        QString message;
        bool replacesGrid; // as a small file of the same fault does
    };
    const Case cases[] = {
        {"not a database", path(QStringLiteral("junk.prb")), CorruptedFileMessage(path(QStringLiteral("junk.prb"))),
         false},
        {"a class left out", path(QStringLiteral("gap.prb")),
         "The file " + path(QStringLiteral("gap.prb")) +
             " cannot be read: the lengths are not evenly spaced (record 6000 is 760.125, expected 760).",
         false},
        {"no class above 0.5", path(QStringLiteral("low.prb")), "retention probability above 0.5", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(QFileInfo(c.file).size(), frmYRSelection::kLoadHereBytes);
        frmYRSelection w;
        Activate(&w);
        startLoad(w, sound);
        w.WaitForLoad();
        const Shown before = ShownBy(w);
        messages_->clear();
        startLoad(w, c.file);
        ASSERT_TRUE(w.IsLoading());
        w.WaitForLoad();
        ASSERT_EQ(messages_->messages().size(), 1u);
        EXPECT_TRUE(messages_->saw(c.message)) << messages_->lastText().toStdString();
        EXPECT_FALSE(w.IsLoading());
        if (c.replacesGrid) {
            EXPECT_EQ(w.spdYR->MaxRows(), 12000);
            // Classes of 0.125 cm, finer than a quarter: the decimals of the
            // same classes in millimetres (1.25 mm, two), one more.
            EXPECT_EQ(w.l50Text(), QStringLiteral("0.000"));
        } else {
            ExpectSame(ShownBy(w), before);
            EXPECT_EQ(w.selectionFile(), sound);
        }
    }
}

TEST_F(SelectionLoadTest, ASurfaceOfManyClassesIsComputedOnAWorkerAndShownOnlyForTheInputsOfTheWindow)
{
    const int n = frmYRSelection::kComputeHereClasses + 5000;
    const QString file = write(QStringLiteral("many.prb"), n, QStringLiteral("Many"));
    frmYRSelection w;
    Activate(&w);
    startLoad(w, file);
    w.WaitForLoad();
    w.WaitForSurface();
    EXPECT_TRUE(messages_->messages().empty()) << messages_->lastText().toStdString();
    const SelectionData data = w.selectionData();
    ASSERT_EQ(data.rowCount, n);
    const auto surfaceFor = [&](const QString& loo, SurfaceQuantity q) {
        return SelectionSurface(1.0f, ConvertTextToSingle(loo), data, frmYRSelection::kGridSize, q).values;
    };
    // The surface the load asked for, computed on a worker, is the one
    // computed here on this thread.
    ASSERT_TRUE(w.chtYRKnife->isVisible());
    EXPECT_EQ(w.chtYRKnife->grid().values, surfaceFor(w.looText(), SurfaceQuantity::Yield));
    EXPECT_TRUE(w.pbarSurface->isHidden());

    // A drawing under way: the surface of the former inputs is gone. "2D
    // Analysis" (which reads the boxes) and Print (which waits for the
    // surface under way) can still be clicked.
    w.PlotGraph();
    ASSERT_TRUE(w.IsComputing());
    EXPECT_FALSE(w.pbarSurface->isHidden());
    EXPECT_FALSE(w.cmdCancelSurface->isHidden());
    EXPECT_TRUE(w.chtYRKnife->isHidden());
    EXPECT_TRUE(w.cmdYRKnife[YRSurfaceWindow::kPrint]->isEnabled());
    EXPECT_TRUE(w.cmdYRKnife[YRSurfaceWindow::k2DAnalysis]->isEnabled());

    // A newer request gives it up: only the surface of the Loo asked for last shows.
    const QString loo = w.looText();
    w.txtYRKnife[1]->setText(QStringLiteral("%1").arg(ConvertTextToSingle(loo) + 100.0f, 0, 'f', 2));
    w.PlotGraph();
    w.WaitForSurface();
    ASSERT_TRUE(w.chtYRKnife->isVisible());
    EXPECT_EQ(w.chtYRKnife->grid().values, surfaceFor(w.looText(), SurfaceQuantity::Yield));
    EXPECT_NE(w.chtYRKnife->grid().values, surfaceFor(loo, SurfaceQuantity::Yield));
    EXPECT_TRUE(w.cmdYRKnife[YRSurfaceWindow::kPrint]->isEnabled());
    EXPECT_EQ(CurrentLoo, ConvertTextToSingle(w.looText()));

    // Cancel: no surface until the next drawing.
    w.PlotGraph();
    ASSERT_TRUE(w.IsComputing());
    QTest::mouseClick(w.cmdCancelSurface, Qt::LeftButton);
    EXPECT_FALSE(w.IsComputing());
    EXPECT_TRUE(w.pbarSurface->isHidden());
    w.WaitForSurface();
    EXPECT_TRUE(w.chtYRKnife->isHidden());
    EXPECT_FALSE(w.cmdYRKnife[YRSurfaceWindow::kPrint]->isEnabled());

    // A box typed in but not left changes the inputs: the surface finished
    // for the former ones is not shown as theirs.
    w.PlotGraph();
    w.txtYRKnife[0]->setText(QStringLiteral("1.50"));
    w.WaitForSurface();
    EXPECT_FALSE(w.IsComputing());
    EXPECT_TRUE(w.chtYRKnife->isHidden());
    EXPECT_FALSE(w.cmdYRKnife[YRSurfaceWindow::kPrint]->isEnabled()) << "Print offered with no surface to print";
    w.txtYRKnife[0]->setText(QStringLiteral("1.00"));

    // Biomass, asked through its option, on a worker too.
    w.optYRKnife[1]->click();
    ASSERT_TRUE(w.IsComputing());
    w.WaitForSurface();
    ASSERT_TRUE(w.chtYRKnife->isVisible());
    EXPECT_EQ(w.chtYRKnife->grid().values, surfaceFor(w.looText(), SurfaceQuantity::Biomass));

    // Closing mid-run stops it.
    w.PlotGraph();
    ASSERT_TRUE(w.IsComputing());
    w.close();
    EXPECT_FALSE(w.IsComputing());
    w.WaitForSurface();
    EXPECT_TRUE(messages_->messages().empty()) << messages_->lastText().toStdString();
}

TEST_F(SelectionLoadTest, AWindowDestroyedWhileItsSurfaceIsComputedWaitsOnlyForItsWorkerToStop)
{
    const QString file = write(QStringLiteral("many.prb"), frmYRSelection::kComputeHereClasses + 5000, QStringLiteral("Many"));
    auto w = std::make_unique<frmYRSelection>();
    Activate(w.get());
    startLoad(*w, file);
    w->WaitForLoad();
    w->WaitForSurface();
    w->PlotGraph();
    ASSERT_TRUE(w->IsComputing());
    w.reset();
    QApplication::processEvents();
    EXPECT_TRUE(messages_->messages().empty()) << messages_->lastText().toStdString();
}

TEST_F(SelectionLoadTest, ADefaultLooOutOfRangeIsReportedOnceUntilItsBoxIsChanged)
{
    // A small file (loaded on the window's thread) whose last length makes a
    // default Loo beyond what the window accepts: the drawing refuses it and
    // puts the cursor in the Loo box. Leaving the box as it is says nothing
    // more; a new value refused is reported.
    PRBFileContents far;
    far.Speciesname = QStringLiteral("Far");
    far.Unit_Of_Measurement = QStringLiteral("cm");
    // Classes of 5,100 from 10 to 96,910 (a default Loo of 101,755.5); the
    // ogive passes 0.5 and 0.75 early, so that L50 and L75 are in range.
    for (int k = 1; k <= 20; ++k)
        far.records.push_back({10.0 + 5100.0 * (k - 1), k == 1 ? 0.2f : k == 2 ? 0.6f : 0.8f + 0.01f * k});
    const QString file = path(QStringLiteral("far.prb"));
    ASSERT_TRUE(WritePRBFile(file, far, ComputedFrom::NoFile()));
    ASSERT_LE(QFileInfo(file).size(), frmYRSelection::kLoadHereBytes);
    frmYRSelection w;
    Activate(&w);
    files_->queuePath(file);
    w.cmdSelection->click();
    ASSERT_FALSE(w.IsLoading());
    QApplication::processEvents();
    const auto looMessages = [this] {
        int count = 0;
        for (const MessageRecord& m : messages_->messages())
            count += m.text.contains(QStringLiteral("asymptotic length (Loo)")) ? 1 : 0;
        return count;
    };
    ASSERT_EQ(messages_->messages().size(), 1u) << messages_->lastText().toStdString();
    EXPECT_EQ(looMessages(), 1);
    ASSERT_TRUE(w.txtYRKnife[1]->hasFocus()) << "the refusal did not put the cursor in the Loo box";
    w.txtYRKnife[0]->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(messages_->messages().size(), 1u) << messages_->lastText().toStdString();

    // Another value out of range, typed and left: said again.
    w.txtYRKnife[1]->setFocus(Qt::TabFocusReason);
    w.txtYRKnife[1]->setText(QStringLiteral("123456"));
    w.txtYRKnife[0]->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(looMessages(), 2);
    // A value in range draws the surface.
    w.txtYRKnife[1]->setFocus(Qt::TabFocusReason);
    w.txtYRKnife[1]->setText(QStringLiteral("99000"));
    w.txtYRKnife[0]->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(looMessages(), 2);
    EXPECT_TRUE(w.chtYRKnife->isVisible());
}
