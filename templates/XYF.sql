-- XY regression file (.xyf): one set of paired observations for a
-- regression. A one-row header with the graph title and the axis labels, and
-- one row per data point, kept in the order entered.

CREATE TABLE "XYF" (
    "Graph_Title"  TEXT,
    "X_axis"       TEXT,
    "Y_axis"       TEXT,
    "Remarks"      TEXT
) STRICT;

CREATE TABLE "XYF_Measures" (
    "X"  REAL,
    "Y"  REAL
) STRICT;
