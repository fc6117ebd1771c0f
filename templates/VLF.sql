-- Variable-class length-frequency file (.vlf): one sample's frequencies in
-- length classes of unequal width. A one-row header and one row per class
-- (lower limit, upper limit, frequency), kept in the order entered.
--
-- Sampling_Date holds the calendar date as a day serial number: days since
-- 30 December 1899 (1 January 1900 is 2).

CREATE TABLE "Variable_LF" (
    "Speciesname"          TEXT,
    "Other_ID"             TEXT,
    "Sampling_Date"        REAL,   -- day serial, days since 1899-12-30
    "Unit_Of_Measurement"  TEXT,
    "Type_Of_Measurement"  TEXT,
    "Remarks"              TEXT
) STRICT;

CREATE TABLE "VLF_Measures" (
    "Length1"    REAL,             -- lower limit of the class ("From")
    "Length2"    REAL,             -- upper limit of the class ("To")
    "Frequency"  REAL
) STRICT;
