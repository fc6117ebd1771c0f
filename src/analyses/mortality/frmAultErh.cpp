/*
 * Registers the Ault and Ehrhardt window under its own name.
 */
#include "analyses/mortality/frmAultErh.h"

#include "common/AnalysisWindowRegistry.h"

TANVO_REGISTER_ANALYSIS_WINDOW("frmAultErh", frmAultErh)
