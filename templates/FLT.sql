-- Fleet file (.flt): names one fishing fleet for the multi-species,
-- multi-fleet scenarios. One table with a single row once saved.

CREATE TABLE "Header" (
    "Fleet Name"  TEXT,
    "Remarks"     TEXT
) STRICT;
