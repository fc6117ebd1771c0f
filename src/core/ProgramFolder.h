#pragma once
// The folder that holds the run-time folders Templates/, Help/ and Data/:
// the executable's folder unless a test has set another.
#include <QString>

QString ProgramFolder();
void SetProgramFolder(const QString& folder); // empty restores the default
