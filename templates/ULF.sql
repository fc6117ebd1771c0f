-- Ungrouped length-frequency file (.ulf): the single length measurements of
-- one sample. A one-row header and one row per measured individual, kept in
-- the order they were entered (plain rowid table, no key).
--
-- Sampling_Date holds the calendar date as a day serial number: days since
-- 30 December 1899 (1 January 1900 is 2).

CREATE TABLE "Ungrouped_LF" (
    "Speciesname"          TEXT,
    "Other_ID"             TEXT,
    "Sampling_Date"        REAL,   -- day serial, days since 1899-12-30
    "Unit_Of_Measurement"  TEXT,
    "Type_Of_Measurement"  TEXT,
    "Remarks"              TEXT
) STRICT;

CREATE TABLE "ULF_Measures" (
    "Measure"  REAL                -- one length, in the header's unit
) STRICT;
