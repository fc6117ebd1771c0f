#pragma once
// Trawl-type (ascending, logistic) selection from a probabilities-of-capture
// file: the records are taken as consecutive length classes of the width
// between the first two, the last one counting as fully selected. The ogive
// comes from the running average of the catch curve's probabilities or from
// the logit plot; both work on the selection record built here.
#include "analyses/mortality/CaptureProbabilities.h"

class DrawingSurface;

// The selection record of a PRB file's records (table rows 1 .. n): classes
// 1 .. n from the first record's length by the interval of the first two,
// FirstUsableClass 1 and FirstSelectedPoint n. False, with the message in
// error, when the file has fewer than two records or the lengths do not rise.
bool MakeTrawlSelection(const Array2<float>& table, const LFQHeader& header, SelectionHandOver& out,
                        QString& error);

// The running average over the records (the last one and those after it
// count as 1); the replaced probabilities also go into the record's PRBTable.
void ComputeSelectionLengths(SelectionHandOver& h);

// Label step of the length axis for n records: that of the probability plot
// for d = n - 1 classes.
int SelectionLabelStep(int n);

// The bars of the records, axes and labels; position k = 1 .. n at
// x = 20 + k·65/n stands for record k - 1.
void DrawSelectionBase(DrawingSurface& s, const SelectionHandOver& h);
// The dotted guides at L25, L50, L75 and the red ogive through the positions.
void DrawSelectionFit(DrawingSurface& s, const SelectionHandOver& h);
