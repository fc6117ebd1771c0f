-- Species table file (.spc): for one species, its length groups, population
-- parameters and two arrays by length group, the fishing mortality at length
-- (F-array) and the value at length. Written by the length-structured VPA and
-- the species table editor; read by the scenario editor and the Thompson and
-- Bell prediction.
--
-- Header holds one row once saved. The g-th row of "F-array" and of "Value"
-- belongs to length group g: both are read in insertion order.

CREATE TABLE "Header" (
    "Species Name"  TEXT,
    "Remarks"       TEXT,
    "Lower Limit"   REAL,          -- lower limit of the smallest length group
    "Class Size"    REAL,          -- width of every length group
    "NoGroups"      INTEGER,       -- number of length groups
    "Ft"            REAL,          -- terminal fishing mortality
    "M"             REAL,          -- natural mortality
    "Loo"           REAL,          -- von Bertalanffy asymptotic length
    "K"             REAL,          -- von Bertalanffy growth constant
    "Recruit"       REAL,          -- number of recruits to the fishery
    "a"             REAL,          -- length-weight relationship W = a * L^b
    "b"             REAL
) STRICT;

CREATE TABLE "F-array" (
    "Length Class"  REAL,
    "F"             REAL
) STRICT;

CREATE TABLE "Value" (
    "Length Class"  REAL,
    "Value"         REAL           -- value of a unit of yield of the group
) STRICT;
