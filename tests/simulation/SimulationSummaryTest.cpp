// The summaries of a run and the grouped length-frequency file saved from it.
#include "FileContents.h"
#include "HeldLatch.h"
#include "SimulationFixtures.h"
#include "TestEnvironment.h"
#include "WriteSteps.h"

#include "analyses/growth_lf/ElefanData.h"
#include "analyses/growth_lf/ElefanRestructure.h"
#include "analyses/growth_lf/frmELEFAN1.h"
#include "analyses/simulation/SimulationSummaries.h"
#include "common/FrequencyGrid.h"
#include "common/SpreadGridModel.h"
#include "core/MessageService.h"
#include "core/ProgramFolder.h"
#include "core/SettingsStore.h"
#include "datafiles/DataReaders.h"
#include "datafiles/LengthClasses.h"
#include "datafiles/SharedData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

#include <unistd.h>

namespace {
// A finished run with empty tallies, to be filled by the test.
SimulationResult emptyResult(int samples, int classes, float classInterval, int monthsBetween = 1, int ageGroups = 3)
{
    // Sets only what the summaries read. The tallies have a spare row 0, with samples from 1;
    // birth months use columns 1 to 12 and length classes 0 to classes - 1. PopulationLF is left
    // unsized, so a test that needs it sizes it itself.
    SimulationResult r;
    r.inputs = DefaultSimulationInputs();
    r.inputs.samples = samples;
    r.inputs.classInterval = classInterval;
    r.inputs.monthsBetween = monthsBetween;
    r.inputs.ageGroups = ageGroups;
    r.setup.classCount = classes;
    r.SimAgeCount.resize(0, samples, 0, ageGroups);
    r.SimAgeSumL.resize(0, samples, 0, ageGroups);
    r.SimAgeSumL2.resize(0, samples, 0, ageGroups);
    r.SimBirthCount.resize(0, samples, 0, 12);
    r.SimBirthProb.resize(0, samples, 0, 12);
    r.SimLF.resize(0, samples, 0, classes - 1);
    return r;
}

// Runs with a fresh generator, which Simulate seeds from the inputs, so equal inputs give equal
// results. The check is an EXPECT because an ASSERT cannot be used in a function that returns a
// value.
SimulationResult run(const SimulationInputs& in)
{
    SplitMix64 random;
    SimulationResult r = Simulate(in, random);
    EXPECT_TRUE(r.completed());
    return r;
}

// A file that is missing or cannot be opened gives an empty array, the same as an empty file; a
// test for a missing file has to ask for its existence.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The time of saving handed to the save functions. Its year has to agree with the 2026 passed to
// LengthFreq in saveAndReadBack, or the dates would not match.
const QDateTime kNow(QDate(2026, 12, 12), QTime(23, 30));
} // namespace

TEST(SimulationSummaries, AgeTableShowsCountsMeansAndStandardDeviations)
{
    SimulationResult r = emptyResult(2, 10, 1);
    // Only sample 2 is filled, so a table built from the wrong row would show zeros. The tallies
    // hold the mean and the variance; the table shows the root, sqrt(24.5) = 4.950.
    r.SimAgeCount(2, 0) = 2;
    r.SimAgeSumL(2, 0) = 19;
    r.SimAgeSumL2(2, 0) = 24.5f;
    r.SimAgeCount(2, 1) = 1;
    r.SimAgeSumL(2, 1) = 22.5f;
    const auto rows = AgeDistSummary(r, 2);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], (std::array<QString, 4>{"0", "2.00", "19.00", "4.950"}));
    EXPECT_EQ(rows[1], (std::array<QString, 4>{"1", "1.00", "22.50", "0.000"}));
    EXPECT_EQ(rows[3], (std::array<QString, 4>{"3", "0.00", "0.00", "0.000"})) << "an empty age group";
    // Outside the run: nothing.
    EXPECT_TRUE(AgeDistSummary(r, 0).empty());
    EXPECT_TRUE(AgeDistSummary(r, 3).empty());
    EXPECT_TRUE(BirthDay(r, 3).empty());
}

// Counts and weights are scaled apart, each by its own largest value: 4 and 2 fish give 1 and 0.5,
// and so do the weights 0.5 and 0.25. Month 3 is found in rows[2].
TEST(SimulationSummaries, BirthMonthTableIsRelativeToTheLargestCountAndWeight)
{
    SimulationResult r = emptyResult(2, 10, 1);
    r.SimBirthCount(1, 3) = 4;
    r.SimBirthCount(1, 7) = 2;
    r.SimBirthProb(1, 3) = 0.5f;
    r.SimBirthProb(1, 7) = 0.25f;
    const auto rows = BirthDay(r, 1);
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(rows[2], (std::array<QString, 3>{"4.00", "1.0000", "1.0000"}));
    EXPECT_EQ(rows[6], (std::array<QString, 3>{"2.00", "0.5000", "0.5000"}));
    EXPECT_EQ(rows[0], (std::array<QString, 3>{"0.00", "0.0000", "0.0000"}));
    // A sample without fish or weights divides by nothing.
    for (const auto& row : BirthDay(r, 2))
        EXPECT_EQ(row, (std::array<QString, 3>{"0.00", "0.0000", "0.0000"}));
}

// Samples are dated the 15th, starting in January of the given year. The twelfth sample at two
// months apart lies 22 months on, in November of the next year, so the year has to carry over.
TEST(SimulationSummaries, LengthTableIsDatedAndCutToTheClassesWithFish)
{
    const struct {
        const char* name;
        int samples, monthsBetween;
        std::vector<QString> headers; // of the first columns, and the last
        QString last;
    } cases[] = {
        {"defaults", 12, 1, {"15/01/2026", "15/02/2026", "15/03/2026"}, "15/12/2026"},
        {"two months apart: the seventh in January of the next year", 12, 2,
         {"15/01/2026", "15/03/2026", "15/05/2026", "15/07/2026", "15/09/2026", "15/11/2026", "15/01/2027"},
         "15/11/2027"},
        {"twelve months apart", 3, 12, {"15/01/2026", "15/01/2027"}, "15/01/2028"},
        {"no months apart", 2, 0, {"15/01/2026"}, "15/01/2026"},
        {"thirteen months one apart", 13, 1, {"15/01/2026"}, "15/01/2027"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimulationResult r = emptyResult(c.samples, 20, 1, c.monthsBetween);
        // The table keeps only the span of classes with fish, so one class must be filled for it
        // to have a row.
        r.SimLF(1, 5) = 3;
        const LengthFreqTable t = LengthFreq(r, 2026);
        ASSERT_EQ(t.columns, c.samples);
        for (std::size_t k = 0; k < c.headers.size(); ++k)
            EXPECT_EQ(t.columnHeaders[static_cast<int>(k)], c.headers[k]) << k;
        EXPECT_EQ(t.columnHeaders.last(), c.last);
        for (const SampleDate& d : t.dates) {
            EXPECT_EQ(d.Day, 15);
            EXPECT_GE(d.Month, 1);
            EXPECT_LE(d.Month, 12);
        }
    }

    // Fish in classes 3 and 6 only: rows 4 .. 7 of the full table, with their labels.
    for (const float ci : {1.0f, 0.25f, 2.0f}) {
        SCOPED_TRACE(ci);
        SimulationResult r = emptyResult(2, 10, ci);
        r.SimLF(1, 3) = 2;
        r.SimLF(2, 6) = 5;
        const LengthFreqTable t = LengthFreq(r, 2026);
        EXPECT_EQ(t.firstClass, 3);
        ASSERT_EQ(t.rows, 4);
        // Builds the labels of the uncut table with the program's own labelling, so the cut table
        // is checked against what the whole one would show rather than against texts written here.
        SpreadGridModel full;
        full.SetMaxRows(10);
        LabelClassRows(full, ci / 2, ci, UnitNamed(kSimulationUnit));
        for (int row = 1; row <= 4; ++row)
            EXPECT_EQ(t.rowLabels[row - 1], full.Text(0, row + 3)) << row;
        // Rows and samples of the cut table count from 1: class 3 moves to row 1 and class 6 to
        // row 4.
        EXPECT_EQ(t.counts(1, 1), 2.0f);
        EXPECT_EQ(t.counts(4, 2), 5.0f);
        // The empty classes 4 and 5 lie between classes with fish and are kept as rows 2 and 3;
        // only the ends are cut.
        EXPECT_EQ(t.counts(2, 1) + t.counts(3, 1) + t.counts(2, 2) + t.counts(3, 2), 0.0f);
    }
}

// Keeps the program folder found before each test and puts it back afterwards, because one test
// points it at an empty folder. It also clears the shared data that the readers fill, so that a
// file read in one test is not seen by the next.
class SimulationSaveTest : public TempDirTest {
protected:
    void SetUp() override { programFolder = ProgramFolder(); }
    void TearDown() override
    {
        SetProgramFolder(programFolder);
        ResetSharedData();
    }

    // Saves, reads the file back and checks it against the run's table.
    void saveAndReadBack(const SimulationResult& r, const QString& file)
    {
        // An ASSERT that fails in here leaves only this helper; the test that called it carries on
        // with its next step.
        QString error;
        ASSERT_TRUE(SaveLF(file, r, kNow, ComputedFrom::NoFile(), &error)) << error.toStdString();
        const LengthFreqTable t = LengthFreq(r, 2026);
        // The reader hands its result over in shared variables: ReadError, ActiveDataHeader and
        // the sample functions below. Each read replaces what the one before left there.
        ReadLFQ(file);
        ASSERT_FALSE(ReadError);
        const LFQHeader& h = ActiveDataHeader;
        EXPECT_EQ(h.SpeciesName, "Simulated species");
        EXPECT_TRUE(h.OtherID.startsWith("Generated: "));
        EXPECT_EQ(h.Unit, "cm");
        EXPECT_EQ(h.MeasurementType, "Total length (TL)");
        EXPECT_EQ(h.Remarks, "Sample generated by the simulation routine of Tanvo II.");
        const double ci = r.inputs.classInterval;
        EXPECT_EQ(h.ClassInterval, ci);
        // The first class in the file is the first with fish, not class 0: with firstClass 9 and
        // an interval of 0.25 the midlength is 9.5 * 0.25 = 2.375.
        EXPECT_EQ(h.SmallestML, (t.firstClass + 0.5) * ci);
        ASSERT_EQ(h.NumSamples, t.columns);
        ASSERT_EQ(h.NumClasses, t.rows);
        for (int s = 1; s <= t.columns; ++s) {
            const SampleDate& d = t.dates[static_cast<std::size_t>(s - 1)];
            EXPECT_EQ(SampleDay(s), 15);
            EXPECT_EQ(SampleMonth(s), d.Month);
            EXPECT_EQ(SampleYear(s), d.Year);
            // The two tables are indexed the other way round: the reader's by sample and class,
            // the run's by class row and sample.
            for (int c = 1; c <= t.rows; ++c)
                ASSERT_EQ(LFFrequencies(s, c), t.counts(c, s)) << s << ", " << c;
        }
        // ELEFAN I accepts the file as it is.
        const ElefanData data = CopyElefanDataFromSharedModel();
        const ElefanCheck check = CheckElefanData(data, RestructureData(data));
        EXPECT_TRUE(check.ok) << check.message.text.toStdString();
        // And the ELEFAN I window loads it as the active file without a refusal.
        ScopedScriptedResponder messages;
        // The path must be set before the window is built, since the window is expected to have
        // its data as soon as it exists.
        SetActiveFilePath(file);
        frmELEFAN1 window;
        EXPECT_TRUE(window.HasData());
        EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();
        // Takes the file off as the active one, so that the next save in the same test starts
        // without it.
        SetActiveFilePath(kNoActiveFile);
    }

    QString programFolder;
};

// Runs whole simulations through saving and reading, for inputs that stretch the dates over years
// and the midlengths over several decimals.
TEST_F(SimulationSaveTest, SavedRunsReadBackWithTheirTableAndDates)
{
    const struct {
        const char* name;
        std::function<void(SimulationInputs&)> change;
    } cases[] = {
        {"defaults", [](SimulationInputs&) {}},
        {"24 samples two months apart",
         [](SimulationInputs& in) {
             in.samples = 24;
             in.monthsBetween = 2;
         }},
        {"class interval 0.25: the first midlength is not cut to one decimal",
         [](SimulationInputs& in) {
             // Midlengths at this interval are odd multiples of 0.125, such as 2.125, which one
             // decimal would cut to 2.1. L10 becomes 4 - 2 * (5 - 4) = 2.
             in.classInterval = 0.25f;
             in.l50 = 4;
             in.l75 = 5;
             in.fmax = 0;
         }},
        {"class interval 2", [](SimulationInputs& in) { in.classInterval = 2; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimulationInputs in = DefaultSimulationInputs();
        c.change(in);
        const SimulationResult r = run(in);
        // The cases share one file name, so each save after the first also replaces an older file.
        saveAndReadBack(r, path("Simull01.LFQ"));
        if (in.classInterval == 1.0f) {
            EXPECT_EQ(ActiveDataHeader.SmallestML - std::floor(ActiveDataHeader.SmallestML), 0.5);
        }
        if (in.classInterval == 0.25f) {
            // In units of the interval a midlength ends in one half: 2.375 / 0.25 = 9.5. Eighths
            // are exact in binary, so the test for equality is sound.
            const double quarters = ActiveDataHeader.SmallestML / 0.25;
            EXPECT_EQ(quarters - std::floor(quarters), 0.5) << ActiveDataHeader.SmallestML;
        }
    }
}

// The second run has 5 samples against 12, so anything left over from the longer old file would
// show in the read-back.
TEST_F(SimulationSaveTest, SavingTwiceReplacesTheFile)
{
    const QString file = path("twice.lfq");
    SimulationInputs in = DefaultSimulationInputs();
    saveAndReadBack(run(in), file);
    in.seed = 101;
    in.samples = 5;
    saveAndReadBack(run(in), file);
    EXPECT_EQ(ActiveDataHeader.NumSamples, 5);
    // The new contents are first written beside the target under this ending; none of it may stay
    // behind after a save.
    EXPECT_FALSE(QFile::exists(file + ".saving"));
}

// Whatever makes a save fail, it must return false with a message, keep the bytes of the old file
// and leave no half-written file beside the target.
TEST_F(SimulationSaveTest, AFailedSaveLeavesTheOldFileAsItWas)
{
    const QString file = path("old.lfq");
    const SimulationResult r = run(DefaultSimulationInputs());
    ASSERT_TRUE(SaveLF(file, r, kNow, ComputedFrom::NoFile()));
    const QByteArray before = fileBytes(file);
    SimulationInputs other = DefaultSimulationInputs();
    // Another seed gives other frequencies, so a save that did get through would change the bytes
    // of the old file.
    other.seed = 5;
    const SimulationResult r2 = run(other);

    QTemporaryDir noTemplates;
    QDir(dir_.path()).mkpath("folder.lfq");
    const struct {
        const char* name;
        std::function<bool()> arrange; // false: the case cannot be set up here
        QString target;
    } cases[] = {
        {"template missing", [&] { SetProgramFolder(noTemplates.path()); return true; }, file},
        {"file write-protected",
         [&] {
             // The superuser can write in spite of the permissions, and the save would then
             // succeed; returning false skips the checks of the failure in that case.
             QFile::setPermissions(file, QFile::ReadOwner);
             return !QFileInfo(file).isWritable(); // the superuser writes anyway
         },
         file},
        {"a folder of that name", [] { return true; }, path("folder.lfq")},
        {"folder missing", [] { return true; }, path("no/such/folder/new.lfq")},
        {"no file name", [] { return true; }, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.arrange()) {
            QString error;
            EXPECT_FALSE(SaveLF(c.target, r2, kNow, ComputedFrom::NoFile(), &error));
            EXPECT_FALSE(error.isEmpty());
        }
        // Undone after each case and before the checks, so that a missing template folder or a
        // write-protected file does not reach into the next case.
        SetProgramFolder(programFolder);
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        EXPECT_EQ(fileBytes(file), before);
        EXPECT_FALSE(QFile::exists(c.target + ".saving"));
        // The folder named folder.lfq exists all along, so the test asks for a regular file at the
        // target, not for mere existence.
        if (!c.target.isEmpty() && c.target != file) {
            EXPECT_FALSE(QFileInfo(c.target).isFile());
        }
    }
    // A run that did not finish has nothing to save.
    SimulationResult unfinished = r2;
    unfinished.status = SimulationResult::Status::Cancelled;
    EXPECT_FALSE(SaveLF(path("unfinished.lfq"), unfinished, kNow, ComputedFrom::NoFile()));
    EXPECT_FALSE(QFile::exists(path("unfinished.lfq")));
}

// A file of more frequency records than a length-frequency file may hold
// (the readers' bound, 1,000,000) is refused before anything is asked or
// written: here the catches of 2 samples over 500,001 classes (fish in the
// first and the last), saved with a population that would fit. A file at
// the bound is written. (The window's inputs keep far below: at most 9,999
// samples of 100 classes.)
TEST_F(SimulationSaveTest, AFileOfMoreRecordsThanTheReadersTakeIsRefusedBeforeAnythingIsAskedOrWritten)
{
    // Fish in the first and the last class keep the table from being cut, so it holds 2 * classes
    // records. The population has fish in one class only and shrinks to a single row, well within
    // the bound.
    const auto spread = [](int classes) {
        SimulationResult r = emptyResult(2, classes, 0.01f);
        r.catchPass = true;
        r.PopulationLF.resize(0, 2, 0, classes - 1);
        r.SimLF(1, 0) = 3;
        r.SimLF(2, classes - 1) = 4;
        r.PopulationLF(1, 7) = 9;
        return r;
    };
    const QString catches = path("catches.lfq"), population = path("population.lfq");
    ASSERT_TRUE(WriteFileBytes(catches, "the user's catches"));
    ScopedScriptedResponder messages;
    std::vector<SimulatedFileToSave> files(2);
    files[0].path = catches;
    files[1].path = population;
    // Chooses the tally to save: the population for this file, while the other keeps the default
    // and gets the catches.
    files[1].samples = SimulatedSamples::Population;
    EXPECT_FALSE(SaveLFFiles(files, spread(500'001), kNow, ComputedFrom::NoFile()));
    EXPECT_FALSE(files[0].written);
    EXPECT_EQ(files[0].error, "The file would hold 1,000,002 frequency records (samples times classes), more than "
                              "the 1,000,000 that a length-frequency file may hold.");
    // The population alone would fit, but the files are saved together: one that is too large
    // keeps both from being written.
    EXPECT_FALSE(files[1].written);
    EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();
    EXPECT_EQ(fileBytes(catches), "the user's catches");
    EXPECT_FALSE(QFile::exists(population));

    // At the bound: written, and read back whole.
    const QString atBound = path("bound.lfq");
    // 2 * 500,000 is exactly 1,000,000 records, so the bound itself is still allowed.
    ASSERT_TRUE(SaveLF(atBound, spread(500'000), kNow, ComputedFrom::NoFile()));
    ReadLFQ(atBound);
    ASSERT_FALSE(ReadError);
    EXPECT_EQ(ActiveDataHeader.NumSamples, 2);
    EXPECT_EQ(ActiveDataHeader.NumClasses, 500'000);
    // The last class of the last sample holds the 4 fish set by spread, which shows that the
    // reader got to the very end.
    EXPECT_EQ(LFFrequencies(2, 500'000), 4);
}

// The catches and the population saved together, killed at every step of
// the write (KilledSave.h): both old or both new once the next read has
// settled them, never the catches of one run with the population of another.
TEST_F(SimulationSaveTest, TheCatchesAndThePopulationAreBothOldOrBothNewAtEveryKill)
{
    ScopedScriptedResponder messages; // the replace questions, answered Yes
    const SimulationResult first = run(DefaultSimulationInputs());
    SimulationInputs other = DefaultSimulationInputs();
    // The seed changes the frequencies and the number of samples tells the runs apart: 12 in the
    // old files, 5 in the new ones, in the catches and the population alike.
    other.seed = 7;
    other.samples = 5;
    const SimulationResult second = run(other);
    const QStringList names = {QStringLiteral("catches.lfq"), QStringLiteral("population.lfq")};
    // Writes both files of one run in a single call, which is what binds them together; two
    // separate saves could be parted by a kill.
    const auto save = [&](const QString& folder, const SimulationResult& r) {
        std::vector<SimulatedFileToSave> files(2);
        files[0].path = QDir(folder).filePath(names[0]);
        files[1].path = QDir(folder).filePath(names[1]);
        files[1].samples = SimulatedSamples::Population;
        EXPECT_TRUE(SaveLFFiles(files, r, kNow, ComputedFrom::NoFile()));
        EXPECT_TRUE(files[0].written && files[1].written) << files[0].error.toStdString() << files[1].error.toStdString();
    };
    KilledSaveCase c;
    c.name = "simulated catches and population";
    c.targets = names;
    c.old = [&](const QString& folder) { save(folder, first); };
    c.save = [&](const QString& folder, const std::function<void()>&) { save(folder, second); };
    // Sorts what a file holds after a kill: the old bytes unchanged, a readable file of 5 samples
    // as the new state, and anything else, a damaged file included, as neither.
    c.held = [&](const QString& file, const QByteArray& old) {
        if (fileBytes(file) == old)
            return Held::Old;
        // Read through a copy, so that the read settles nothing.
        const QString copy = file + QStringLiteral(".look.lfq");
        // QFile::copy does not overwrite, so a copy left from an earlier look has to go first, or
        // that old copy would be read instead.
        QFile::remove(copy);
        QFile::copy(file, copy);
        ScopedScriptedResponder quiet;
        ReadLFQ(copy);
        QFile::remove(copy);
        return !ReadError && ActiveDataHeader.NumSamples == 5 ? Held::New : Held::Other;
    };
    // Reads the file under its real name, unlike the look above, so this is the read that is
    // allowed to settle an interrupted save.
    c.read = [](const QString& file) {
        ScopedScriptedResponder quiet;
        ReadLFQ(file);
    };
    c.observeSteps = ObserveWriteSteps;
    // The case refers to locals of this test by reference, so it has to be run before they go out
    // of scope.
    KillAtEveryStep(c, dir_.path());
}

// The catches and the population saved under two names of one file (the
// same name, a link to it, another spelling of it, another hard link of
// it), over an existing file and at a new name: refused at once, naming
// both, before anything is asked or written; nothing is left beside.
TEST_F(SimulationSaveTest, TwoNamesOfOneFileAreRefusedAtOnceAndLeaveNothingBeside)
{
    // Collects any question that a save would ask; the list must stay empty, since the refusal
    // comes first.
    ScopedScriptedResponder messages;
    const SimulationResult r = run(DefaultSimulationInputs());
    const char* givenTwice = "The name %1 is given to two of the files saved together. Nothing was written; please "
                             "give each file a name of its own.";
    const char* leadToOne = "The names %1 and %2 of two of the files saved together lead to one file. Nothing was "
                            "written; please give each file a name of its own.";
    const auto same = [](const QString& first) { return first; };
    // Goes into the folder sub and out again, so the text of the path differs while the file is
    // the same. The folder must exist for the system to follow such a path.
    const auto otherSpelling = [](const QString& first) {
        return QFileInfo(first).dir().filePath(QStringLiteral("sub/../") + QFileInfo(first).fileName());
    };
    const struct Case {
        const char* name;
        bool exists;
        // The second name for the file at first (in a folder holding "sub").
        std::function<QString(const QString& first)> second;
        const char* refusal; // %1 the first name, %2 the second
    } cases[] = {
        {"the same name", true, same, givenTwice},
        {"a symbolic link to it", true,
         [](const QString& first) {
             // The link is made when the case runs, after the first file has been saved, and
             // points to it.
             const QString link = QFileInfo(first).dir().filePath(QStringLiteral("link.lfq"));
             EXPECT_TRUE(QFile::link(first, link));
             return link;
         },
         leadToOne},
        {"another spelling of it", true, otherSpelling, leadToOne},
        {"another hard link of it", true,
         [](const QString& first) {
             const QString other = QFileInfo(first).dir().filePath(QStringLiteral("other.lfq"));
             // A hard link needs an existing file to link to, so this case must have exists set.
             // link() returns 0 when it succeeds.
             EXPECT_EQ(::link(QFile::encodeName(first).constData(), QFile::encodeName(other).constData()), 0);
             return other;
         },
         leadToOne},
        {"the same new name", false, same, givenTwice},
        {"another spelling of a new name", false, otherSpelling, leadToOne},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a folder of its own, so links and files of one do not appear in the
        // listing of another.
        const QString folder = path(QStringLiteral("case%1").arg(++n));
        ASSERT_TRUE(QDir().mkpath(QDir(folder).filePath(QStringLiteral("sub"))));
        const QString first = QDir(folder).filePath(QStringLiteral("catches.lfq"));
        if (c.exists) {
            ASSERT_TRUE(SaveLF(first, r, kNow, ComputedFrom::NoFile()));
        }
        const QString second = c.second(first);
        // Taken after the second name was made, so a link counts as there already. Hidden entries
        // are listed too, so that a hidden working file left behind would show.
        const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        const QByteArray bytes = fileBytes(first);
        // Drops whatever the preparing save may have said, so the check below concerns the refused
        // save alone.
        messages->clear();
        std::vector<SimulatedFileToSave> files(2);
        files[0].path = first;
        files[1].path = second;
        files[1].samples = SimulatedSamples::Population;
        // Starts as true, so the check afterwards can pass only if the save returned and reported
        // false.
        bool saved = true;
        {
            // The braces end the guard right after the save, so the time taken by the checks does
            // not count towards it.
            const HangGuard guard("a save of the simulated samples under two names of one file");
            saved = SaveLFFiles(files, r, kNow, ComputedFrom::NoFile());
        }
        EXPECT_FALSE(saved);
        QString refusal = QString::fromLatin1(c.refusal);
        // The form of arg() with two names fills %1 and %2 in one pass, so a percent sign inside
        // the first name is not taken for a place to fill.
        refusal = refusal.contains(QLatin1String("%2"))
                      ? refusal.arg(QDir::toNativeSeparators(first), QDir::toNativeSeparators(second))
                      : refusal.arg(QDir::toNativeSeparators(first));
        // Both entries carry the same message, so a caller that looks at either one learns of both
        // names.
        EXPECT_EQ(files[0].error, refusal);
        EXPECT_EQ(files[1].error, refusal);
        EXPECT_FALSE(files[0].written || files[1].written);
        EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
        // For a new name both sides are empty, and it is the listing above that shows no file was
        // made.
        EXPECT_EQ(fileBytes(first), bytes);
    }
}
