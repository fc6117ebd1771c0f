-- Value-by-size file (.val): for one species, the value of fish by length
-- class in a named currency. A one-row header and one row per length class,
-- kept in the order entered.

CREATE TABLE "VAL" (
    "Speciesname"          TEXT,
    "Other_ID"             TEXT,
    "Unit_Of_Measurement"  TEXT,
    "Currency"             TEXT,
    "Remarks"              TEXT
) STRICT;

CREATE TABLE "VAL_Measures" (
    "Length"  REAL,                -- class midlength
    "Value"   REAL
) STRICT;
