#pragma once
// The grouped length frequencies that ELEFAN I (Pauly and David 1981) works
// on, copied once from the shared data model when the window loads a file, so
// that a later read by another window never changes what ELEFAN I scores.
// Everything is single precision, as the method's reference values require.
#include "core/MessageService.h"
#include "datafiles/SharedData.h"
#include "numerics/BoundedArray.h"
#include "numerics/DataUnit.h"

#include <cstdint>
#include <vector>

struct ElefanData {
    int numSamples = 0; // N
    int numClasses = 0; // NC
    float smallestML = 0;    // SML, midlength of class 1
    float largestML = 0;     // LML, midlength of class NC
    float classInterval = 0; // CI
    UnitOfLength unit;       // the unit the file names
    // Midlength of the first (firstML) and last (lastML) class with fish in
    // sample s, s = 1..N (index 0 unused). A sample without fish has
    // firstML = LML + CI and lastML = SML - CI.
    Array1<float> firstML, lastML;
    // Frequency of class c in sample s, s = 0..N, c = 0..NC (row and column 0 hold 0).
    Array2<float> frequencies;
    // Sampling day and month of sample s, s = 1..N; the year plays no part.
    Array1<std::int16_t> sampleDay, sampleMonth;
};

// Copies a grouped file's header, dates and frequencies and derives the
// per-sample first and last non-empty midlengths.
ElefanData MakeElefanData(const LFQHeader& header, const Array1<std::int16_t>& day,
                          const Array1<std::int16_t>& month, const Array2<double>& frequencies);
// The same from the shared data model after ReadLFQ.
ElefanData CopyElefanDataFromSharedModel();

// Outcome of a check: ok, or the message to show (exclamation icon, OK button).
struct ElefanCheck {
    bool ok = true;
    MessageRecord message;

    static ElefanCheck Pass() { return {}; }
    static ElefanCheck Fail(const QString& text, const QString& title);
};

// Defaults of the window's parameter boxes derived from the largest midlength
// Lmax. The whole parts and the step count the unit of the file's
// LengthScale: units of length for the classes the editors make, the
// thousandths of a file in metres as a file in millimetres counts whole
// millimetres (a range of 0.025 to 0.078 and a step of 0.0001 for fish of
// 0.0515 m, not 0 to 1 by 0.1).
struct ElefanDefaults {
    double surfaceLooFrom = 0; // integer part of Lmax / 2
    double surfaceLooTo = 0;   // integer part of 1.5 Lmax, plus 1
    double scanLoo = 0;        // 1.05 Lmax (K-scan Loo and seed Loo of the search);
                               // beyond whole units, as the file in the unit the
                               // rule counts shows it (0.27248 for Lmax 0.2595 m)
    double stepLoo = 0.1;      // step of Loo in the automatic search
    double surfaceKFrom = 0.01;
    double surfaceKTo = 10;
    double seedK = 1;
    DataUnit unit; // the unit the whole parts and the step count
};
ElefanDefaults ReadDefaultsELEFAN(float lmax, double classInterval, UnitOfLength unit);

// The shortest general text that reads back as the same single-precision
// number (63, 66.15), as the windows show a Loo or a starting length.
QString ShortestSingleText(float value);

// Candidate starting lengths of sample s (1..N): from half a class below its
// first non-empty midlength up to half a class above its last, in steps of
// half a class. Empty for a sample without fish or a sample number out of range.
std::vector<float> StartingLengths(const ElefanData& data, int sample);

// Lengths from `first` in steps of `half`, accumulated in single precision,
// while they do not exceed `last`. The steps are counted, so the list ends
// also where a step no longer changes the length; CheckElefanData refuses
// files whose lengths are that coarse.
std::vector<float> HalfClassLengths(float first, float last, float half);
