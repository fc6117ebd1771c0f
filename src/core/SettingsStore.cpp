/*
 * Keeps settings as text in one INI file per application name, inside a folder that can be
 * overridden. Reading, saving and deleting each open their own QSettings, so a changed folder
 * takes effect at the next call. The active file's path is one such setting and goes through the
 * same routines.
 */
#include "core/SettingsStore.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace {
QString& folderOverride()
{
    static QString folder;
    return folder;
}

QString fileFor(const QString& application)
{
    QString name = application;
    // Slashes of either kind become underscores, so that the name stays a single file in the
    // settings folder: "a/b" gives "a_b.ini". Names that differ only in these characters share a
    // file.
    name.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    return QDir(SettingsFolder()).filePath(name + QStringLiteral(".ini"));
}

QString keyPath(const QString& section, const QString& key) { return section + QLatin1Char('/') + key; }
} // namespace

void SetSettingsFolder(const QString& folder) { folderOverride() = folder; }

QString SettingsFolder()
{
    if (!folderOverride().isEmpty())
        return folderOverride();
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty())
        base = QDir::homePath();
    return QDir(base).filePath(QStringLiteral("TanvoII"));
}

QString GetSetting(const QString& application, const QString& section, const QString& key,
                   const QString& defaultValue)
{
    QSettings settings(fileFor(application), QSettings::IniFormat);
    return settings.value(keyPath(section, key), defaultValue).toString();
}

void SaveSetting(const QString& application, const QString& section, const QString& key, const QString& value)
{
    // Creates the folder and its missing parents before the file is written there.
    QDir().mkpath(SettingsFolder());
    QSettings settings(fileFor(application), QSettings::IniFormat);
    settings.setValue(keyPath(section, key), value);
    settings.sync();
}

void DeleteSetting(const QString& application, const QString& section, const QString& key)
{
    QSettings settings(fileFor(application), QSettings::IniFormat);
    settings.remove(keyPath(section, key));
    settings.sync();
}

QString ActiveFilePath()
{
    return GetSetting(kRunTimeApp, kRunTimeSection, QStringLiteral("LastActive"), kNoActiveFile);
}

void SetActiveFilePath(const QString& path)
{
    SaveSetting(kRunTimeApp, kRunTimeSection, QStringLiteral("LastActive"), path);
}
