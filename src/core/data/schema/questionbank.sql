-- Question-bank file (.tbd) and the template shell tmshell.tpl.
-- Text columns compare without regard to case. DateUpd is ISO-8601 text
-- (yyyy-MM-ddTHH:mm:ss) so that it sorts. The program reads and writes fields by
-- name, so a file whose columns come in another order works as well.

CREATE TABLE Question (
    DBQ       INTEGER PRIMARY KEY,
    Question  TEXT COLLATE NOCASE CHECK (length(Question) <= 31000),
    A         TEXT COLLATE NOCASE CHECK (length(A) <= 255),
    B         TEXT COLLATE NOCASE CHECK (length(B) <= 255),
    C         TEXT COLLATE NOCASE CHECK (length(C) <= 255),
    D         TEXT COLLATE NOCASE CHECK (length(D) <= 255),
    E         TEXT COLLATE NOCASE CHECK (length(E) <= 255),
    Correct   TEXT COLLATE NOCASE CHECK (length(Correct) <= 1),
    Class     TEXT COLLATE NOCASE,
    RefCode   TEXT COLLATE NOCASE CHECK (length(RefCode) <= 31000),
    Notes     TEXT COLLATE NOCASE CHECK (length(Notes) <= 31000),
    PicName   TEXT COLLATE NOCASE CHECK (length(PicName) <= 4096),
    Action    TEXT COLLATE NOCASE,
    DateUpd   TEXT COLLATE NOCASE,
    DateLoad  TEXT COLLATE NOCASE,
    QType     TEXT COLLATE NOCASE CHECK (length(QType) <= 2),
    SpaceAns  REAL,
    ReqComp   TEXT COLLATE NOCASE CHECK (length(ReqComp) <= 31000),
    R1        INTEGER,
    R2        INTEGER,
    picheight REAL,
    picwidth  REAL
);

CREATE INDEX QuestionCorrect ON Question (Correct);
CREATE INDEX QuestionQType ON Question (QType);
CREATE INDEX QuestionDateUpd ON Question (DateUpd);
CREATE INDEX QuestionRefCode ON Question (RefCode);
CREATE INDEX QuestionR1 ON Question (R1);
CREATE INDEX QuestionR2 ON Question (R2);

CREATE TABLE Test (
    Testname TEXT COLLATE NOCASE NOT NULL PRIMARY KEY CHECK (length(Testname) <= 100)
);

CREATE TABLE QTest (
    DBQ      INTEGER NOT NULL,
    TestName TEXT COLLATE NOCASE NOT NULL CHECK (length(TestName) <= 100),
    PRIMARY KEY (DBQ, TestName)
);

CREATE INDEX QTestTestName ON QTest (TestName);

CREATE TABLE FileCtrl (
    Lastdbq INTEGER NOT NULL DEFAULT 0
);

INSERT INTO FileCtrl (Lastdbq) VALUES (0);
