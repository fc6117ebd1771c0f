/*
 * Fills the editor registry with pairs of a file type code and a factory that builds the matching
 * window. No window is created here: the lambdas run later, when an editor of that type is wanted.
 */
#include "editors/other/RegisterOtherEditors.h"

#include "common/EditorRegistry.h"
#include "editors/other/frmCAA.h"
#include "editors/other/frmFLT.h"
#include "editors/other/frmGIN.h"
#include "editors/other/frmLAA.h"
#include "editors/other/frmSPC.h"
#include "editors/other/frmPRB.h"
#include "editors/other/frmVAL.h"
#include "editors/other/frmXYF.h"
#include "editors/other/frmScenario.h"

void RegisterOtherEditors()
{
    // The factory captures nothing and returns a plain new pointer without a parent, so its caller
    // takes on the window's lifetime.
    RegisterEditor(QStringLiteral("LAA"), [] { return new frmLAA; });
    RegisterEditor(QStringLiteral("CAA"), [] { return new frmCAA; });
    RegisterEditor(QStringLiteral("GIN"), [] { return new frmGIN; });
    RegisterEditor(QStringLiteral("SPC"), [] { return new frmSPC; });
    RegisterEditor(QStringLiteral("PRB"), [] { return new frmPRB; });
    RegisterEditor(QStringLiteral("VAL"), [] { return new frmVAL; });
    RegisterEditor(QStringLiteral("XYF"), [] { return new frmXYF; });
    RegisterEditor(QStringLiteral("FLT"), [] { return new frmFLT; });
    RegisterEditor(QStringLiteral("SCE"), [] { return new frmScenario; });
}
