-- File-options database FOpt.sdb: the administration options of each
-- question-bank file, keyed by the file's full path. TimeLimit: the minutes a
-- taking may last (empty: no limit); files made before it get it when first
-- opened for writing.

CREATE TABLE FileOpts (
    FName       TEXT COLLATE NOCASE NOT NULL PRIMARY KEY CHECK (length(FName) <= 4096),
    SSeconds    INTEGER NOT NULL DEFAULT 0,
    nbrSec      INTEGER,
    NAttempts   INTEGER NOT NULL DEFAULT 0,
    nbrAtt      INTEGER,
    SHints      INTEGER NOT NULL DEFAULT 0,
    SScore      INTEGER NOT NULL DEFAULT 0,
    RanOpt      TEXT COLLATE NOCASE CHECK (length(RanOpt) <= 1),
    SelNbr      INTEGER,
    RanFileName TEXT COLLATE NOCASE CHECK (length(RanFileName) <= 100),
    RanEachName TEXT COLLATE NOCASE CHECK (length(RanEachName) <= 100),
    TimeLimit   INTEGER
);
