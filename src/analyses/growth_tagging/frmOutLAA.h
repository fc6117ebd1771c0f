#pragma once
// The report of the length-at-age analysis.
#include "graphics/ReportWindow.h"

#include <array>
#include <memory>

// texts: file, species, other identifier, then the computed values, s.e. and
// C.V. of Loo, K, C, WP and t0. note: a remark on the estimates (that they
// are approximate), printed after them when not empty.
std::unique_ptr<ReportWindow> MakeLAAReport(const std::array<QString, 18>& texts, const QString& note);
