#pragma once
// The summaries of a finished simulation, computed from its result alone (its
// tallies and its snapshot of the inputs), and the grouped length-frequency
// file written from them.
#include "analyses/simulation/SimulationModel.h"
#include "datafiles/LFQWriter.h"
#include "datafiles/SharedData.h"
#include "numerics/BoundedArray.h"
#include "storage/ReadBasis.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

// One row per age group 0 .. highest: age ("0"), fish ("0.00"), mean length
// ("0.00") and standard deviation of length ("0.000"). Empty for a sample
// number outside the run.
std::vector<std::array<QString, 4>> AgeDistSummary(const SimulationResult& result, int sample);

// One row per birth-month index 1 .. 12: fish ("0.00"), fish relative to the
// most frequent index ("0.0000") and weight relative to the largest weight
// ("0.0000"). A sample without fish or without weights shows "0.0000" in the
// relative columns. Empty for a sample number outside the run.
std::vector<std::array<QString, 3>> BirthDay(const SimulationResult& result, int sample);

// The length-frequency table: the length classes from the first to the last
// that hold fish in any sample, by samples.
struct LengthFreqTable {
    int firstClass = 0; // class index of the table's row 1
    int rows = 0;
    int columns = 0;
    QStringList rowLabels;     // midlengths, "#0.0"
    QStringList columnHeaders; // "15/MM/YYYY"
    std::vector<SampleDate> dates;
    Array2<float> counts;      // (row, column), from 1
};
// Which samples of a run: those of its last pass (the catch when F(max) > 0,
// else the stock), or those of the stock pass, the simulated population.
enum class SimulatedSamples { LastPass, Population };

// Sample k is dated the 15th of month 1 + (k - 1) d counted on from January
// of the given year, carried into the next years.
LengthFreqTable LengthFreq(const SimulationResult& result, int year,
                           SimulatedSamples which = SimulatedSamples::LastPass);

// The grouped length-frequency file of a run: its header, sample dates and
// frequencies, with the midlengths of the run's own classes. Dated with the
// year of now; the other identifier tells when it was generated.
struct SimulatedLFQ {
    LFQHeader header;
    std::vector<SampleDate> dates;
    Array2<double> frequencies; // (sample, class), from 1
};
SimulatedLFQ SimulatedLFQContent(const SimulationResult& result, const QDateTime& now,
                                 SimulatedSamples which = SimulatedSamples::LastPass);

// The frequency records (samples times classes) of the file of the run's
// samples: its samples times its classes from the first to the last that
// hold fish (0 for a run not finished).
double SimulatedRecordCount(const SimulationResult& result, SimulatedSamples which);

// Writes the file from the program's template, all or nothing: on failure
// (template missing, file or folder not writable, no finished run) the file
// of that name is left as it was and error says why. sources: the files the
// run's inputs came from (ReadBasis.h; NoFile for inputs typed).
bool SaveLF(const QString& path, const SimulationResult& result, const QDateTime& now, const ComputedFrom& sources,
            QString* error = nullptr, SimulatedSamples which = SimulatedSamples::LastPass);

// The catches and the population saved together: each file is asked about
// in turn (a file the user keeps is left out), and those the user agreed to
// are written as one save (SaveFilesFromTemplate), all or none of them.
// Each says what became of it: written, or why not (IsKeptExistingFile,
// IsDeclinedWrite when the user kept it). False when a file could not be
// written (then none was). A file of more records than a length-frequency
// file may hold (kMaxLFQRecords, what the readers take) is refused, with its
// count in its error, before any file is asked about or written; the
// window's inputs (at most 9,999 samples of at most 100 classes) keep below
// that.
struct SimulatedFileToSave {
    QString path;
    SimulatedSamples samples = SimulatedSamples::LastPass;
    bool written = false;
    QString error;
};
bool SaveLFFiles(std::vector<SimulatedFileToSave>& files, const SimulationResult& result, const QDateTime& now,
                 const ComputedFrom& sources);
