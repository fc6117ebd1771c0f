// Saves killed at every step of the write: a bitmap saved over a large
// bitmap and over a data file, a report printed into a PDF file over an
// older one, the three probability files of the gillnet selection, and an
// editor's Save As over an older file. The
// save runs in a child process that ends (as a kill) at the n-th step of the
// write routine, for every n until a save goes through (KilledSave.h); some
// at every call of the database engine that changes a file as well, which
// kills the engine's own transaction half-way through its commit.
#include "EditorTestSupport.h"
#include "HostileFilesFixture.h"
#include "ScenarioFiles.h"
#include "ScenarioParts.h"
#include "ScenarioShown.h"
#include "WriteSteps.h"

#include "core/MessageService.h"
#include "core/ReplaceConsent.h"
#include "datafiles/FileTemplates.h"
#include "datafiles/PRBWriter.h"
#include "editors/other/frmXYF.h"
#include "graphics/PictureArea.h"
#include "graphics/PrintDialogService.h"
#include "storage/Database.h"
#include "storage/InPlaceWrite.h"
#include "storage/TemplateFileSave.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTest>

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class KilledSavesTest : public TempDirTest {
protected:
    void killAtEveryStep(KilledSaveCase& c)
    {
        c.observeSteps = ObserveWriteSteps;
        if (!c.read)
            c.read = [](const QString&) {};
        KillAtEveryStep(c, dir_.path());
    }
};

// A picture of w x h pixels, in a pattern of its own (seed).
QImage Pattern(int w, int h, int seed)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((x * seed) & 255, (y + seed) & 255, (x ^ y) & 255));
    return image;
}

TEST_F(KilledSavesTest, ABitmapSavedOverABitmapOrADataFileIsWholeOldOrNewAtEveryKill)
{
    ScopedScriptedResponder messages; // the replace question, answered Yes (the default)
    PictureArea picture;
    picture.setPicture(Pattern(900, 700, 3));
    const QImage newImage = picture.image().convertToFormat(QImage::Format_RGB32);
    for (const bool overDataFile : {false, true}) {
        const QString name = overDataFile ? QStringLiteral("catch.lfq") : QStringLiteral("plot.bmp");
        KilledSaveCase c;
        c.name = overDataFile ? "bitmap over a grouped file" : "bitmap over a large bitmap";
        c.targets = {name};
        c.old = [&](const QString& folder) {
            if (overDataFile)
                ASSERT_TRUE(QFile::copy(WriteLfq(folder, QStringLiteral("source")), QDir(folder).filePath(name)));
            else
                ASSERT_TRUE(Pattern(1600, 1200, 7).save(QDir(folder).filePath(name), "BMP"));
        };
        c.save = [&](const QString& folder, const std::function<void()>&) {
            QString error;
            EXPECT_TRUE(picture.saveBitmap(QDir(folder).filePath(name), &error)) << error.toStdString();
        };
        c.held = [&](const QString& file, const QByteArray& old) {
            const QByteArray now = Bytes(file);
            if (now == old)
                return Held::Old;
            QImage read;
            return read.loadFromData(now, "BMP") && read.convertToFormat(QImage::Format_RGB32) == newImage
                       ? Held::New
                       : Held::Other;
        };
        killAtEveryStep(c);
    }
}

TEST_F(KilledSavesTest, AReportPrintedIntoAPdfFileIsWholeOldOrNewAtEveryKill)
{
    ScopedScriptedResponder messages; // answered Yes
    KilledSaveCase c;
    c.name = "PDF over an older PDF";
    c.targets = {QStringLiteral("report.pdf")};
    c.old = [](const QString& folder) {
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QDir(folder).filePath(QStringLiteral("report.pdf")));
        QPainter painter(&printer);
        painter.drawText(100, 100, QStringLiteral("last year's report"));
    };
    c.save = [](const QString& folder, const std::function<void()>& midWrite) {
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QDir(folder).filePath(QStringLiteral("report.pdf")));
        QString error;
        EXPECT_TRUE(PrintOntoOutput(
            printer,
            [&](QPrinter& onto) {
                QPainter painter(&onto);
                for (int page = 0; page < 3; ++page) {
                    if (page > 0)
                        onto.newPage();
                    painter.drawText(100, 100, QStringLiteral("this year's report, page %1").arg(page + 1));
                    if (page == 1)
                        midWrite(); // two pages written, the third not yet
                }
                return painter.end();
            },
            &error))
            << error.toStdString();
        // The printer keeps the name the user chose.
        EXPECT_EQ(printer.outputFileName(), QDir(folder).filePath(QStringLiteral("report.pdf")));
    };
    c.held = [](const QString& file, const QByteArray& old) {
        const QByteArray now = Bytes(file);
        if (now == old)
            return Held::Old;
        // A complete PDF file: its end-of-file mark is written last.
        return now.startsWith("%PDF-") && now.trimmed().endsWith("%%EOF") ? Held::New : Held::Other;
    };
    killAtEveryStep(c);
}

PRBFileContents Probabilities(float scale)
{
    PRBFileContents c;
    c.Speciesname = QStringLiteral("Oreochromis");
    c.Unit_Of_Measurement = QStringLiteral("cm");
    c.Remarks = QStringLiteral("Estimated from multiple gillnet survey.");
    for (int i = 0; i < 30; ++i)
        c.records.push_back({5.0 + i, scale * static_cast<float>(i) / 30.0f});
    return c;
}

// The gillnet selection's three probability files in folder, their
// probabilities scaled by scale, 2 scale and 3 scale.
const QStringList kGillnet = {QStringLiteral("gill.prb"), QStringLiteral("gill1.prb"), QStringLiteral("gill2.prb")};
std::vector<PRBFileToWrite> GillnetFiles(const QString& folder, float scale)
{
    std::vector<PRBFileToWrite> set;
    for (int k = 0; k < 3; ++k)
        set.push_back({QDir(folder).filePath(kGillnet[k]), Probabilities(scale * static_cast<float>(k + 1))});
    return set;
}

// In the rollback mode the engine's own transaction over the three files
// makes them all old or all new; in write-ahead-log mode, the program's
// record of the set, from which the next read finishes it.
TEST_F(KilledSavesTest, TheThreeGillnetFilesAreAllOldOrAllNewAtEveryKill)
{
    for (const bool logMode : {false, true}) {
        SCOPED_TRACE(logMode ? "write-ahead-log mode" : "rollback mode");
        ScopedScriptedResponder messages; // answered Yes
        const QStringList names = kGillnet;
        constexpr float kOld = 0.1f, kNew = 0.2f;
        const auto files = GillnetFiles;
        KilledSaveCase c;
        c.name =
            logMode ? "gillnet's three probability files, write-ahead-log mode" : "gillnet's three probability files";
        c.targets = names;
        c.old = [&](const QString& folder) {
            ASSERT_TRUE(WritePRBFiles(files(folder, kOld), ComputedFrom::NoFile()));
            if (logMode)
                for (const QString& name : names)
                    Alter(QDir(folder).filePath(name), {QStringLiteral("PRAGMA journal_mode = WAL")});
        };
        c.save = [&](const QString& folder, const std::function<void()>&) {
            QString error;
            EXPECT_TRUE(WritePRBFiles(files(folder, kNew), ComputedFrom::NoFile(), &error)) << error.toStdString();
        };
        c.held = [&](const QString& file, const QByteArray& old) {
            // Its old bytes, with no commit in its log since.
            if (Bytes(file) == old && QFileInfo(file + QStringLiteral("-wal")).size() <= 0)
                return Held::Old;
            // The file as it lies, with the commits in its log, read through a
            // copy so that nothing is settled.
            const int k = names.indexOf(QFileInfo(file).fileName());
            const QString copy = file + QStringLiteral(".look");
            for (const QString& f : {copy, copy + QStringLiteral("-wal"), copy + QStringLiteral("-shm")})
                QFile::remove(f);
            QFile::copy(file, copy);
            if (QFileInfo(file + QStringLiteral("-wal")).size() > 0)
                QFile::copy(file + QStringLiteral("-wal"), copy + QStringLiteral("-wal"));
            Held held = Held::Other;
            try {
                Database db(copy, Database::Mode::ReadOnly);
                Statement check = db.prepare(QStringLiteral("PRAGMA integrity_check"));
                const bool whole = check.step() && check.value(0).toString() == QLatin1String("ok");
                Statement st =
                    db.prepare(QStringLiteral("SELECT \"Probability\" FROM \"PRB_Measures\" ORDER BY rowid"));
                std::vector<double> p;
                while (st.step())
                    p.push_back(st.value(0).toDouble());
                const PRBFileContents expected = Probabilities(kNew * static_cast<float>(k + 1));
                if (whole && p.size() == expected.records.size() &&
                    p.back() == static_cast<double>(expected.records.back().Probability))
                    held = Held::New;
            } catch (const DatabaseError&) {
            }
            for (const QString& f : {copy, copy + QStringLiteral("-wal"), copy + QStringLiteral("-shm")})
                QFile::remove(f);
            return held;
        };
        // A window's read of one of the three.
        c.read = [](const QString& file) { Database db(file, Database::Mode::ReadOnly); };
        killAtEveryStep(c);
    }
}

// The records of one table of a data file, in stored order, each value with
// 17 digits.
QStringList Records(const QString& file, const QString& sql)
{
    QStringList lines;
    Database db(file, Database::Mode::ReadOnly);
    for (const QVariantList& row : db.rows(sql)) {
        QStringList values;
        for (const QVariant& v : row)
            values << (v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 17) : v.toString());
        lines << values.join(QLatin1Char(' '));
    }
    return lines;
}

// What a target holds after a killed Save As: its old bytes, or, read
// through a copy (so that nothing beside it is settled; with its log, in
// write-ahead-log mode, and with the journal of a write killed within its
// commit, which the read of the copy settles as the engine would), the new
// content when isNew says so, or the old when isOld does (a file in that
// mode whose log holds no commit of the save).
Held HeldByCopy(const QString& file, const QByteArray& old, const std::function<bool(const QString& copy)>& isNew,
                const std::function<bool(const QString& copy)>& isOld = {})
{
    const QString log = file + QStringLiteral("-wal");
    const QString journal = file + QStringLiteral("-journal");
    if (FileBytes(file) == old && QFileInfo(log).size() <= 0)
        return Held::Old;
    const QString copy = file + QStringLiteral(".look");
    const QStringList copies = {copy, copy + QStringLiteral("-wal"), copy + QStringLiteral("-shm"),
                                copy + QStringLiteral("-journal")};
    for (const QString& f : copies)
        QFile::remove(f);
    QFile::copy(file, copy);
    if (QFileInfo(log).size() > 0)
        QFile::copy(log, copies[1]);
    if (QFileInfo(journal).size() > 0)
        QFile::copy(journal, copies[3]);
    Held held = Held::Other;
    try {
        if (Database(copy, Database::Mode::ReadOnly).scalar(QStringLiteral("PRAGMA integrity_check")).toString() ==
            QLatin1String("ok")) {
            if (isNew(copy))
                held = Held::New;
            else if (isOld && isOld(copy))
                held = Held::Old;
        }
    } catch (const DatabaseError&) {
    }
    for (const QString& f : copies)
        QFile::remove(f);
    return held;
}

// An editor's Save As over an older file of the same name, the window's
// edits pending: the scenario editor's (title, a pair's selection and a
// catch typed; another pair's records, which it does not show, stored) and
// the XY editor's. The target holds its old content or the window's whole
// document, never the stored file without the edits.
TEST_F(KilledSavesTest, AnEditorsSaveAsIsWholeOldOrNewAtEveryKill)
{
    ScopedScriptedResponder messages; // the replace question, answered Yes
    // Sardine caught by Trawl and by Gillnet, the files the scenario names
    // shared by every kill.
    const QString data = path(QStringLiteral("data"));
    ASSERT_TRUE(QDir().mkpath(data));
    const QString sardine = WriteSardineTable(QDir(data).filePath(QStringLiteral("sardine.spc")));
    std::vector<ScenarioEntry> fleets;
    for (const char* name : {"Trawl", "Gillnet"}) {
        const QString file = QDir(data).filePath(QString::fromLatin1(name).toLower() + QStringLiteral(".flt"));
        ASSERT_TRUE(PutFleetFile(file, {QString::fromLatin1(name), QStringLiteral("r")}));
        fleets.push_back({QString::fromLatin1(name), file});
    }
    const QString gillnetPair[2] = {
        QStringLiteral("SELECT * FROM \"Selection\" WHERE \"Fleet\" = 'Gillnet' ORDER BY rowid"),
        QStringLiteral("SELECT * FROM \"Catches\" WHERE \"Fleet\" = 'Gillnet' ORDER BY rowid")};
    // What the window showed when its save went through, and the records of
    // the pair it does not show.
    ScenarioShown shown;
    QStringList notShown;
    KilledSaveCase scenario;
    scenario.name = "scenario editor's Save As";
    scenario.targets = {QStringLiteral("saved.SCE")};
    scenario.old = [&](const QString& folder) {
        const QString source = CopyTemplateTo(QStringLiteral("SCE"), folder, QStringLiteral("fishery"));
        PutScenarioHeader(source, {QStringLiteral("Coast"), QStringLiteral("two fleets")});
        PutScenarioSpecies(source, {{QStringLiteral("Sardine"), sardine}});
        PutScenarioFleets(source, fleets);
        std::vector<CatchRecord> trawl, gillnet;
        for (int g = 0; g < 6; ++g) {
            trawl.push_back({12.5 + 5 * g, 1.0 + g});
            gillnet.push_back({12.5 + 5 * g, 0.25 * (g + 1)});
        }
        PutScenarioPair(source, QStringLiteral("Trawl"), QStringLiteral("Sardine"), {15, 20, 30, 40}, trawl);
        PutScenarioPair(source, QStringLiteral("Gillnet"), QStringLiteral("Sardine"),
                        {12.25, 16.5, kNegligibleR75, kNegligibleR50}, gillnet);
        const QString target = CopyTemplateTo(QStringLiteral("SCE"), folder, QStringLiteral("saved"));
        PutScenarioHeader(target, {QStringLiteral("Last year's"), QStringLiteral("old")});
    };
    scenario.save = [&](const QString& folder, const std::function<void()>&) {
        // The window is not shown: a forked process draws nothing.
        frmScenario w;
        w.SetCaption(QDir(folder).filePath(QStringLiteral("fishery.SCE")));
        ASSERT_TRUE(w.OpenFile()) << messages->lastText().toStdString();
        w.tabSCE->setCurrentIndex(1);
        QTest::keyClick(w.cmbSCE[1], Qt::Key_Down); // Trawl, of the one species
        ASSERT_EQ(w.txtSCE[2]->text(), "15.00");
        TypeInto(w.txtSCE[2], QStringLiteral("16"));
        ASSERT_TRUE(TypeCell(*w.grdData(), 2, 3, QStringLiteral("8")));
        w.tabSCE->setCurrentIndex(0);
        TypeInto(w.txtSCE[0], QStringLiteral("This year's"));
        shown = ShownBy(w);
        notShown = Records(w.Caption(), gillnetPair[0]) + Records(w.Caption(), gillnetPair[1]);
        EXPECT_TRUE(w.SaveFileAs(QDir(folder).filePath(QStringLiteral("saved.SCE"))))
            << messages->lastText().toStdString();
        EXPECT_FALSE(w.HasUnsavedChanges());
    };
    scenario.held = [&](const QString& file, const QByteArray& old) {
        return HeldByCopy(file, old, [&](const QString& copy) {
            return ScenarioDifference(copy, shown).isEmpty() &&
                   Records(copy, gillnetPair[0]) + Records(copy, gillnetPair[1]) == notShown;
        });
    };
    scenario.read = [](const QString& file) {
        try {
            ReadScenario(file);
        } catch (const DatabaseError&) {
        }
    };

    KilledSaveCase xy;
    xy.name = "XY editor's Save As";
    xy.targets = {QStringLiteral("saved.XYF")};
    const QString points = QStringLiteral("SELECT \"X\", \"Y\" FROM \"XYF_Measures\" ORDER BY rowid");
    xy.old = [](const QString& folder) {
        for (const char* name : {"first", "saved"}) {
            const QString file = CopyTemplateTo(QStringLiteral("XYF"), folder, QLatin1String(name));
            Database db(file);
            db.execute(QStringLiteral("INSERT INTO \"XYF\" VALUES (?, 'Age', 'Length', '')"), {QLatin1String(name)});
            db.execute(QStringLiteral("INSERT INTO \"XYF_Measures\" VALUES (1, 10), (2, 20)"));
        }
    };
    xy.save = [&](const QString& folder, const std::function<void()>&) {
        frmXYF w;
        w.SetCaption(QDir(folder).filePath(QStringLiteral("first.XYF")));
        ASSERT_TRUE(w.OpenFile()) << messages->lastText().toStdString();
        ASSERT_TRUE(TypeCell(*w.grdData(), 2, 2, QStringLiteral("25")));
        EXPECT_TRUE(w.SaveFileAs(QDir(folder).filePath(QStringLiteral("saved.XYF"))));
        EXPECT_TRUE(w.IsSaved());
    };
    xy.held = [&](const QString& file, const QByteArray& old) {
        return HeldByCopy(file, old, [&](const QString& copy) {
            return Records(copy, QStringLiteral("SELECT \"Graph_Title\" FROM \"XYF\"")) == QStringList{"first"} &&
                   Records(copy, points) == QStringList({"1 10", "2 25"});
        });
    };
    xy.read = [](const QString& file) { Database db(file, Database::Mode::ReadOnly); };

    // The same over an older file in write-ahead-log mode: the save's
    // transaction in the file commits into its log.
    KilledSaveCase xyLog = xy;
    xyLog.name = "XY editor's Save As, write-ahead-log mode";
    xyLog.old = [&](const QString& folder) {
        xy.old(folder);
        Alter(QDir(folder).filePath(QStringLiteral("saved.XYF")), {QStringLiteral("PRAGMA journal_mode = WAL")});
    };
    xyLog.held = [&](const QString& file, const QByteArray& old) {
        const auto holds = [&](const char* title, const QStringList& measures) {
            return [=](const QString& copy) {
                return Records(copy, QStringLiteral("SELECT \"Graph_Title\" FROM \"XYF\"")) == QStringList{title} &&
                       Records(copy, points) == measures;
            };
        };
        return HeldByCopy(file, old, holds("first", {"1 10", "2 25"}), holds("saved", {"1 10", "2 20"}));
    };

    for (KilledSaveCase* c : {&scenario, &xy, &xyLog}) {
        SCOPED_TRACE(c->name);
        killAtEveryStep(*c);
    }
}

// A copy over an existing data file, which moves the source's pages into
// the target through the engine's copy in one transaction of the target's
// own: a larger file over a smaller one and a smaller over a larger (whose
// pages beyond the new end the journal keeps), in either journal mode, and
// one several times the copy's cache (which spills pages into the target
// before its first page, again and again), killed at each step of the save
// and at every write of the engine into the target. The target holds its old content or
// the source's, whole; the next read undoes the copy's journal as the
// file's own, keeping no copy of the file as found.
TEST_F(KilledSavesTest, ACopyOverAnExistingDataFileIsWholeOldOrNewAtEveryWriteIntoIt)
{
    const QString content = QStringLiteral("SELECT \"Remarks\", count(*), sum(\"Frequency\") FROM \"Grouped_LF\", "
                                           "\"GLF_Measures\"");
    const auto grouped = [](const QString& file, const char* remarks, int rows) {
        CopyTemplate(QStringLiteral("LFQ"), file);
        Database db(file);
        Transaction t(db);
        db.execute(QStringLiteral("INSERT INTO \"Grouped_LF\" VALUES ('Sardinella', '', 'cm', 'TL', 10, 1, ?1)"),
                   {QString::fromLatin1(remarks)});
        db.execute(QStringLiteral("WITH RECURSIVE r(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM r WHERE i + 1 < ?1) "
                                  "INSERT INTO \"GLF_Measures\" SELECT 1 + i / 200, 10 + i % 200, i % 89 FROM r"),
                   {rows});
        t.commit();
    };
    struct Row {
        const char* name;
        int sourceRows, targetRows;
        bool logMode;
        std::int64_t cacheBytes = 0; // the copy's cache made this small (0: as it is)
    };
    const Row rows[] = {{"a larger file over a smaller one", 3000, 300, false},
                        {"a smaller file over a larger one", 300, 3000, false},
                        {"a larger file over a smaller one, write-ahead-log mode", 3000, 300, true},
                        {"a smaller file over a larger one, write-ahead-log mode", 300, 3000, true},
                        {"a file several times the copy's cache over another", 400000, 300000, false, 1 << 20}};
    const std::int64_t cacheBytes = PageCopyCacheBytes();
    const auto cacheAsItWas = qScopeGuard([&] { PageCopyCacheBytes() = cacheBytes; });
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PageCopyCacheBytes() = row.cacheBytes != 0 ? row.cacheBytes : cacheBytes;
        // The files, built once and copied into each folder.
        const QString source = dir_.filePath(QStringLiteral("source-%1.lfq").arg(row.sourceRows));
        const QString target = dir_.filePath(QStringLiteral("target-%1.lfq").arg(row.targetRows));
        if (!QFile::exists(source))
            grouped(source, "the source", row.sourceRows);
        if (!QFile::exists(target))
            grouped(target, "the target", row.targetRows);
        QStringList sourceHolds;
        KilledSaveCase copy;
        copy.name = row.name;
        copy.targets = {QStringLiteral("target.lfq")};
        copy.old = [&](const QString& folder) {
            ASSERT_TRUE(QFile::copy(source, QDir(folder).filePath(QStringLiteral("source.lfq"))));
            ASSERT_TRUE(QFile::copy(target, QDir(folder).filePath(QStringLiteral("target.lfq"))));
            if (row.logMode)
                Alter(QDir(folder).filePath(QStringLiteral("target.lfq")),
                      {QStringLiteral("PRAGMA journal_mode = WAL")});
            sourceHolds = Records(QDir(folder).filePath(QStringLiteral("source.lfq")), content);
        };
        copy.save = [](const QString& folder, const std::function<void()>& midWrite) {
            const QString target = QDir(folder).filePath(QStringLiteral("target.lfq"));
            TickAtEveryEngineFileChange(midWrite, target);
            RecordReplaceConsent(target);
            QString error;
            EXPECT_TRUE(CopyFileReplacing(QDir(folder).filePath(QStringLiteral("source.lfq")), target, &error))
                << error.toStdString();
        };
        copy.held = [&](const QString& file, const QByteArray& old) {
            return HeldByCopy(
                file, old, [&](const QString& look) { return Records(look, content) == sourceHolds; },
                [&](const QString& look) {
                    return Records(look, content) != sourceHolds &&
                           Records(look, content).join(QString()).startsWith(QStringLiteral("the target"));
                });
        };
        copy.read = [](const QString& file) {
            ScopedScriptedResponder messages;
            try {
                Database db(file, Database::Mode::ReadOnly);
            } catch (const DatabaseError&) {
            }
            for (const auto& said : messages->messages())
                EXPECT_FALSE(said.text.contains(QStringLiteral("cannot be told"))) << said.text.toStdString();
            EXPECT_EQ(QDir(QFileInfo(file).path()).entryList({QStringLiteral("*.before-recovery*")}, QDir::Files),
                      QStringList());
        };
        killAtEveryStep(copy);
    }
}

// What the database engine makes of a file with the journal beside it (and
// the super-journal that names, where it still is): a copy of both in a
// folder of its own, read by a connection of the engine that may write, which
// undoes a hot journal as any program of the engine would; its tables, each
// with the statement that made it and its rows, in text. Empty when the
// engine cannot read it.
QString EngineContent(const QString& file, const QString& scratch)
{
    QDir(scratch).removeRecursively();
    QDir().mkpath(scratch);
    const QString copy = QDir(scratch).filePath(QFileInfo(file).fileName());
    for (const char* suffix : {"", "-journal", "-wal"})
        if (QFileInfo(file + suffix).size() > 0)
            QFile::copy(file + suffix, copy + suffix);
    const QString content = EngineContentInPlace(copy);
    QDir(scratch).removeRecursively();
    return content;
}

// What a target holds, by what the engine makes of it: its old content (of
// its old bytes), the new one (what the same save left in the reference
// folder), or anything else.
Held HeldByTheEngine(const QString& file, const QByteArray& old, const QString& reference, const QString& scratch)
{
    const QString oldFile = scratch + QStringLiteral("-old/") + QFileInfo(file).fileName();
    QDir().mkpath(QFileInfo(oldFile).path());
    WriteFileBytes(oldFile, old);
    const QString oldContent = EngineContent(oldFile, scratch);
    QDir(QFileInfo(oldFile).path()).removeRecursively();
    const QString now = EngineContent(file, scratch);
    if (!now.isEmpty() && now == oldContent)
        return Held::Old;
    return !now.isEmpty() && now == EngineContent(QDir(reference).filePath(QFileInfo(file).fileName()), scratch)
               ? Held::New
               : Held::Other;
}

// The names in folder that a settle keeps or the engine leaves: copies kept
// of a file as found, hot journals of the files (not of the program's
// building files, whose sweep waits a minute), super-journals (but one that
// lists no journal yet, which is left for a minute as building files are:
// its transaction may be writing it).
QStringList KeptOrLeft(const QString& folder)
{
    QStringList found;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        const QString path = QDir(folder).filePath(name);
        if (name.contains(QStringLiteral(".tanvo")))
            continue;
        if (name.contains(QStringLiteral(".before-recovery")) ||
            (IsSuperJournalName(name) && QFileInfo(path).size() > 0) ||
            (name.endsWith(QStringLiteral("-journal")) && !FileBytes(path).isEmpty() &&
             FileBytes(path).left(1) != QByteArray(1, '\0')))
            found << name;
    }
    return found;
}

// An editor's Save As over a file that the editor's reader refuses, in
// either journal mode: another type under the name (a grouped file of many
// pages), and an older layout of the type without a field. Killed at every
// call of the engine that changes a file, also half-way through its
// transaction in the target: in the rollback mode while the engine's journal
// is hot, in write-ahead-log mode once frames of the transaction, or its
// spilled pages, are in the log but its commit is not. The target is its old
// content or the new, as the engine makes it, at every kill. The next read
// lets the save's journal or log go as the engine does (a journal is the
// program's own: nothing kept, nothing said of whose it was; a log without
// the commit changes nothing, and the engine reads the file through it) and
// then refuses the old content for what it is, never saying that what lies
// beside it does not belong to it; the Save As over it, asked and answered
// Yes, goes through.
TEST_F(KilledSavesTest, ASaveAsOverAFileTheReaderRefusesKilledInItsCommitIsUndoneAndSavedOver)
{
    ScopedScriptedResponder messages; // the replace question, answered Yes
    const QString points = QStringLiteral("SELECT \"X\", \"Y\" FROM \"XYF_Measures\" ORDER BY rowid");
    const struct Case {
        const char* name;
        std::function<void(const QString& target)> old;
        const char* refusal; // what the read of the old content says of it
    } cases[] = {
        {"Save As over a grouped file under the name",
         [](const QString& target) {
             const QString grouped = WriteLargeLfq(QFileInfo(target).path(), QStringLiteral("grouped"));
             ASSERT_TRUE(QFile::rename(grouped, target));
         },
         "XYF"},
        {"Save As over an older layout without a field",
         [](const QString& target) {
             const QString file =
                 CopyTemplateTo(QStringLiteral("XYF"), QFileInfo(target).path(), QStringLiteral("old"));
             Alter(file, {QStringLiteral("INSERT INTO \"XYF\" VALUES ('old', 'Age', 'Length', 'r')"),
                          QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                                         "3000) INSERT INTO \"XYF_Measures\" SELECT i, 2 * i FROM n"),
                          QStringLiteral("ALTER TABLE \"XYF\" DROP COLUMN \"Remarks\"")});
             ASSERT_TRUE(QFile::rename(file, target));
         },
         "Remarks"},
    };
    for (const bool logMode : {false, true})
        for (const Case& kind : cases) {
            const std::string name = std::string(kind.name) + (logMode ? ", write-ahead-log mode" : "");
            SCOPED_TRACE(name);
            KilledSaveCase c;
            c.name = name.c_str();
            c.everyFileChange = true;
            c.targets = {QStringLiteral("saved.XYF")};
            c.old = [&](const QString& folder) {
                const QString first = CopyTemplateTo(QStringLiteral("XYF"), folder, QStringLiteral("first"));
                Alter(first, {QStringLiteral("INSERT INTO \"XYF\" VALUES ('first', 'Age', 'Length', '')"),
                              QStringLiteral("INSERT INTO \"XYF_Measures\" VALUES (1, 10), (2, 20)")});
                const QString target = QDir(folder).filePath(QStringLiteral("saved.XYF"));
                kind.old(target);
                if (logMode)
                    UseLog(target);
            };
            c.save = [&](const QString& folder, const std::function<void()>&) {
                frmXYF w;
                w.SetCaption(QDir(folder).filePath(QStringLiteral("first.XYF")));
                ASSERT_TRUE(w.OpenFile()) << messages->lastText().toStdString();
                ASSERT_TRUE(TypeCell(*w.grdData(), 2, 2, QStringLiteral("25")));
                EXPECT_TRUE(w.SaveFileAs(QDir(folder).filePath(QStringLiteral("saved.XYF"))))
                    << messages->lastText().toStdString();
                EXPECT_TRUE(w.IsSaved());
            };
            const QString reference = path(QStringLiteral("reference-%1").arg(QString::fromStdString(name)));
            c.held = [&](const QString& file, const QByteArray& old) {
                return HeldByTheEngine(file, old, reference, path(QStringLiteral("look")));
            };
            int settled = 0;     // reads that undid the save's journal
            int logsLetGo = 0;   // reads that found a log the save left, which changed nothing
            c.read = [&](const QString& file) {
                messages->clear();
                const bool logLeft = QFileInfo(file + QStringLiteral("-wal")).size() > 0;
                frmXYF w;
                w.SetCaption(file);
                const bool read = w.OpenFile();
                const QString folder = QFileInfo(file).path();
                EXPECT_EQ(KeptOrLeft(folder), QStringList());
                for (const MessageRecord& m : messages->messages()) {
                    // Settled as the file's own, or as a journal that changed nothing.
                    settled += m.title == QLatin1String("Interrupted Write Finished");
                    EXPECT_FALSE(m.text.contains(QStringLiteral("cannot be told"))) << m.text.toStdString();
                    EXPECT_FALSE(m.text.contains(QStringLiteral("does not belong"))) << m.text.toStdString();
                    EXPECT_FALSE(m.text.contains(QStringLiteral("-journal beside it"))) << m.text.toStdString();
                    EXPECT_FALSE(m.text.contains(QStringLiteral("-wal beside it"))) << m.text.toStdString();
                }
                // The new content is read; the old refused for what it is.
                if (!read) {
                    EXPECT_TRUE(messages->lastText().contains(QDir::toNativeSeparators(file)));
                    EXPECT_TRUE(messages->lastText().contains(QString::fromLatin1(kind.refusal)))
                        << messages->lastText().toStdString();
                    logsLetGo += logLeft;
                } else {
                    EXPECT_EQ(Records(file, points), QStringList({"1 10", "2 25"}));
                }
            };
            killAtEveryStep(c);
            EXPECT_GT(logMode ? logsLetGo : settled, 0);
        }
}

// The super-journals in folder (with something listed in them) that no hot
// journal there names: the engine never looks at one of them again.
QStringList SuperJournalsNamedByNoHotJournal(const QString& folder)
{
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    QStringList cold;
    for (const QString& super : names) {
        if (!IsSuperJournalName(super) || QFileInfo(QDir(folder).filePath(super)).size() <= 0)
            continue;
        const bool named = std::any_of(names.begin(), names.end(), [&](const QString& journal) {
            const QByteArray bytes = FileBytes(QDir(folder).filePath(journal));
            return journal.endsWith(QStringLiteral("-journal")) && !bytes.isEmpty() && bytes.at(0) != '\0' &&
                   bytes.contains(QFile::encodeName(super));
        });
        if (!named)
            cold << super;
    }
    return cold;
}

// The three probability files of the gillnet selection, in the rollback
// mode and in write-ahead-log mode, each written in a transaction of the
// engine of its own once the set's record lies beside them, killed at every
// call of the engine that changes a file (also half-way through a file's
// copy, its journal hot or its log holding frames). Once every file is
// read, all three hold their old content or all their new, nothing is left
// beside them (no journal, no super-journal, no copy kept), and nothing is
// said of a journal the set's finish undid: the file is given its new
// content next, and "the file holds its last complete state" would no
// longer be so.
TEST_F(KilledSavesTest, TheGillnetFilesKilledAtEveryWriteOfTheEngineAreAllOldOrAllNewAndNothingStaleIsSaid)
{
    for (const bool logMode : {false, true}) {
        SCOPED_TRACE(logMode ? "write-ahead-log mode" : "rollback mode");
        ScopedScriptedResponder messages; // answered Yes
        const QStringList names = kGillnet;
        const auto files = GillnetFiles;
        KilledSaveCase c;
        c.name = logMode ? "gillnet's three probability files, every change of the engine, write-ahead-log mode"
                         : "gillnet's three probability files, every change of the engine";
        c.everyFileChange = true;
        c.targets = names;
        c.old = [&](const QString& folder) {
            ASSERT_TRUE(WritePRBFiles(files(folder, 0.1f), ComputedFrom::NoFile()));
            if (logMode)
                for (const QString& name : names)
                    Alter(QDir(folder).filePath(name), {QStringLiteral("PRAGMA journal_mode = WAL")});
        };
        c.save = [&](const QString& folder, const std::function<void()>&) {
            QString error;
            EXPECT_TRUE(WritePRBFiles(files(folder, 0.2f), ComputedFrom::NoFile(), &error)) << error.toStdString();
        };
        const QString reference = path(QStringLiteral("reference-%1").arg(QString::fromLatin1(c.name)));
        c.held = [&](const QString& file, const QByteArray& old) {
            return HeldByTheEngine(file, old, reference, path(QStringLiteral("look")));
        };
        // A window's read of each of the three.
        int midWrite = 0; // kills that left a file's journal hot, or frames in its log
        c.read = [&](const QString& last) {
            const QString folder = QFileInfo(last).path();
            for (const QString& name : names)
                midWrite += logMode ? QFileInfo(QDir(folder).filePath(name + QStringLiteral("-wal"))).size() > 0
                                    : KeptOrLeft(folder).contains(name + QStringLiteral("-journal"));
            messages->clear();
            for (const QString& name : names) {
                Database(QDir(folder).filePath(name), Database::Mode::ReadOnly);
                EXPECT_EQ(SuperJournalsNamedByNoHotJournal(folder).join(' ').toStdString(), "")
                    << "after the read of " << name.toStdString();
            }
            EXPECT_EQ(KeptOrLeft(folder), QStringList());
            EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();
        };
        killAtEveryStep(c);
        EXPECT_GT(midWrite, 0);
    }
}

} // namespace

namespace {
// A save and a copy onto a file of no bytes (made with ": > t.lfq"), which
// the engine takes for a database of no pages and the program writes into
// as it writes into any data file, killed at every change of the engine to
// it: the next read settles what the kill left (the program's own journal
// undone, the file empty again, or the save done), never refusing the file
// for a journal that does not belong to it, and the next save goes through.
TEST_F(KilledSavesTest, AWriteOntoAnEmptyFileKilledAtEveryChangeIsSettledAndSavedOver)
{
    ScopedScriptedResponder messages; // the replace question, answered Yes
    const QString source = dir_.filePath(QStringLiteral("source.lfq"));
    ASSERT_TRUE(SaveFileFromTemplate(source, QStringLiteral("LFQ"), LargeGroupedWriter(600)));
    struct Row {
        const char* name;
        std::function<bool(const QString& target, QString* error)> write;
    } rows[] = {
        {"a save", [](const QString& target,
                      QString* error) { return SaveFileFromTemplate(target, QStringLiteral("LFQ"), LargeGroupedWriter(600), error); }},
        {"a copy", [&](const QString& target, QString* error) { return CopyFileReplacing(source, target, error); }},
    };
    for (const Row& row : rows) {
        int kills = 0;
        for (int tick = 1;; ++tick) {
            SCOPED_TRACE(std::string(row.name) + ", killed at change " + std::to_string(tick));
            ASSERT_LT(tick, 500);
            const QString folder = dir_.filePath(QStringLiteral("%1-%2").arg(QString::fromLatin1(row.name)).arg(tick));
            ASSERT_TRUE(QDir().mkpath(folder));
            const QString target = QDir(folder).filePath(QStringLiteral("t.lfq"));
            ASSERT_TRUE(WriteFileBytes(target, QByteArray()));
            const ChildEnd end = RunDyingAtTick(tick, [&](const std::function<void()>& die) {
                TickAtEveryEngineFileChange(die, target);
                RecordReplaceConsent(target);
                row.write(target, nullptr);
            });
            if (end == ChildEnd::Finished)
                break;
            ASSERT_EQ(end, ChildEnd::DiedAtTick);
            ++kills;
            messages->clear();
            QString refused;
            try {
                Database db(target, Database::Mode::ReadOnly);
            } catch (const DatabaseError& e) {
                refused = e.message();
            }
            EXPECT_FALSE(refused.contains(QStringLiteral("does not belong"))) << refused.toStdString();
            EXPECT_LE(QFileInfo(target + QStringLiteral("-journal")).size(), 0) << "a journal left hot";
            // Empty again, or holding what the kill let through whole.
            EXPECT_TRUE(QFileInfo(target).size() == 0 || refused.isEmpty()) << refused.toStdString();
            RecordReplaceConsent(target);
            QString error;
            EXPECT_TRUE(row.write(target, &error)) << error.toStdString();
        }
        EXPECT_GT(kills, 0) << row.name;
    }
}
} // namespace
