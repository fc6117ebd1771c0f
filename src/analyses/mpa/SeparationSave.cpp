#include "analyses/mpa/SeparationSave.h"

#include "common/DestinationFile.h"
#include "common/ResultSources.h"
#include "core/MessageService.h"
#include "storage/WriteHooks.h"

#include <QFileInfo>

bool SaveGroupsToMSD(ResultSources& sources, const QString& msdPath, const MSDHeader& header, MSDHeaderRule rule,
                     const MSDSampleDate& date, const std::vector<MSDGroup>& groups)
{
    const ResultsSave save(sources);
    // A name where no file can be written is refused before the question.
    if (!save.confirm() || RefuseWriteTargets({msdPath}, QStringLiteral("Save Failed")))
        return false;
    if (!QFileInfo(msdPath).isFile() &&
        ShowMessage(QStringLiteral("The file ") + msdPath + QStringLiteral(" will be created. Proceed?"),
                    MsgButtons::YesNo, MsgIcon::Information, QStringLiteral("Create File")) != MsgResult::Yes)
        return false;
    // The sample is added to the file: an editor open on it shows it at once.
    QString error;
    if (WriteMSDSample(msdPath, header, rule, date, groups, save.computedFrom(), &error))
        return true;
    if (sources.toldRefusedSave(error))
        return false;
    ShowMessage(QStringLiteral("The groups could not be saved in ") + msdPath + QStringLiteral(": ") + error +
                    QStringLiteral(" The file was left as it was."),
                MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Save Failed"));
    return false;
}
