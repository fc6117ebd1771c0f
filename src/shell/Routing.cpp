/*
 * Holds the table that ties menu items to a file check and a window name, and decides whether the
 * window may open. A caller finds a row by menu name and index, then passes the row's check to
 * PassesFileCheck. That compares the active file's type with the one RequiredType gives and, if
 * they differ, shows the text from FileCheckMessage. Opening the window is left to the caller, who
 * acts on the returned bool.
 */
#include "shell/Routing.h"

#include "core/MessageService.h"
#include "core/SettingsStore.h"
#include "datafiles/FileTemplates.h"

// The table is built on the first call and does not change afterwards, so references and pointers
// into it stay valid until the program ends. Index is a number within a menu group, not a position
// in the table: ZMenu goes from 1 to 3 with the two ZMLMenu rows in between. A doubled & in a
// caption stands for a visible one.
const std::vector<RouteItem>& RouteItems()
{
    using C = FileCheck;
    static const std::vector<RouteItem> items = {
        {"LFMenu", 0, "&ELEFAN I", C::LFQ, "frmELEFAN1"},
        {"LFMenu", 1, "&Shepherd's Method", C::LFQ, "frmShepherd"},
        {"LFMenu", 2, "&Powell-Wetherall Plot", C::LFQ, "frmPWPlot"},
        {"LAAMnu", -1, "&Analysis of Length-at-Age data", C::LAA, "frmLAAAnalysis"},
        {"MPAMenu", 0, "&Bhattacharya's Method", C::LFQ, "frmBhattacJov"},
        {"MPAMenu", 1, "&NORMSEP", C::LFQ, "frmNORMSEP_Simplex"},
        {"MPAMenu", 2, "&Linking of Means", C::MSD, "frmLinking"},
        {"GINMenu", 0, "&Gulland && Holt Plot", C::GIN, "frmGulland"},
        {"GINMenu", 1, "&Munro's Method", C::GIN, "frmMunro"},
        {"GINMenu", 2, "&Fabens' Method", C::GIN, "frmFaben"},
        {"GINMenu", 3, "&Appeldoorn's Method", C::GIN, "frmAppledoorn"},
        {"ZMenu", 0, "&Length-converted Catch Curve", C::LFQ, "frmCatchCurve"},
        {"ZMenu", 1, "&Jones && van Zalinge Plot", C::LFQ, "frmJonesZalinge"},
        {"ZMLMenu", 0, "&Beverton && Holt Model", C::None, "frmBHMort"},
        {"ZMLMenu", 1, "&Ault && Ehrhardt Method", C::None, "frmAultErh"},
        {"ZMenu", 3, "&Hoenig's Models", C::None, "frmHoenig"},
        {"MMenu", 0, "&Rikhter && Efanov's Method", C::None, "frmRikEfa"},
        {"MMenu", 1, "&Pauly's M Equation", C::None, "frmPaulyM"},
        {"MMenu", 2, "&M from Selection Data", C::PRB, "frmMunro2"},
        {"RecruitMnu", -1, "&Recruitment Patterns", C::LFQ, "frmRecruit"},
        {"ProbMnu", 0, "&Trawl-type Selection", C::PRB, "frmProbability2"},
        {"ProbMnu", 1, "&Gillnet Selection", C::GILL, "frmGillNet"},
        {"VPAMenu", 0, "&Age-Structure VPA", C::CAA, "frmVPA1"},
        {"VPAMenu", 1, "&Length-Structured VPA", C::LFQ, "frmVPA2"},
        {"mnuYR", 0, "&Knife-edge", C::None, "frmYRKnife"},
        {"mnuYR", 1, "&Selection Ogive", C::None, "frmYRSelection"},
        {"TBMenu", 0, "&Thompson && Bell Yield-Stock Prediction", C::SCE, "frmThompson"},
        {"SimulMenu", -1, "&Simulation of Length-frequencies", C::None, "frmSimulate"},
        {"SampWtMenu", -1, "Sample &Weight Estimation", C::None, "frmSampleWt"},
        {"BarGraphMenu", -1, "&VBGF and L/F Plot", C::None, "frmVBGFPlot"},
        {"MaxLengthMenu", -1, "&Maximum Length Estimation", C::None, "frmLmax"},
        {"IndicesMenu", -1, "&Growth Performance Indices", C::None, "frmPhiPrime"},
        {"RegressMenu", -1, "&Regression Analysis", C::XYF, "frmRegress"},
        {"SMMenu", 0, "&Merge Files", C::SM, "frmMerge"},
        {"SMMenu", 1, "&Correct using Probabilities of Capture", C::SM, "frmCorrect"},
        {"SMMenu", 2, "&Adjust Class Interval", C::SM, "frmAdjust"},
        {"SMMenu", 3, "&Smooth Data File", C::SM, "frmSmooth"},
        {"SMMenu", 4, "&Pool Samples", C::SM, "frmPool"},
        {"SMMenu", 5, "C&onvert Files", C::SM, "frmConvert"},
        {"SMMenu", 6, "&Raise Samples", C::SM, "frmRaise"},
        {"ImportMenu", -1, "&Import Old Tanvo L/F Files...", C::None, "frmImport"},
    };
    return items;
}

// Both parts must match exactly, and a single item is found with index -1. The result is null when
// no row fits, as for ("ZMenu", 2), so test it before use. The pointer belongs to the table and
// must not be deleted.
const RouteItem* FindRouteItem(const QString& menuName, int index)
{
    for (const RouteItem& item : RouteItems())
        if (item.menuName == menuName && item.index == index)
            return &item;
    return nullptr;
}

// A negative index means the menu name is unique by itself; otherwise the index tells the group's
// items apart, as in "ZMenu(3)".
QString RouteActionName(const RouteItem& item)
{
    return item.index < 0 ? item.menuName : QStringLiteral("%1(%2)").arg(item.menuName).arg(item.index);
}

// Copies the caption character by character. A pair of & becomes one and the second is skipped, so
// that it is not taken for a mark of its own; a single & is dropped, also at the very end.
// "C&onvert Files" gives "Convert Files", and "a&&&b" gives "a&b".
QString PlainCaption(const QString& caption)
{
    QString plain;
    for (int i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&')) {
            if (i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&')) {
                plain += QLatin1Char('&');
                ++i;
            }
            continue;
        }
        plain += caption[i];
    }
    return plain;
}

// GILL and SM need the same file type as LFQ; they are separate checks because their messages
// differ and SM reads the active file in its own way. A new check needs a case here and in
// FileCheckMessage, or it falls through to the empty string after the switch.
QString RequiredType(FileCheck check)
{
    switch (check) {
    case FileCheck::None:
        return QString();
    case FileCheck::LFQ:
    case FileCheck::GILL:
    case FileCheck::SM:
        return QStringLiteral("LFQ");
    case FileCheck::LAA:
        return QStringLiteral("LAA");
    case FileCheck::MSD:
        return QStringLiteral("MSD");
    case FileCheck::GIN:
        return QStringLiteral("GIN");
    case FileCheck::PRB:
        return QStringLiteral("PRB");
    case FileCheck::CAA:
        return QStringLiteral("CAA");
    case FileCheck::SCE:
        return QStringLiteral("SCE");
    case FileCheck::XYF:
        return QStringLiteral("XYF");
    }
    return QString();
}

// The wording has to fit the buttons PassesFileCheck shows with it. The texts end in a question
// answered by Yes or No, except the XYF one, which is a plain statement because its box has just
// an OK button.
QString FileCheckMessage(FileCheck check)
{
    switch (check) {
    case FileCheck::None:
        return QString();
    case FileCheck::LFQ:
        return QStringLiteral("This routine requires grouped length frequencies (LFQ). No active length frequency file "
                              "detected. Do you want to continue and locate a valid file manually?");
    case FileCheck::LAA:
        return QStringLiteral("This routine requires length-at-age data file. No active length-at-age file detected. "
                              "Do you want to continue and locate a valid file manually?");
    case FileCheck::MSD:
        return QStringLiteral("This routine requires Mean and Standard Deviation (MSD) file. No active Mean and "
                              "Standard Deviation file detected. Do you want to continue and locate a valid file "
                              "manually?");
    case FileCheck::GIN:
        return QStringLiteral("This routine requires Growth Increment File (GIN). No active Growth Increment file "
                              "detected. Do you want to continue and locate a valid file manually?");
    case FileCheck::PRB:
        return QStringLiteral("This routine requires probability of capture file (PRB). No active probability of "
                              "capture file detected. Do you want to continue and locate a valid file manually?");
    case FileCheck::GILL:
        return QStringLiteral("This routine requires length frequency file (LFQ) with two sample representing catches "
                              "from two gillnets of different sizes. No active length frequency file detected. Do you "
                              "want to continue and locate a valid file manually?");
    case FileCheck::CAA:
        return QStringLiteral("This routine requires catch-at-age file (CAA). No active catch-at-age file detected. Do "
                              "you want to continue and locate a valid file manually?");
    case FileCheck::SCE:
        return QStringLiteral("This routine requires a fishery scenario (SCE). No active fishery scenario file "
                              "detected. The FILE menu allows you to create a fishery scenario file for use with this "
                              "routine. Do you want to continue and locate a valid file manually?");
    case FileCheck::XYF:
        return QStringLiteral("This routine requires two-column regression data file (XYF). Please load before "
                              "proceeding.");
    case FileCheck::SM:
        return QStringLiteral("WARNING! No active length frequency file loaded. The sample manipulation routines "
                              "require length frequency file. Do you want to continue?");
    }
    return QString();
}

// True does not prove that a fitting file is active: after a mismatch, Yes also gives true, so the
// opened window must be ready to have its file located by hand. With an LAA file active, an LFQ
// check compares "LAA" with "LFQ", asks, and returns the answer. A match returns at once without a
// message.
bool PassesFileCheck(FileCheck check)
{
    if (check == FileCheck::None)
        return true;
    if (check == FileCheck::SM) {
        // The tools read the key with an empty default: an unset key is no type at all.
        const QString active = GetSetting(kRunTimeApp, kRunTimeSection, QStringLiteral("LastActive"), QString());
        if (FileTypeOfPath(active) == RequiredType(check))
            return true;
        return ShowMessage(FileCheckMessage(check), MsgButtons::YesNo, MsgIcon::Exclamation,
                           QStringLiteral("WARNING! No Active File")) == MsgResult::Yes;
    }
    if (FileTypeOfPath(ActiveFilePath()) == RequiredType(check))
        return true;
    // The one check that cannot be overridden: the box informs, and the result is false whatever
    // closes it. This test must stay ahead of the general question below, which would offer a Yes.
    if (check == FileCheck::XYF) {
        ShowMessage(FileCheckMessage(check), MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Data"));
        return false;
    }
    // Anything but Yes counts as a refusal.
    return ShowMessage(FileCheckMessage(check), MsgButtons::YesNo, MsgIcon::Exclamation,
                       QStringLiteral("Invalid Data")) == MsgResult::Yes;
}
