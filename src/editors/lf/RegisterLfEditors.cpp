#include "editors/lf/RegisterLfEditors.h"

#include "common/EditorRegistry.h"
#include "editors/lf/frmLFQ.h"
#include "editors/lf/frmMSD.h"

void RegisterLfEditors()
{
    RegisterEditor(QStringLiteral("LFQ"), [] { return new frmLFQ; });
    RegisterEditor(QStringLiteral("MSD"), [] { return new frmMSD; });
}
