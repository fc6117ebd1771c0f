/*
 * Registers frmGulland by name; the shared frame does the work.
 */
#include "analyses/growth_tagging/frmGulland.h"

#include "common/AnalysisWindowRegistry.h"

TANVO_REGISTER_ANALYSIS_WINDOW("frmGulland", frmGulland)
