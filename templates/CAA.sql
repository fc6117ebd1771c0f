-- Catch-at-age file (.caa): for one species, the catch of each age group with
-- a weighting factor. A one-row header and one row per age group, kept in the
-- order entered (the reader sorts by age itself).
--
-- Sampling_Date holds the calendar date as a day serial number: days since
-- 30 December 1899 (1 January 1900 is 2).
-- Unit_Of_Weight_Measurement is the unit of the catches ("numbers" included).

CREATE TABLE "CAA" (
    "Speciesname"                 TEXT,
    "Other_ID"                    TEXT,
    "Sampling_Date"               REAL,   -- day serial, days since 1899-12-30
    "Unit_Of_Weight_Measurement"  TEXT,
    "Unit_Of_Age_Measurement"     TEXT,
    "Remarks"                     TEXT
) STRICT;

CREATE TABLE "CAA_Measures" (
    "Age"    REAL,
    "Catch"  REAL,
    "WF"     REAL                  -- weighting factor
) STRICT;
