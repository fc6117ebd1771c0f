#pragma once
// The Assess, Support, Sample Manipulation and Import items: the file each
// needs, the question asked when the active file is of another type, and the
// analysis window it opens.
#include <QString>

#include <vector>

enum class FileCheck {
    None,
    LFQ, // grouped length frequencies
    LAA,
    MSD,
    GIN,
    PRB,
    GILL, // grouped length frequencies of two gillnet samples
    CAA,
    SCE,
    XYF, // refuses without an XY file
    SM,  // the common warning of the sample-manipulation tools
};

struct RouteItem {
    QString menuName; // "LFMenu"
    int index;        // index in its group, -1 for a single item
    QString caption;  // "&ELEFAN I"
    FileCheck check;
    QString windowName; // "frmELEFAN1"
};

// Every item, in menu order.
const std::vector<RouteItem>& RouteItems();
const RouteItem* FindRouteItem(const QString& menuName, int index);

// The object name of an item's menu action: "LFMenu(0)", or "LAAMnu".
QString RouteActionName(const RouteItem& item);
// A caption without its access-key marks: "&Gulland && Holt Plot" -> "Gulland & Holt Plot".
QString PlainCaption(const QString& caption);

// The type a check requires ("LFQ"); empty for FileCheck::None.
QString RequiredType(FileCheck check);
QString FileCheckMessage(FileCheck check);

// Runs the file check against the active file: true when the window is to be
// opened (the type fits, or the user answered Yes to go on).
bool PassesFileCheck(FileCheck check);
