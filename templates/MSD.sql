-- Means-and-s.d. file (.msd): mean lengths and standard deviations of the
-- length components found in dated samples (component separation writes it,
-- linking of means reads it). A one-row header and one row per component;
-- several components may share a date.

CREATE TABLE "MSD" (
    "Speciesname"          TEXT,
    "Other_ID"             TEXT,
    "Unit_Of_Measurement"  TEXT,
    "Type_Of_Measurement"  TEXT,
    "Remarks"              TEXT
) STRICT;

CREATE TABLE "MSD_Measures" (
    "DateDay"     INTEGER,
    "DateMonth"   INTEGER,
    "DateYear"    INTEGER,         -- four digits
    "Length"      REAL,            -- mean length of the component
    "SD"          REAL,            -- its standard deviation
    "Population"  REAL             -- number of fish in the component
) STRICT;
