// One cohort sampled every second month, written in millimetres, in metres
// and in centimetres, taken through Bhattacharya's method, NORMSEP and the
// linking of means as a user takes it: the groups kept and saved, the means
// file reopened and saved again, the growth estimated from the linked means.
// The same data in millimetres and in metres give the same results, scaled;
// the file in centimetres, of classes the editors make, keeps its two
// decimals.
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
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace {
constexpr double kLooMm = 250, kK = 0.3; // von Bertalanffy growth, t0 at 1 January 2000
constexpr double kLowestMm = 40, kHighestMm = 200;
constexpr double kFish = 20000; // per sample

struct Scale {
    const char* unit;
    double perMm;   // units of the file in a millimetre
    double classMm; // class width in millimetres
    int decimals;   // of a group's mean and s.d. as kept and saved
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

double MeanMm(const QDate& date)
{
    return kLooMm * (1 - std::exp(-kK * QDate(2000, 1, 1).daysTo(date) / 365.0));
}

double SdMm(double mean)
{
    return 0.06 * mean;
}

// The expected number of fish of each class, rounded to whole fish: the
// same frequencies in every unit, only the lengths scaled.
QString WriteCohort(const QString& folder, const Scale& s)
{
    const std::vector<QDate> dates = SampleDates();
    const int classes = static_cast<int>(std::lround((kHighestMm - kLowestMm) / s.classMm));
    LFQHeader h;
    h.SpeciesName = QStringLiteral("Rastrelliger");
    h.OtherID = QStringLiteral("Purse seine");
    h.Unit = QString::fromLatin1(s.unit);
    h.ClassInterval = s.classMm * s.perMm;
    h.SmallestML = (kLowestMm + s.classMm / 2) * s.perMm;
    h.NumClasses = classes;
    h.NumSamples = static_cast<int>(dates.size());
    Array2<double> f(1, h.NumSamples, 1, classes, 0.0);
    std::vector<SampleDate> sampleDates;
    for (int k = 1; k <= h.NumSamples; ++k) {
        const QDate& d = dates[static_cast<std::size_t>(k - 1)];
        sampleDates.push_back({d.year(), d.month(), d.day()});
        const double mean = MeanMm(d), sd = SdMm(mean);
        for (int c = 1; c <= classes; ++c) {
            const double lower = kLowestMm + (c - 1) * s.classMm;
            f(k, c) = std::nearbyint(
                kFish * (ComputeNormalCdf(lower + s.classMm, mean, sd) - ComputeNormalCdf(lower, mean, sd)));
        }
    }
    const QString path = CopyTemplateTo(QStringLiteral("LFQ"), folder, QStringLiteral("cohort_") + s.unit);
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
            const double mean = MeanMm(dates[k]), sd = SdMm(mean);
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
    const Scale scales[] = {{"mm", 1, 2, 2}, {"m", 0.001, 2, 5}, {"cm", 0.1, 5, 2}};
    std::map<std::string, std::vector<MSDGroup>> kept;
    for (const Scale& s : scales) {
        SCOPED_TRACE(s.unit);
        const QString lfq = WriteCohort(dir_.path(), s);
        const QString msd = MSDPathForLFQ(lfq);
        ASSERT_NO_FATAL_FAILURE(separateByBhattacharya(lfq, s));
        const std::vector<MSDGroup> bhattacharya = StoredGroups(msd, s);

        // NORMSEP fits the groups again and saves every digit; reopened, the
        // window shows them as kept and saves them again.
        std::vector<MSDGroup> fitted;
        {
            frmNORMSEP_Simplex w;
            w.show();
            ASSERT_NO_FATAL_FAILURE(saveByNormsep(w, true));
            fitted = StoredGroups(msd, s);
        }
        frmNORMSEP_Simplex reopened;
        reopened.show();
        ASSERT_NO_FATAL_FAILURE(saveByNormsep(reopened, false));
        const std::vector<MSDGroup> saved = StoredGroups(msd, s);

        const std::vector<QDate> dates = SampleDates();
        ASSERT_EQ(bhattacharya.size(), dates.size());
        ASSERT_EQ(fitted.size(), dates.size());
        ASSERT_EQ(saved.size(), dates.size());
        const double halfClass = s.classMm / 2, lastDecimal = std::pow(10.0, -s.decimals) / s.perMm;
        const std::vector<MSDGroup>* const everyStep[] = {&bhattacharya, &fitted, &saved};
        for (std::size_t k = 0; k < dates.size(); ++k) {
            SCOPED_TRACE(k + 1);
            const double mean = MeanMm(dates[k]);
            for (const std::vector<MSDGroup>* groups : everyStep) {
                EXPECT_NEAR((*groups)[k].mean, mean, halfClass);
                EXPECT_NEAR((*groups)[k].sd, SdMm(mean), halfClass);
            }
            // Kept with the decimals of the file's classes: two, or those of
            // classes of 0.002 m; read back and saved again, every fitted
            // digit within half the last of them.
            for (const std::vector<MSDGroup>* groups : {everyStep[0], everyStep[2]}) {
                EXPECT_TRUE(KeptWith((*groups)[k].mean * s.perMm, s.decimals)) << (*groups)[k].mean;
                EXPECT_TRUE(KeptWith((*groups)[k].sd * s.perMm, s.decimals)) << (*groups)[k].sd;
            }
            EXPECT_NEAR(saved[k].mean, fitted[k].mean, lastDecimal / 2 * 1.01);
            EXPECT_NEAR(saved[k].sd, fitted[k].sd, lastDecimal / 2 * 1.01);
        }
        kept[s.unit] = saved;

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
        const QString text =
            PrintedText(linking.cmdLinking[frmLinking::kPrint], path(QStringLiteral("links_") + s.unit + ".pdf"))
                .simplified();
        const QRegularExpressionMatch loo =
            QRegularExpression(QStringLiteral("Loo \\(%1\\): (\\S+)").arg(s.unit)).match(text);
        const QRegularExpressionMatch k = QRegularExpression(QStringLiteral("K \\(/yr\\.\\): (\\S+)")).match(text);
        ASSERT_TRUE(loo.hasMatch() && k.hasMatch()) << text.toStdString();
        EXPECT_NEAR(ConvertTextToDouble(loo.captured(1)) / s.perMm, kLooMm, 0.01 * kLooMm)
            << loo.captured(0).toStdString();
        EXPECT_NEAR(ConvertTextToDouble(k.captured(1)), kK, 0.01 * kK) << k.captured(0).toStdString();
    }
    // Millimetres and metres: the same means, scaled, within half a class.
    const std::vector<MSDGroup>& mm = kept["mm"];
    const std::vector<MSDGroup>& m = kept["m"];
    ASSERT_EQ(mm.size(), m.size());
    for (std::size_t k = 0; k < mm.size(); ++k) {
        EXPECT_NEAR(m[k].mean, mm[k].mean, 1.0) << k + 1;
        EXPECT_NEAR(m[k].sd, mm[k].sd, 1.0) << k + 1;
    }
}
