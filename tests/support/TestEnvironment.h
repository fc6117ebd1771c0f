#pragma once
// Shared fixtures of the test programs: a temporary folder per test, the
// program folder pointing at the build's run-time folder (with Templates/),
// and a settings store in a temporary folder.
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Path of the template database of a file type, e.g. TemplatePath("LFQ").
QString TemplatePath(const QString& type);

// Copies the template of a type to a new file in the folder and returns its path.
QString CopyTemplateTo(const QString& type, const QString& folder, const QString& baseName = QStringLiteral("test"));

class TempDirTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
};
