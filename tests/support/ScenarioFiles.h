#pragma once
// A small scenario for the window tests, written through the program's writers.
#include <QString>

// Sardine, 6 groups of 5 cm from 10 cm (Loo 45), written as the species table file.
QString WriteSardineTable(const QString& file);

// folder/coast.sce: Sardine (folder/sardine.spc, 6 groups of 5 cm from 10 cm)
// caught by Trawl (folder/trawl.flt), with the pair's selection 15, 20, 30,
// 40 and catches 1 to 6. Returns the scenario's path.
QString WriteOnePairScenario(const QString& folder);

// folder/two.sce: Sardine (as above) and Anchovy (Loo 50, other catches),
// both caught by Trawl with the selection 15, 20, 30, 40. Returns the
// scenario's path.
QString WriteTwoSpeciesScenario(const QString& folder);
