#pragma once
// Growth-increment (tag and recapture) files written from records built in
// code, in one transaction with one prepared statement, so that a file of
// hundreds of thousands of records is written in moments.
#include <QString>

#include <vector>

struct TagRecord {
    int d1, m1, y1;
    double l1;
    int d2, m2, y2;
    double l2;
};

// The file `name`.gin in `folder` (species "Lutjanus", other identifier
// "Reef", lengths in cm) holding the records in order.
QString WriteGrowthIncrementFile(const QString& folder, const QString& name, const std::vector<TagRecord>& tags);

// A record tagged on day 1 of `month` of 2000 at length l1, recaptured
// `days` later (in the 365-day year of the files) at length l2.
TagRecord TagAfterDays(int month, double l1, int days, double l2);
