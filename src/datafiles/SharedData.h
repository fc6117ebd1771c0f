#pragma once
// The shared data model: the data of the file last read and the parameters
// that analysis windows hand to one another. One instance of each for the
// whole run, used on the user-interface thread only. The readers fill their
// own variables and leave every other one as it was; a reader that fails
// leaves the whole model as it was and sets ReadError.
#include "numerics/BoundedArray.h"

#include <QString>

#include <cstdint>
#include <vector>

// Header of a grouped length-frequency file; ActiveDataHeader has this layout.
struct LFQHeader {
    QString FileName;
    QString SpeciesName;
    QString OtherID;
    QString Unit;
    QString MeasurementType;
    double SmallestML = 0;    // midlength of class 1
    double LowerLimit = 0;    // lower limit of class 1
    double LargestML = 0;     // midlength of the last class
    double UpperLimit = 0;    // upper limit of the last class
    double ClassInterval = 0; // class width
    std::int32_t NumSamples = 0;
    std::int32_t NumClasses = 0;
    QString Remarks;
    // Sampling date of sample s at index s - 1.
    std::vector<std::int32_t> Year, Month, Day;
};

// One row of table Sample_LF: the header of one sample, fields in table order.
struct SampleSubheader {
    std::int32_t SampleNo = 0;
    std::int32_t Sampling_Day = 0;
    std::int32_t Sampling_Month = 0;
    std::int32_t Sampling_Year = 0;
    QString Sex;
    QString Sampling_Time;
    QString Area;
    QString Latitude;
    QString Longitude;
    double Depth = 0;
    QString Bottom_Type;
    double LW_a = 0;
    double LW_b = 0;
    QString Catch_Type;
    double Wt_Sample = 0;
    double TWt_Species = 0;
    double TWt_Catch = 0;
    double Effort = 0;
    QString Vessel;
    QString Gear_Type;
    double Mesh_Size = 0;
    QString Gear_Characteristics;
    QString Remarks;
    // Fields stored empty (Null): bit i for field i in table order (SampleNo
    // is 0). Such a field reads as 0 or an empty text and is written back
    // Null, so a save does not turn a weight nobody entered into 0.
    std::uint32_t nullFields = 0;

    bool isNull(int field) const { return (nullFields >> field) & 1U; }
    void setNull(int field, bool null)
    {
        if (null)
            nullFields |= 1U << field;
        else
            nullFields &= ~(1U << field);
    }

    bool operator==(const SampleSubheader&) const = default;
};

// ---- filled by the readers

extern LFQHeader ActiveDataHeader;
// Sampling day, month and four-digit year of sample s at index s (1..NumSamples); index 0 holds 0.
extern Array1<std::int16_t> SampleDay, SampleMonth, SampleYear;
// Frequency of length class c in sample s at (s, c), s = 1..NumSamples, c = 1..NumClasses.
extern Array2<double> LFFrequencies;
// Record tables: first index the column, second the record (1..n); column 0 and record 0 hold 0.
extern Array2<float> PRBTable;   // (1,i) length, (2,i) probability; records 0..n+2
extern Array2<double> MSDTable;  // (1..5,i) day, month, year, mean length, s.d.
extern Array2<float> GINTable;   // (1..4,i) tagging day, month, year, length; (5..8,i) recapture; (9,i) include
extern Array2<float> CAATable;   // (1,i) age, (2,i) catch, (3,i) weighting factor; oldest first
// True while the last reader call failed.
extern bool ReadError;

// ---- parameters handed between windows

extern float CurrentLoo, CurrentK, CurrentC, CurrentWP, CurrentT0;
extern float CurrentZ, CurrentM, CurrentTemperature;
extern float StartSample, StartLength;
extern float CurrentL25, CurrentL50, CurrentL75;

// ---- other shared flags and values

extern bool DialogOK;
// Sample (grid column) whose header the sample-header dialog edits.
extern std::int16_t CurrentSampleNo;
// Date returned by the sample-header dialog; SubheaderDay 0 means cancelled.
extern std::int16_t SubheaderDay, SubheaderMonth, SubheaderYear;
extern QString SubheaderFilePath;

// Puts every variable back to its start state (tests start from it).
void ResetSharedData();

// ---- a window's own copy of the grouped file read last

// What an analysis window copies from the shared model when it loads a
// grouped length-frequency file, so that its runs never depend on what
// another window reads later.
struct LFFileCopy {
    LFQHeader header;
    Array1<std::int16_t> day, month, year; // samples 1 .. n
    Array2<double> frequencies;            // (sample, class)
};
// The shared model as the grouped reader left it.
LFFileCopy CopyActiveLFFile();
