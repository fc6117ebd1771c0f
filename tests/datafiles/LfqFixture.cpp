/*
 * Turns an in-memory description of a length-frequency file into a real database file. A copy of
 * the LFQ template receives the header row, the sample rows and then the matrix, all inside one
 * transaction. ThreeByFive supplies a description whose frequencies spell out their own position,
 * such as 305 for sample 3, class 5.
 */
#include "LfqFixture.h"

#include "TestEnvironment.h"

QString LfqFixture::write(const QString& folder, const QString& name) const
{
    const QString path = CopyTemplateTo(QStringLiteral("LFQ"), folder, name);
    Database db(path);
    Transaction t(db);
    db.execute(QStringLiteral("INSERT INTO \"Grouped_LF\" VALUES ('Sardinella', 'Manila Bay', 'cm', 'TL', ?1, ?2, '')"),
               {smallestML, classInterval});
    for (const auto& s : samples)
        db.execute(QStringLiteral("INSERT INTO \"Sample_LF\" (\"SampleNo\", \"Sampling_Day\", \"Sampling_Month\", "
                                  "\"Sampling_Year\") VALUES (?1, ?2, ?3, ?4)"),
                   {s.sampleNo, s.day, s.month, s.year});
    Statement insert = db.prepare(QStringLiteral("INSERT INTO \"GLF_Measures\" VALUES (?1, ?2, ?3)"));
    for (std::size_t s = 0; s < frequencies.size(); ++s)
        for (std::size_t c = 0; c < frequencies[s].size(); ++c) {
            // Matrix row s is paired with samples by position, and at() throws if it has no
            // sample. With the defaults, c = 3 is stored at midlength 10 + 3 * 2 = 16.
            insert.bind(1, samples.at(s).sampleNo)
                .bind(2, smallestML + static_cast<double>(c) * classInterval)
                .bind(3, frequencies[s][c]);
            insert.run();
            insert.reset();
        }
    t.commit();
    return path;
}

LfqFixture ThreeByFive()
{
    LfqFixture f;
    f.samples = {{1, 15, 1, 1990}, {2, 14, 2, 1990}, {3, 16, 3, 1990}};
    for (int s = 1; s <= 3; ++s) {
        std::vector<double> row;
        for (int c = 1; c <= 5; ++c)
            row.push_back(100.0 * s + c);
        f.frequencies.push_back(row);
    }
    return f;
}
