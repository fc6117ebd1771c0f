#pragma once
// The program's version and the texts built from it.
#include <QString>

struct ProgramVersion {
    int major = 0;
    int minor = 0;
    int revision = 0;
};

inline const QString kProgramTitle = QStringLiteral("Tanvo II");

ProgramVersion CurrentVersion();
// "(Version 1.2.2)": the three numbers as plain decimal integers.
QString VersionText(const ProgramVersion& version);
// "Tanvo II (Version 1.2.2)...": the main window's caption.
QString MainCaption(const ProgramVersion& version);
