#include "editors/lf/RegisterLfEditors.h"

#include "common/EditorRegistry.h"
#include "editors/lf/frmLFQ.h"

void RegisterLfEditors()
{
    RegisterEditor(QStringLiteral("LFQ"), [] { return new frmLFQ; });
}
