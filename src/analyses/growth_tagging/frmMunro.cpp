/*
 * Registers the Munro window class under the key "frmMunro" in the analysis window registry.
 */
#include "analyses/growth_tagging/frmMunro.h"

#include "common/AnalysisWindowRegistry.h"

TANVO_REGISTER_ANALYSIS_WINDOW("frmMunro", frmMunro)
