/*
 * Builds the dialogs' file filters from one table of data-file types. Table entries end with a
 * bar, so they can be joined as they are, and kAllFilesEntry, which has no bar at its end, has to
 * come last. The joined text is in the bar form; QtFilter turns such a text into the form Qt's
 * dialogs take.
 */
#include "shell/FileTypes.h"

#include <QFileInfo>
#include <QStringList>

const std::vector<DataFileType>& DataFileTypes()
{
    static const std::vector<DataFileType> types = {
        {"LFQ", "Grouped length frequencies (*.lfq)|*.lfq|", "Grouped frequencies (*.lfq)|*.lfq|", "frmLFQ"},
        {"ULF", "Ungrouped length frequencies (*.ulf)|*.ulf|", "Ungrouped frequencies (*.ulf)|*.ulf|", "frmULF"},
        {"VLF", "Variable grouping of frequencies (*.vlf)|*.vlf|", "Variable grouping of frequencies (*.vlf)|*.vlf|",
         "frmVLF"},
        {"LAA", "Length-at-age (*.laa)|*.laa|", "Length-at-age (*.laa)|*.laa|", "frmLAA"},
        {"GIN", "Growth increments (*.gin)|*.gin|", "Growth increments (*.gin)|*.gin|", "frmGIN"},
        {"CAA", "Catch-at-age (*.caa)|*.caa|", "Catch-at-age (*.caa)|*.caa|", "frmCAA"},
        {"MSD", "Means and s.d. (*.msd)|*.msd|", "Means and s.d. (*.msd)|*.msd|", "frmMSD"},
        {"PRB", "Probabilities (*.prb)|*.prb|", "Probabilities (*.prb)|*.prb|", "frmPRB"},
        {"VAL", "Value by size (*.val)|*.val|", "Value by size (*.val)|*.val|", "frmVAL"},
        {"XYF", "XY regression file (*.xyf)|*.xyf|", "XY regression file (*.xyf)|*.xyf|", "frmXYF"},
        {"SPC", "Species Table (*.spc)|*.spc|", "Species Table (*.spc)|*.spc|", "frmSPC"},
        {"FLT", "Fleet Table (*.flt)|*.flt|", "Fleet Table (*.flt)|*.flt|", "frmFLT"},
        {"SCE", "Multi-species/Multi-fleet Scenario (*.sce)|*.sce|",
         "Multi-species/Multi-fleet Scenario (*.sce)|*.sce|", "frmScenario"},
    };
    return types;
}

// The comparison is exact, so "lfq" finds nothing. The pointer leads into the static table and
// stays valid until the program ends; null means an unknown code.
const DataFileType* FindDataFileType(const QString& code)
{
    for (const DataFileType& t : DataFileTypes())
        if (t.code == code)
            return &t;
    return nullptr;
}

QString NewDialogFilter()
{
    QString filter;
    for (const DataFileType& t : DataFileTypes())
        filter += t.newEntry;
    return filter + kAllFilesEntry;
}

QString OpenDialogFilter()
{
    QString filter;
    for (const DataFileType& t : DataFileTypes())
        filter += t.openEntry;
    return filter + kAllFilesEntry;
}

QString SaveAsDialogFilter(const QString& type)
{
    const DataFileType* t = FindDataFileType(type);
    if (!t)
        return kAllFilesEntry;
    QString filter = t->newEntry;
    // A variable-class file can also be saved as grouped length frequencies.
    if (type == QLatin1String("VLF"))
        filter += FindDataFileType(QStringLiteral("LFQ"))->openEntry;
    return filter + kAllFilesEntry;
}

QString QtFilter(const QString& barSeparated)
{
    const QStringList parts = barSeparated.split(QLatin1Char('|'));
    QStringList entries;
    // Pieces come in pairs, and the pattern is dropped because the description already holds it in
    // brackets: "Species Table (*.spc)|*.spc|All Files (*.*)|*.*" gives "Species Table
    // (*.spc);;All Files (*.*)". A last piece without a partner is skipped.
    for (int i = 0; i + 1 < parts.size(); i += 2)
        entries << parts[i];
    return entries.join(QStringLiteral(";;"));
}

bool NamesExistingFile(const QString& path)
{
    const QFileInfo info(path);
    // A relative path is refused, as its meaning would change with the current folder; a folder is
    // refused too.
    return !path.isEmpty() && info.isAbsolute() && info.isFile();
}
