/*
 * Registers frmFaben by name; the shared frame does the work.
 */
#include "analyses/growth_tagging/frmFaben.h"

#include "common/AnalysisWindowRegistry.h"

TANVO_REGISTER_ANALYSIS_WINDOW("frmFaben", frmFaben)
