/*
 * Fills a copy of the "GIN" template with one description row and a row per tag record, and works
 * out recapture dates for such records. TagAfterDays makes a record by plain arithmetic;
 * WriteGrowthIncrementFile stores a list of them and returns the path once the transaction is
 * committed.
 */
#include "GrowthIncrementFile.h"

#include "TestEnvironment.h"

#include "storage/Database.h"

QString WriteGrowthIncrementFile(const QString& folder, const QString& name, const std::vector<TagRecord>& tags)
{
    const QString path = CopyTemplateTo(QStringLiteral("GIN"), folder, name);
    Database db(path);
    Transaction write(db);
    db.execute(QStringLiteral("INSERT INTO \"GIN\" (\"Speciesname\", \"Other_ID\", \"Unit_Of_Measurement\", "
                              "\"Type_Of_Measurement\", \"Remarks\") VALUES (?, ?, ?, ?, ?)"),
               {QStringLiteral("Lutjanus"), QStringLiteral("Reef"), QStringLiteral("cm"), QStringLiteral("TL"),
                QString()});
    Statement insert = db.prepare(QStringLiteral("INSERT INTO \"GIN_Measures\" (\"Day1\", \"Month1\", \"Year1\", "
                                                 "\"Length1\", \"Day2\", \"Month2\", \"Year2\", \"Length2\") "
                                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const TagRecord& t : tags) {
        insert.bind(1, t.d1).bind(2, t.m1).bind(3, t.y1).bind(4, t.l1);
        insert.bind(5, t.d2).bind(6, t.m2).bind(7, t.y2).bind(8, t.l2);
        insert.run();
        insert.reset();
    }
    write.commit();
    return path;
}

TagRecord TagAfterDays(int month, double l1, int days, double l2)
{
    // Days before each month of the 365-day year.
    static const int monthStart[13] = {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    // Counts days with 1 January 2000 as 730001. Month 1 and 31 days give 730032: year 2000, rest
    // 32, so 1 February. Month 12 and 30 days give 730365: year 2001, rest 0, which the step below
    // turns into day 365 of 2000, 31 December.
    const int recapture = 2000 * 365 + monthStart[month] + 1 + days;
    int year = recapture / 365;
    int rest = recapture - 365 * year;
    // Day 0 of the year is 31 December of the year before: the same day
    // number, as a date the calendar has.
    if (rest == 0) {
        --year;
        rest = 365;
    }
    int m = 1;
    // The strict comparison keeps a month's last day in that month: rest 31 stays in January, as
    // monthStart[2] is 31.
    while (m < 12 && monthStart[m + 1] < rest)
        ++m;
    return {1, month, 2000, l1, rest - monthStart[m], m, year, l2};
}
