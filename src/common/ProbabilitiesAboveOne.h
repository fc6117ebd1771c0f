#pragma once
// Probabilities of capture above 1. The catch curve writes its ratios of
// observed to expected catch (above 1 where a class lies over the line) and
// the gillnet selection the sum of the curves of its two nets; the readers
// take both. A window that divides by such a value, or forms an ogive of
// it, names the classes before it uses them.
#include <QString>

#include <vector>

struct ClassProbability {
    float midlength = 0;
    float probability = 0;
};

// The classes whose probability is above 1, in the order given.
std::vector<ClassProbability> ClassesAboveOne(const std::vector<ClassProbability>& classes);

// "the class of midlength 12 (2.43)", "the classes of midlength 12 (2.43)
// and 13 (3.1)": each midlength with its probability, as stored; beyond the
// first ten, "and 4 more". Empty for none.
QString ClassesAboveOneText(const std::vector<ClassProbability>& classes);

// What such values are, as a sentence.
QString ProbabilitiesAboveOneNature();
