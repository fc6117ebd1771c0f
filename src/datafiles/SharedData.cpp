/*
 * Holds the storage behind the shared model as plain globals, with no locking, and two functions
 * that work on it as a whole. One returns the globals to their start values; the other builds a
 * separate copy of the grouped-file part, sized by the sample count in the active header.
 */
#include "datafiles/SharedData.h"

LFQHeader ActiveDataHeader;
Array1<std::int16_t> SampleDay, SampleMonth, SampleYear;
Array2<double> LFFrequencies;
Array2<float> PRBTable;
Array2<double> MSDTable;
Array2<float> GINTable;
Array2<float> CAATable;
bool ReadError = false;

float CurrentLoo = 0, CurrentK = 0, CurrentC = 0, CurrentWP = 0, CurrentT0 = 0;
float CurrentZ = 0, CurrentM = 0, CurrentTemperature = 0;
float StartSample = 0, StartLength = 0;
float CurrentL25 = 0, CurrentL50 = 0, CurrentL75 = 0;

bool DialogOK = false;
std::int16_t CurrentSampleNo = 0;
std::int16_t SubheaderDay = 0, SubheaderMonth = 0, SubheaderYear = 0;
QString SubheaderFilePath;

void ResetSharedData()
{
    // A fresh header also sets NumSamples to 0, so CopyActiveLFFile copies no dates after a reset.
    ActiveDataHeader = LFQHeader();
    SampleDay.clear();
    SampleMonth.clear();
    SampleYear.clear();
    LFFrequencies.clear();
    PRBTable.clear();
    MSDTable.clear();
    GINTable.clear();
    CAATable.clear();
    ReadError = false;
    CurrentLoo = CurrentK = CurrentC = CurrentWP = CurrentT0 = 0;
    CurrentZ = CurrentM = CurrentTemperature = 0;
    StartSample = StartLength = 0;
    CurrentL25 = CurrentL50 = CurrentL75 = 0;
    DialogOK = false;
    CurrentSampleNo = 0;
    SubheaderDay = SubheaderMonth = SubheaderYear = 0;
    SubheaderFilePath.clear();
}

LFFileCopy CopyActiveLFFile()
{
    LFFileCopy data;
    data.header = ActiveDataHeader;
    const int n = ActiveDataHeader.NumSamples;
    data.day.resize(1, n, 0);
    data.month.resize(1, n, 0);
    data.year.resize(1, n, 0);
    for (int s = 1; s <= n; ++s) {
        // The header's count may exceed what the date arrays hold: with NumSamples 3 and days only
        // for samples 1 and 2, day 3 becomes 0 instead of being read out of range.
        data.day(s) = SampleDay.contains(s) ? SampleDay(s) : std::int16_t(0);
        data.month(s) = SampleMonth.contains(s) ? SampleMonth(s) : std::int16_t(0);
        data.year(s) = SampleYear.contains(s) ? SampleYear(s) : std::int16_t(0);
    }
    data.frequencies = LFFrequencies;
    return data;
}
