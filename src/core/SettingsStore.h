#pragma once
// The per-user settings store: values addressed by (application, section, key).
// On disk it is one INI file per application under the settings folder, which
// defaults to Qt's per-user configuration location and which tests point at a
// temporary folder.
#include <QString>
#include <QVariant>

QString GetSetting(const QString& application, const QString& section, const QString& key,
                   const QString& defaultValue = QString());
void SaveSetting(const QString& application, const QString& section, const QString& key, const QString& value);
void DeleteSetting(const QString& application, const QString& section, const QString& key);

// Folder that holds the settings files; an empty path restores the default.
void SetSettingsFolder(const QString& folder);
QString SettingsFolder();

// Names used across the program.
inline const QString kRunTimeApp = QStringLiteral("Tanvo");
inline const QString kRunTimeSection = QStringLiteral("RunTime");
inline const QString kNoActiveFile = QStringLiteral("No Active File");

// The active file: the full path of the editor last activated.
QString ActiveFilePath();
void SetActiveFilePath(const QString& path);
