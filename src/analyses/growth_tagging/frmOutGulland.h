#pragma once
// The report of the Gulland and Holt, Munro and Fabens windows.
#include "graphics/ReportWindow.h"

#include <memory>

std::unique_ptr<ReportWindow> MakeGullandReport(const QString& title, const QString& file, const QString& species,
                                                const QString& other, int records, const QString& unit, float loo,
                                                float k);
