#pragma once
// The report of Appeldoorn's method.
#include "graphics/ReportWindow.h"

#include <array>
#include <memory>

std::unique_ptr<ReportWindow> MakeAppleReport(const QString& file, const QString& species, const QString& other,
                                              int records, const QString& unit, const std::array<float, 4>& estimates,
                                              const std::array<QString, 4>& standardErrors);
