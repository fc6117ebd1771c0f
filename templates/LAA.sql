-- Length-at-age file (.laa): for one species and one sampling date, a list of
-- age and length observations, each with a weighting factor. A one-row
-- header and one row per observation, kept in the order entered.
--
-- Sampling_Date holds the calendar date as a day serial number: days since
-- 30 December 1899 (1 January 1900 is 2).

CREATE TABLE "LAA" (
    "Speciesname"                 TEXT,
    "Other_ID"                    TEXT,
    "Sampling_Date"               REAL,   -- day serial, days since 1899-12-30
    "Unit_Of_Length_Measurement"  TEXT,
    "Type_Of_Measurement"         TEXT,
    "Unit_Of_Age_Measurement"     TEXT,
    "Remarks"                     TEXT
) STRICT;

CREATE TABLE "LAA_Measures" (
    "Age"     REAL,
    "Length"  REAL,
    "WF"      REAL                 -- weighting factor
) STRICT;
