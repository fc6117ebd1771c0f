/*
 * Ties each of four file types to a function that creates its editor; no window is built until
 * that function is called.
 */
#include "editors/lf/RegisterLfEditors.h"

#include "common/EditorRegistry.h"
#include "editors/lf/frmLFQ.h"
#include "editors/lf/frmMSD.h"
#include "editors/lf/frmULF.h"
#include "editors/lf/frmVLF.h"

void RegisterLfEditors()
{
    RegisterEditor(QStringLiteral("LFQ"), [] { return new frmLFQ; });
    RegisterEditor(QStringLiteral("ULF"), [] { return new frmULF; });
    RegisterEditor(QStringLiteral("VLF"), [] { return new frmVLF; });
    RegisterEditor(QStringLiteral("MSD"), [] { return new frmMSD; });
}
