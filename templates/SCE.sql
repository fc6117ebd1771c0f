-- Scenario file (.sce): one multi-species, multi-fleet fishery for the
-- Thompson and Bell yield-stock prediction. A title and remarks, the species
-- (each pointing to a species table file) and fleets (each pointing to a
-- fleet file), and for every species-fleet pair its selection lengths and
-- its catches (or catch indices) by length group.
--
-- Rows are found by the names they hold and read back in insertion order;
-- no table has a key. A new scenario has no Header row until one is saved.
-- R75 = 99998 and R50 = 99999 mark negligible deselection.

CREATE TABLE "Header" (
    "Title"    TEXT,
    "Remarks"  TEXT
) STRICT;

CREATE TABLE "Species" (
    "Species Name"  TEXT,
    "Filename"      TEXT           -- full path of the species table file
) STRICT;

CREATE TABLE "Fleet" (
    "Fleet Name"  TEXT,
    "Filename"    TEXT             -- full path of the fleet file
) STRICT;

CREATE TABLE "Selection" (
    "Fleet"    TEXT,
    "Species"  TEXT,
    "L50"      REAL,               -- length at 50 % selection
    "L75"      REAL,               -- length at 75 % selection
    "R75"      REAL,               -- length at 75 % retention, descending side
    "R50"      REAL                -- length at 50 % retention, descending side
) STRICT;

CREATE TABLE "Catches" (
    "Fleet"         TEXT,
    "Species"       TEXT,
    "Length Group"  REAL,
    "Catch"         REAL           -- mean annual catch or catch index
) STRICT;
