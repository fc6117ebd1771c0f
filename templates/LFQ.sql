-- Grouped length-frequency file (.lfq): the length-frequency samples of one
-- species. A one-row header with the class layout, the frequency matrix
-- (one row per sample and length class) and one header row per sample.
--
-- GLF_Measures is read by position in insertion order (all classes of
-- sample 1 from the smallest midlength up, then sample 2, ...), so it is a
-- plain rowid table without key or index.
-- Lengths are in the unit named in the header; weights, depth, effort and
-- mesh size are in the user's own units.

CREATE TABLE "Grouped_LF" (
    "Speciesname"          TEXT,
    "Other_ID"             TEXT,
    "Unit_Of_Measurement"  TEXT,
    "Type_Of_Measurement"  TEXT,
    "Smallest_ML"          REAL,   -- midlength of the smallest class
    "Class_Interval"       REAL,   -- width of every class
    "Remarks"              TEXT
) STRICT;

CREATE TABLE "GLF_Measures" (
    "SampleNo"   INTEGER,          -- 1 .. number of samples
    "Midlength"  REAL,
    "Frequency"  REAL              -- may be fractional after raising or smoothing
) STRICT;

CREATE TABLE "Sample_LF" (
    "SampleNo"              INTEGER,
    "Sampling_Day"          INTEGER,
    "Sampling_Month"        INTEGER,
    "Sampling_Year"         INTEGER,   -- four digits
    "Sex"                   TEXT,
    "Sampling_Time"         TEXT,
    "Area"                  TEXT,
    "Latitude"              TEXT,      -- free text, not a number
    "Longitude"             TEXT,      -- free text, not a number
    "Depth"                 REAL,
    "Bottom_Type"           TEXT,
    "LW_a"                  REAL,      -- length-weight relationship W = a * L^b
    "LW_b"                  REAL,
    "Catch_Type"            TEXT,
    "Wt_Sample"             REAL,
    "TWt_Species"           REAL,
    "TWt_Catch"             REAL,
    "Effort"                REAL,
    "Vessel"                TEXT,
    "Gear_Type"             TEXT,
    "Mesh_Size"             REAL,
    "Gear_Characteristics"  TEXT,
    "Remarks"               TEXT
) STRICT;
