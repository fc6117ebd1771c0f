-- Probabilities-of-capture file (.prb): for one species, the probability that
-- a fish of each length class is retained by the gear. A one-row header and
-- one row per length class, in ascending midlength order with a constant step
-- (readers take the rows in insertion order).

CREATE TABLE "PRB" (
    "Speciesname"          TEXT,
    "Other_ID"             TEXT,
    "Unit_Of_Measurement"  TEXT,
    "Remarks"              TEXT
) STRICT;

CREATE TABLE "PRB_Measures" (
    "Length"       REAL,           -- class midlength
    "Probability"  REAL            -- 0 to 1 (a summed gillnet curve may exceed 1)
) STRICT;
