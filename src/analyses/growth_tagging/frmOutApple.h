#pragma once
// The report of Appeldoorn's method.
#include "graphics/ReportWindow.h"

#include <array>
#include <memory>
#include <optional>

// estimates: Loo, K, C and WP, or nothing when the window gave no estimate
// (the report then says so); note: why there is none, or that the estimates
// are approximate.
std::unique_ptr<ReportWindow> MakeAppleReport(const QString& file, const QString& species, const QString& other,
                                              int records, const QString& unit,
                                              const std::optional<std::array<float, 4>>& estimates,
                                              const std::array<QString, 4>& standardErrors, const QString& note);
