#pragma once
// The fleet file (.flt): the name of one fishing fleet and remarks, one
// Header record. Scenarios refer to fleet files by path.
#include <QString>

struct FleetHeader {
    QString fleetName;
    QString remarks;
};

// The first Header record. False, with the message to show (naming the file
// and its fault, RefusalOfRead), when the file cannot be read, has no record
// or a null field.
bool ReadFleetFile(const QString& path, FleetHeader& header, QString* error = nullptr);
