#pragma once
// Hostile and damaged files built in code: a copy of a template filled with a
// small valid content, then altered with SQL as an attacker or a damaged
// disk would leave it.
#include "TestEnvironment.h"

#include <QString>
#include <QStringList>

inline const QString kCorruptedMessage =
    QStringLiteral("The file is corrupted or has the wrong data format. Please check and try again.");

// A grouped length-frequency file of 3 samples (numbers 1, 2, 3, dated
// 15/1, 14/2 and 16/3/1990) by 5 classes (smallest midlength 10, interval
// 2), frequency 100 * sample + class, with the damage statements applied.
QString WriteLfq(const QString& folder, const QString& name, const QStringList& damage = {});

// Runs the statements on a file.
void Alter(const QString& file, const QStringList& statements);

// Mounts a tmpfs of the given size (options such as "ro" appended) on the
// folder; false when the system does not allow it (not root, no mount
// namespace). The destructor unmounts it.
class ScopedTmpfs {
public:
    ScopedTmpfs(const QString& folder, const QString& options);
    ~ScopedTmpfs();
    ScopedTmpfs(const ScopedTmpfs&) = delete;
    ScopedTmpfs& operator=(const ScopedTmpfs&) = delete;
    bool mounted() const { return mounted_; }
    // Makes a mounted tmpfs read-only (remount).
    bool makeReadOnly();

private:
    QString folder_;
    bool mounted_ = false;
};
