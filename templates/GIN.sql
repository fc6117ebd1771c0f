-- Growth-increment file (.gin): tag-and-recapture observations of one
-- species. A one-row header and one row per recaptured fish with the date and
-- length at tagging (fields ending in 1) and at recapture (ending in 2), kept
-- in the order entered.

CREATE TABLE "GIN" (
    "Speciesname"          TEXT,
    "Other_ID"             TEXT,
    "Unit_Of_Measurement"  TEXT,
    "Type_Of_Measurement"  TEXT,
    "Remarks"              TEXT
) STRICT;

CREATE TABLE "GIN_Measures" (
    "Day1"     INTEGER,
    "Month1"   INTEGER,
    "Year1"    INTEGER,            -- four digits
    "Length1"  REAL,
    "Day2"     INTEGER,
    "Month2"   INTEGER,
    "Year2"    INTEGER,
    "Length2"  REAL
) STRICT;
