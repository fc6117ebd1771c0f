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

// SQL that replaces a table of such a copy by one of the same name and
// fields without their types, which stores a text in a number field as a
// program other than ours may make it (the templates' tables refuse that):
// two statements, separated by "; ". fields: '"Length", "Probability"'.
QString LooseTable(const char* table, const char* fields);

class TempDirTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
};

// While it lives, no file of this process may grow beyond `bytes` (a full
// disk that even an administrator's rights do not get past): writes beyond
// fail with EFBIG instead of raising SIGXFSZ.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(long long bytes);
    ~ScopedFileSizeLimit();
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
    long long previousSoft_;
    void (*previousHandler_)(int);
};
