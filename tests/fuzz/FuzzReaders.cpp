// Fuzz target of the data-file readers and the old-text parser. The first
// byte of an input chooses what the rest is:
//   'T'  an old text-format length-frequency file, parsed;
//   'S'  "<TYPE>\n" and an SQL script run on a fresh copy of that type's
//        template (tables dropped, views, triggers, odd values ...), after
//        which every reader of the type reads the file;
//   'J'  eight hexadecimal digits n, then n bytes of a database file and the
//        rest as the rollback journal beside it (a write killed before its
//        commit), read by every reader;
//   else the bytes of a database file, read by every reader.
// A species table that reads is also projected (Thompson and Bell) and its
// results scaled, as the yield-stock prediction would.
// A reader may refuse an input with its message; it may not crash, hang or
// ask for unbounded memory (the fuzzer's own limits catch those).
#include "analyses/vpa_prediction/TBPlotScales.h"
#include "analyses/vpa_prediction/ThompsonBell.h"
#include "core/MessageService.h"
#include "core/ProgramFolder.h"
#include "core/SettingsStore.h"
#include "datafiles/DataReaders.h"
#include "datafiles/FileTemplates.h"
#include "datafiles/FleetFile.h"
#include "datafiles/OldLFText.h"
#include "datafiles/SPCFile.h"
#include "datafiles/SampleSubheaders.h"
#include "datafiles/ScenarioFile.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace {
struct Environment {
    QTemporaryDir dir;
    std::shared_ptr<ScriptedMessageResponder> messages = std::make_shared<ScriptedMessageResponder>();
    Environment()
    {
        SetProgramFolder(QStringLiteral(TANVO_RUNTIME_DIR));
        SetSettingsFolder(dir.filePath(QStringLiteral("settings")));
        InstallMessageResponder(messages);
    }
};

Environment& environment()
{
    static Environment env;
    return env;
}

// One species, one fleet, the table's own F-array; on success the tables'
// and plots' scales of every result.
void project(const QString& file)
{
    SpeciesTable table;
    if (!ReadSpeciesTable(file, table) || !SpeciesTableComplete(table))
        return;
    SpeciesTableData d = ProjectionTable(table, table.header.speciesName, file);
    d.noGroups = std::min(d.noGroups, 1000); // keeps one input quick
    ThompsonBellInput in;
    in.species = {d};
    in.fleets = {FleetEffort{}};
    in.catches = {{{}}};
    ThompsonBellResult result;
    if (!ThompsonBell(in, result))
        return;
    const std::vector<double> yield(result.totalYield.begin(), result.totalYield.end());
    TableExponent(std::vector<double>(result.yield.begin(), result.yield.end()));
    YieldAxis(yield);
    NamedAxis(QStringLiteral("Biomass"), result.totalBiomass[0]);
}

void readEveryWay(const QString& file)
{
    ReadLFQ(file);
    ReadPRB(file);
    ReadMSD(file);
    CommitGIN(file, ReadGINFile(file));
    ReadCAA(file);
    try {
        ReadSubheaders(file);
    } catch (const DatabaseError&) {
    }
    SpeciesTable table;
    ReadSpeciesTable(file, table);
    FleetHeader fleet;
    ReadFleetFile(file, fleet);
    try {
        ReadScenario(file);
    } catch (const DatabaseError&) {
    }
    project(file);
}

// Runs a script on the file through a plain connection (the damage must
// reach the file even where the program's own layer would refuse it), with
// a step allowance so that the script itself always ends.
void runScript(const QString& file, const QByteArray& script)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 1 << 20);
        int steps = 0;
        sqlite3_progress_handler(
            db, 1000, [](void* count) { return ++*static_cast<int*>(count) > 20000 ? 1 : 0; }, &steps);
        sqlite3_exec(db, script.constData(), nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Environment& env = environment();
    if (size == 0)
        return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
    const QString file = env.dir.filePath(QStringLiteral("input"));
    QFile::remove(file);
    if (data[0] == 'T') {
        QString error;
        ParseOldLFText(QString::fromLatin1(rest), &error);
    } else if (data[0] == 'S') {
        const qsizetype newline = rest.indexOf('\n');
        const QString type = QString::fromLatin1(rest.left(newline < 0 ? 0 : newline)).trimmed();
        if (!TemplateTypes().contains(type) || !QFile::copy(TemplateFilePath(type), file))
            return 0;
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        runScript(file, rest.mid(newline + 1));
        readEveryWay(file);
    } else if (data[0] == 'J') {
        bool ok = false;
        const qsizetype length = rest.left(8).toLongLong(&ok, 16);
        if (!ok || rest.size() < 8 + length)
            return 0;
        QFile out(file), journal(file + QStringLiteral("-journal"));
        if (!out.open(QIODevice::WriteOnly) || !journal.open(QIODevice::WriteOnly))
            return 0;
        out.write(rest.mid(8, length));
        journal.write(rest.mid(8 + length));
        out.close();
        journal.close();
        readEveryWay(file);
    } else {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            return 0;
        out.write(rest);
        out.close();
        readEveryWay(file);
    }
    env.messages->clear();
    // What a read left beside the input (a settled journal's kept copies)
    // goes with it, so that every input starts in an empty folder.
    for (const QString& name : QDir(env.dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
        QFile::remove(env.dir.filePath(name));
    return 0;
}
