/*
 * Hands the grouped file's header, sample headers and frequency matrix to WriteLFQFile as the fill
 * step of SaveFileFromTemplate, which decides whether the old file is replaced.
 */
#include "editors/lf/LFQFileSave.h"

#include "datafiles/LFQWriter.h"
#include "datafiles/TemplateFileSave.h"

bool SaveLFQFileAtomically(const QString& path, const LFQHeader& header, const std::vector<SampleSubheader>& subheaders,
                           const Array2<double>& frequencies, QString* error)
{
    return SaveFileFromTemplate(
        path, QStringLiteral("LFQ"),
        [&](const QString& building, QString* writeError) {
            return WriteLFQFile(building, header, subheaders, frequencies, writeError);
        },
        error);
}
