/*
 * Turns the three version macros of the build into a struct; both texts use the numbers of the
 * struct they are given.
 */
#include "shell/Version.h"

ProgramVersion CurrentVersion()
{
    return {TANVO_VERSION_MAJOR, TANVO_VERSION_MINOR, TANVO_VERSION_REVISION};
}

QString VersionText(const ProgramVersion& v)
{
    return QStringLiteral("(Version %1.%2.%3)").arg(v.major).arg(v.minor).arg(v.revision);
}

QString MainCaption(const ProgramVersion& v)
{
    return QStringLiteral("Tanvo II (Version %1.%2.%3)...").arg(v.major).arg(v.minor).arg(v.revision);
}
