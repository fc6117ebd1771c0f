// One cohort sampled every second month, in classes of 1, 2, 25 and 50 mm,
// written in millimetres, in centimetres and in metres, taken through
// Bhattacharya's method, NORMSEP and the linking of means as a user takes
// it: the groups kept and saved, the means file reopened and saved again, the
// growth estimated from the linked means. The same data in millimetres and
// in metres give the same results, scaled, to the hundredth of a millimetre
// the millimetre file keeps; in centimetres classes finer than a quarter
// (0.1 and 0.2 cm) do the same, with three decimals of a centimetre, and
// classes the editors make (2.5 and 5 cm) keep their two decimals.
#include "FileContents.h"
#include "PrintedText.h"
#include "TestEnvironment.h"

#include "analyses/mpa/ComponentGrid.h"
#include "analyses/mpa/frmBhattacJov.h"
#include "analyses/mpa/frmLinking.h"
#include "analyses/mpa/frmNORMSEP_Simplex.h"
#include "common/NumericInput.h"
#include "common/SpreadGrid.h"
#include "common/SpreadGridModel.h"
#include "core/MessageService.h"
#include "core/SettingsStore.h"
#include "datafiles/LFQWriter.h"
#include "datafiles/MSDWriter.h"
#include "datafiles/SharedData.h"
#include "graphics/PictureArea.h"
#include "numerics/NormalDistribution.h"

#include <QComboBox>
#include <QDate>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>

#include <cmath>
#include <memory>
#include <vector>

namespace {
// Von Bertalanffy growth, t0 at 1 January 2000, of a cohort whose lengths
// spread by sdShare of its mean, sampled between the lengths given.
struct Cohort {
    double looMm, k;
    double lowestMm, highestMm;
    double sdShare;
};
constexpr Cohort kSmallFish{250, 0.3, 40, 200, 0.06};
constexpr Cohort kLargeFish{950, 0.3, 50, 950, 0.2};
constexpr double kFish = 20000; // per sample

struct Scale {
    const char* unit;
    double perMm;   // units of the file in a millimetre
    double classMm; // class width in millimetres
    int decimals;   // of a group's mean and s.d. as kept and saved
    Cohort fish;
};

// The 15th of every second month of 2001 and 2002.
std::vector<QDate> SampleDates()
{
    std::vector<QDate> dates;
    for (int year : {2001, 2002})
        for (int month = 1; month <= 11; month += 2)
            dates.emplace_back(year, month, 15);
    return dates;
}

double MeanMm(const Cohort& fish, const QDate& date)
{
    return fish.looMm * (1 - std::exp(-fish.k * QDate(2000, 1, 1).daysTo(date) / 365.0));
}

// The expected number of fish of each class, rounded to whole fish: the
// same frequencies in every unit, only the lengths scaled.
QString WriteCohort(const QString& folder, const Scale& s)
{
    const std::vector<QDate> dates = SampleDates();
    const Cohort& fish = s.fish;
    const int classes = static_cast<int>(std::lround((fish.highestMm - fish.lowestMm) / s.classMm));
    LFQHeader h;
    h.SpeciesName = QStringLiteral("Rastrelliger");
    h.OtherID = QStringLiteral("Purse seine");
    h.Unit = QString::fromLatin1(s.unit);
    h.ClassInterval = s.classMm * s.perMm;
    h.SmallestML = (fish.lowestMm + s.classMm / 2) * s.perMm;
    h.NumClasses = classes;
    h.NumSamples = static_cast<int>(dates.size());
    Array2<double> f(1, h.NumSamples, 1, classes, 0.0);
    std::vector<SampleDate> sampleDates;
    for (int k = 1; k <= h.NumSamples; ++k) {
        const QDate& d = dates[static_cast<std::size_t>(k - 1)];
        sampleDates.push_back({d.year(), d.month(), d.day()});
        const double mean = MeanMm(fish, d), sd = fish.sdShare * mean;
        for (int c = 1; c <= classes; ++c) {
            const double lower = fish.lowestMm + (c - 1) * s.classMm;
            f(k, c) = std::nearbyint(
                kFish * (ComputeNormalCdf(lower + s.classMm, mean, sd) - ComputeNormalCdf(lower, mean, sd)));
        }
    }
    const QString path = CopyTemplateTo(QStringLiteral("LFQ"), folder,
                                        QStringLiteral("cohort_%1_%2").arg(QString::fromLatin1(s.unit)).arg(s.classMm));
    QString error;
    EXPECT_TRUE(WriteLFQFile(path, h, sampleDates, f, &error)) << error.toStdString();
    return path;
}

// The groups stored for every sample date, in millimetres.
std::vector<MSDGroup> StoredGroups(const QString& msd, const Scale& s)
{
    std::vector<MSDGroup> groups;
    for (const QDate& d : SampleDates()) {
        const auto stored = ReadStoredGroups(msd, {d.year(), d.month(), d.day()});
        EXPECT_TRUE(stored && stored->size() == 1u) << d.toString().toStdString();
        if (stored && !stored->empty())
            groups.push_back(
                {stored->front().mean / s.perMm, stored->front().sd / s.perMm, stored->front().population});
    }
    return groups;
}

// True when the value, as stored in single precision, has no digit beyond the decimals.
bool KeptWith(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return static_cast<float>(std::round(value * scale) / scale) == static_cast<float>(value);
}

class LengthScaleTest : public TempDirTest {
protected:
    void TearDown() override
    {
        ResetSharedData();
        SetActiveFilePath(kNoActiveFile);
    }

    // Every sample's cohort picked from 1.5 s.d. below to 1.5 s.d. above its
    // mean, accepted and saved, one sample after the other.
    void separateByBhattacharya(const QString& lfq, const Scale& s)
    {
        SetActiveFilePath(lfq);
        frmBhattacJov w;
        w.show();
        w.tabs->setCurrentIndex(1);
        const std::vector<QDate> dates = SampleDates();
        for (std::size_t k = 0; k < dates.size(); ++k) {
            SCOPED_TRACE(dates[k].toString().toStdString());
            ASSERT_EQ(w.SelectedSample(), static_cast<int>(k) + 1);
            const double mean = MeanMm(s.fish, dates[k]), sd = s.fish.sdShare * mean;
            for (double length : {mean - 1.5 * sd, mean + 1.5 * sd}) {
                const SampleLF& sample = w.analysis().sample();
                const auto point =
                    static_cast<int>(std::lround((length * s.perMm - sample.LowerLimit) / sample.ClassInterval));
                const QPoint at =
                    w.PicBhattacLog->toDevice(w.PointPosition(point).x(), w.PointPosition(point).y()).toPoint();
                QTest::mouseMove(w.PicBhattacLog, at);
                QTest::mouseClick(w.PicBhattacLog, Qt::LeftButton, {}, at);
            }
            ASSERT_EQ(w.cmdBhattac[frmBhattacJov::kSaveOrContinue]->text(), "&Continue")
                << messages->lastText().toStdString();
            // Accepted, then saved: the file is created, and the next sample follows.
            QTest::mouseClick(w.cmdBhattac[frmBhattacJov::kSaveOrContinue], Qt::LeftButton);
            QTest::mouseClick(w.cmdBhattac[frmBhattacJov::kSaveOrContinue], Qt::LeftButton);
        }
        EXPECT_TRUE(messages->lastText().endsWith("All samples have been processed."))
            << messages->lastText().toStdString();
    }

    // Every sample's groups as the window shows them (read from the means
    // file), fitted again when `fit`, and saved.
    void saveByNormsep(frmNORMSEP_Simplex& w, bool fit)
    {
        for (int k = 0; k < w.cmbNORMSEP->count(); ++k) {
            SCOPED_TRACE(k + 1);
            ASSERT_EQ(w.cmbNORMSEP->currentIndex(), k);
            ASSERT_EQ(w.spdNORMSEP->DataRowCnt(), 1);
            if (fit) {
                QTest::mouseClick(w.cmdNORMSEP[frmNORMSEP_Simplex::kCompute], Qt::LeftButton);
                w.WaitForComputation();
                ASSERT_TRUE(w.analysis().result() && w.analysis().result()->fitted)
                    << messages->lastText().toStdString();
            }
            QTest::mouseClick(w.cmdNORMSEP[frmNORMSEP_Simplex::kSave], Qt::LeftButton);
        }
    }

    ScopedScriptedResponder messages; // every question answered Yes
};
} // namespace

TEST_F(LengthScaleTest, TheSameCohortInMillimetresAndInMetresGivesTheSameGroupsAndGrowth)
{
    if (!CanReadPdfText())
        GTEST_SKIP() << "pdftotext (poppler-utils) is needed to read the printout back";
    // The millimetre file of each class width first: the others are held to it.
    const Scale scales[] = {
        {"mm", 1, 1, 2, kSmallFish},  {"cm", 0.1, 1, 3, kSmallFish},  {"m", 0.001, 1, 5, kSmallFish},
        {"mm", 1, 2, 2, kSmallFish},  {"cm", 0.1, 2, 3, kSmallFish},  {"m", 0.001, 2, 5, kSmallFish},
        {"mm", 1, 25, 2, kLargeFish}, {"cm", 0.1, 25, 2, kLargeFish}, {"m", 0.001, 25, 5, kLargeFish},
        {"mm", 1, 50, 2, kLargeFish}, {"cm", 0.1, 50, 2, kLargeFish}, {"m", 0.001, 50, 5, kLargeFish},
    };
    struct Kept {
        std::vector<MSDGroup> bhattacharya, fitted, saved; // in millimetres
        QString loo;                                       // as printed by the linking of means
    };
    Kept mm;
    for (const Scale& s : scales) {
        SCOPED_TRACE(testing::Message() << s.unit << ", classes of " << s.classMm << " mm");
        const QString lfq = WriteCohort(dir_.path(), s);
        const QString msd = MSDPathForLFQ(lfq);
        ASSERT_NO_FATAL_FAILURE(separateByBhattacharya(lfq, s));
        Kept kept;
        kept.bhattacharya = StoredGroups(msd, s);

        // NORMSEP fits the groups again and saves every digit; reopened, the
        // window shows them as kept and saves them again.
        {
            frmNORMSEP_Simplex w;
            w.show();
            ASSERT_NO_FATAL_FAILURE(saveByNormsep(w, true));
            kept.fitted = StoredGroups(msd, s);
        }
        frmNORMSEP_Simplex reopened;
        reopened.show();
        ASSERT_NO_FATAL_FAILURE(saveByNormsep(reopened, false));
        kept.saved = StoredGroups(msd, s);

        const std::vector<QDate> dates = SampleDates();
        ASSERT_EQ(kept.bhattacharya.size(), dates.size());
        ASSERT_EQ(kept.fitted.size(), dates.size());
        ASSERT_EQ(kept.saved.size(), dates.size());
        const double halfClass = s.classMm / 2, lastDecimal = std::pow(10.0, -s.decimals) / s.perMm;
        for (std::size_t k = 0; k < dates.size(); ++k) {
            SCOPED_TRACE(k + 1);
            const double mean = MeanMm(s.fish, dates[k]);
            for (const std::vector<MSDGroup>* groups : {&kept.bhattacharya, &kept.fitted, &kept.saved}) {
                EXPECT_NEAR((*groups)[k].mean, mean, halfClass);
                EXPECT_NEAR((*groups)[k].sd, s.fish.sdShare * mean, halfClass);
            }
            // Kept with the decimals of the file's classes: two, or those of
            // the same classes in a unit a thousand times smaller; read back
            // and saved again, every fitted digit within half the last of them.
            for (const std::vector<MSDGroup>* groups : {&kept.bhattacharya, &kept.saved}) {
                EXPECT_TRUE(KeptWith((*groups)[k].mean * s.perMm, s.decimals)) << (*groups)[k].mean;
                EXPECT_TRUE(KeptWith((*groups)[k].sd * s.perMm, s.decimals)) << (*groups)[k].sd;
            }
            EXPECT_NEAR(kept.saved[k].mean, kept.fitted[k].mean, lastDecimal / 2 * 1.01);
            EXPECT_NEAR(kept.saved[k].sd, kept.fitted[k].sd, lastDecimal / 2 * 1.01);
        }

        // A group whose s.d. would be kept as 0 is refused and nothing is written.
        const QByteArray before = FileBytes(msd);
        SpreadGridModel* grid = reopened.spdNORMSEP->model();
        const QString flat = FormatNumber(0.4 * std::pow(10.0, -s.decimals),
                                          QStringLiteral("0.") + QString(s.decimals + 1, QLatin1Char('0')));
        ASSERT_TRUE(grid->setData(grid->index(0, kSDCol - 1), flat, Qt::EditRole));
        messages->clear();
        QTest::mouseClick(reopened.cmdNORMSEP[frmNORMSEP_Simplex::kSave], Qt::LeftButton);
        EXPECT_TRUE(messages->lastText().startsWith(
            QStringLiteral("The standard deviation of group 1 is 0 when kept with the %1 decimals").arg(s.decimals)))
            << messages->lastText().toStdString();
        EXPECT_EQ(FileBytes(msd), before);

        // The means linked in one series give Loo and K of the cohort.
        SetActiveFilePath(msd);
        frmLinking linking;
        linking.show();
        ASSERT_EQ(linking.plot().x.size(), dates.size());
        for (std::size_t k = 0; k < dates.size(); ++k) {
            const QPoint at = linking.picLinking->toDevice(linking.plot().x[k], linking.plot().y[k]).toPoint();
            QTest::mouseMove(linking.picLinking, at);
            QTest::mouseClick(linking.picLinking, Qt::LeftButton, {}, at);
        }
        ASSERT_EQ(linking.session().links().size(), dates.size() - 1);
        const QString text = PrintedText(linking.cmdLinking[frmLinking::kPrint],
                                         path(QStringLiteral("links_%1_%2.pdf").arg(s.unit).arg(s.classMm)))
                                 .simplified();
        const QRegularExpressionMatch loo =
            QRegularExpression(QStringLiteral("Loo \\(%1\\): (\\S+)").arg(s.unit)).match(text);
        const QRegularExpressionMatch k = QRegularExpression(QStringLiteral("K \\(/yr\\.\\): (\\S+)")).match(text);
        ASSERT_TRUE(loo.hasMatch() && k.hasMatch()) << text.toStdString();
        EXPECT_NEAR(ConvertTextToDouble(loo.captured(1)) / s.perMm, s.fish.looMm, 0.03 * s.fish.looMm)
            << loo.captured(0).toStdString();
        EXPECT_NEAR(ConvertTextToDouble(k.captured(1)), s.fish.k, 0.06 * s.fish.k) << k.captured(0).toStdString();
        kept.loo = loo.captured(1);

        if (s.perMm == 1) {
            mm = kept;
            continue;
        }
        // The same means as the millimetre file's, scaled: within the
        // hundredth of a millimetre both keep, or within the half tenth of a
        // millimetre of the two decimals of a centimetre file of the
        // editors' classes.
        const double apart = (s.decimals == 2 ? 0.05 + 0.005 : 0.01) * 1.001;
        const std::pair<const std::vector<MSDGroup>*, const std::vector<MSDGroup>*> steps[] = {
            {&kept.bhattacharya, &mm.bhattacharya}, {&kept.fitted, &mm.fitted}, {&kept.saved, &mm.saved}};
        for (const auto& [here, there] : steps) {
            ASSERT_EQ(here->size(), there->size());
            for (std::size_t g = 0; g < here->size(); ++g) {
                EXPECT_NEAR((*here)[g].mean, (*there)[g].mean, apart) << g + 1;
                EXPECT_NEAR((*here)[g].sd, (*there)[g].sd, apart) << g + 1;
            }
        }
        // Loo printed with the millimetre file's digits in metres (249.72 mm
        // as 0.24972 m); a means file in centimetres, whose means are whole
        // centimetres and more, with the two decimals it always had.
        const int decimalsMm = mm.loo.section(QLocale().decimalPoint(), 1).size();
        const int decimals = kept.loo.section(QLocale().decimalPoint(), 1).size();
        EXPECT_EQ(decimals, s.perMm == 0.001 ? decimalsMm + 3 : 2) << kept.loo.toStdString();
        if (s.perMm == 0.001) {
            EXPECT_NEAR(ConvertTextToDouble(kept.loo) * 1000, ConvertTextToDouble(mm.loo), 0.0101)
                << kept.loo.toStdString() << " against " << mm.loo.toStdString();
        } else if (s.decimals == 3) {
            // Means kept to the hundredth of a millimetre, as the millimetre
            // file keeps them: Loo within the rounding of its two decimals
            // of a centimetre.
            EXPECT_NEAR(ConvertTextToDouble(kept.loo) * 10, ConvertTextToDouble(mm.loo), 0.0505)
                << kept.loo.toStdString() << " against " << mm.loo.toStdString();
        }
    }
}
