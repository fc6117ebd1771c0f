// The lengths of growth increments and of lengths at age, measured without
// classes, are shown, printed and exported with the digits the file's lengths
// need, as the means editor shows the same means: lengths in metres or
// centimetres below one unit as the same lengths in millimetres, and the
// editors' own decimals (two for increments, three for lengths at age) for
// fish of a centimetre and more; a file opened and saved with nothing typed
// keeps every length as stored.
#include "FishWithoutClasses.h"
#include "OtherEditorFixture.h"
#include "PdfText.h"

#include "common/SpreadGrid.h"
#include "common/SpreadGridModel.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "datafiles/GINWriter.h"
#include "datafiles/LAAWriter.h"
#include "editors/other/frmGIN.h"
#include "editors/other/frmLAA.h"
#include "storage/Database.h"
#include "storage/TemplateFileSave.h"

#include <QLocale>

#include <algorithm>
#include <functional>

namespace {
// The text of a length with `decimals`, in the user's decimal point: what
// the grid is to show for it.
QString Fixed(float length, int decimals)
{
    return QString::number(static_cast<double>(length), 'f', decimals)
        .replace(QLatin1Char('.'), QLocale().decimalPoint());
}

// What an editor shows of its lengths in the grid, the report and the
// export, cell by cell, row by row.
struct ShownLengths {
    QStringList grid, report, exported;
};
} // namespace

TEST_F(OtherEditorTest, GrowthIncrementsAndLengthsAtAgeShowTheDigitsTheirLengthsNeedAndSaveAsStored)
{
    ScopedScriptedResponder responder;
    const auto shown = [this](EditorFrame& w, const std::vector<int>& cols, const QString& name) {
        ShownLengths s;
        const int rows = w.grdData()->MaxRows();
        EXPECT_TRUE(w.GenerateOutput());
        for (int r = 1; r <= rows; ++r)
            for (const int c : cols) {
                s.grid << w.grdData()->model()->DisplayText(c, r);
                s.report << w.grdOutput()->model()->DisplayText(c + 2, 12 + r);
            }
        ScopedScriptedFileDialog dialog;
        const QStringList lines = ExportReport(w, dialog, path(name + "_report"), path(name + "_report.tab"));
        for (int r = 0; r < rows && 12 + r < lines.size(); ++r)
            for (const int c : cols)
                s.exported << lines[12 + r].section(QLatin1Char('\t'), c + 1, c + 1);
        return s;
    };
    const QString ginSql = QStringLiteral("SELECT * FROM \"GIN_Measures\" ORDER BY rowid");
    const QString laaSql = QStringLiteral("SELECT * FROM \"LAA_Measures\" ORDER BY rowid");
    int k = 0;
    for (const FishWithoutClasses& fish : FishSetsWithoutClasses())
        for (std::size_t u = 0; u < kFileUnits.size(); ++u) {
            const FileUnit& unit = kFileUnits[u];
            SCOPED_TRACE(FishTrace(fish, unit));
            const std::array<float, 4> lengths = LengthsIn(fish, unit);
            const QString name = QStringLiteral("fish%1").arg(k++);

            // Two fish tagged at the first and third lengths, caught again at
            // the second and fourth, as the linking of means writes them.
            GINFileContents increments{
                QStringLiteral("Sardinella"),
                QStringLiteral("Bay"),
                QString::fromLatin1(unit.name),
                QStringLiteral("Others/Unknown"),
                QString(),
                {{1, 3, 2001, lengths[0], 1, 9, 2001, lengths[1]}, {1, 3, 2001, lengths[2], 1, 3, 2002, lengths[3]}}};
            const QString gin = path(name + ".gin");
            ASSERT_TRUE(WriteFileFromTemplate(gin, QStringLiteral("GIN"),
                                              [&increments](Database& db) { WriteGINContents(db, increments); }));
            LAAFileContents ages{QStringLiteral("Sardinella"),
                                 QStringLiteral("Bay"),
                                 QDate(2001, 3, 1),
                                 QString::fromLatin1(unit.name),
                                 QStringLiteral("Others/Unknown"),
                                 QStringLiteral("years"),
                                 QString(),
                                 {}};
            for (std::size_t i = 0; i < lengths.size(); ++i)
                ages.records.push_back({0.5 * static_cast<double>(i + 1), lengths[i], 1});
            const QString laa = path(name + ".laa");
            ASSERT_TRUE(WriteFileFromTemplate(laa, QStringLiteral("LAA"),
                                              [&ages](Database& db) { WriteLAAContents(db, ages); }));

            const struct {
                const char* type;
                const QString& file;
                const QString& sql;
                std::function<EditorFrame&(const QString&)> open;
                std::vector<int> cols; // the lengths, first to fourth, row by row
                int decimals;          // the editor's own, kept where they suffice
            } editors[] = {
                {"GIN",
                 gin,
                 ginSql,
                 [this](const QString& f) -> EditorFrame& { return openEditor<frmGIN>(f); },
                 {4, 8},
                 2},
                {"LAA",
                 laa,
                 laaSql,
                 [this](const QString& f) -> EditorFrame& { return openEditor<frmLAA>(f); },
                 {2},
                 3},
            };
            for (const auto& e : editors) {
                SCOPED_TRACE(e.type);
                const int decimals = std::max(e.decimals, fish.decimals[u]);
                QStringList expected;
                for (const float length : lengths)
                    expected << Fixed(length, decimals);
                const std::vector<QVariantList> stored = rows(e.file, e.sql);
                const QByteArray before = BytesApartFromCommitCounters(e.file);
                EditorFrame& w = e.open(e.file);
                const ShownLengths s = shown(w, e.cols, name + e.type);
                EXPECT_EQ(s.grid, expected);
                EXPECT_EQ(s.report, expected);
                EXPECT_EQ(s.exported, expected);
                // Printed likewise (fish of a few millimetres in metres).
                if (unit.perMm == 0.001 && fish.lengthsMm[0] == 0.91 && CanReadPdfText()) {
                    const QString pdf = path(name + e.type + ".pdf");
                    ExpectPrintedAsPdf(w, pdf, w.Layout().printJobName);
                    const QString printed = PdfText(pdf);
                    for (const QString& text : expected)
                        EXPECT_TRUE(printed.contains(text)) << text.toStdString() << "\n" << printed.toStdString();
                }
                // Saved with nothing typed: as it was written.
                responder->clear();
                EXPECT_TRUE(w.SaveFile()) << responder->lastText().toStdString();
                EXPECT_TRUE(responder->messages().empty()) << responder->lastText().toStdString();
                EXPECT_EQ(rows(e.file, e.sql), stored);
                EXPECT_EQ(BytesApartFromCommitCounters(e.file), before);
            }
        }
}
