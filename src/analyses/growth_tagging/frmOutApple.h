#pragma once
// The report of Appeldoorn's method.
#include "analyses/growth_tagging/Appeldoorn.h"
#include "graphics/ReportWindow.h"

#include <array>
#include <memory>
#include <optional>

// bounds: the constraints and start values the fit ran with, printed before
// the results; estimates: Loo, K, C and WP, or nothing when the window gave
// no estimate (the report then says so); note: why there is none, or that
// the estimates are approximate; looDecimals: those of Loo (two, more for
// lengths below one unit: GinLengthDecimals).
std::unique_ptr<ReportWindow> MakeAppleReport(const QString& file, const QString& species, const QString& other,
                                              int records, const QString& unit, const AppeldoornBounds& bounds,
                                              const std::optional<std::array<float, 4>>& estimates,
                                              const std::array<QString, 4>& standardErrors, const QString& note,
                                              int looDecimals);
