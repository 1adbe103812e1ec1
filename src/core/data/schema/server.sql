-- The results and file options of a school on a PostgreSQL server: the same
-- tables, columns and length checks as the files tbstudnt.sdb and FOpt.sdb.
-- Texts compare without regard to letter case (citext, as the files' NOCASE).
-- Dates are ISO-8601 text, which sorts. Every table has a "rowid" of its own,
-- as every table of the files has, so that the same statements run on both.

CREATE EXTENSION IF NOT EXISTS citext;

CREATE TABLE student (
    rowid     BIGSERIAL PRIMARY KEY,
    id        CITEXT NOT NULL CHECK (length(id) <= 25),
    lastname  CITEXT CHECK (length(lastname) <= 25),
    firstname CITEXT CHECK (length(firstname) <= 25),
    mi        CITEXT CHECK (length(mi) <= 2),
    address1  CITEXT CHECK (length(address1) <= 40),
    address2  CITEXT CHECK (length(address2) <= 40),
    city      CITEXT CHECK (length(city) <= 20),
    state     CITEXT CHECK (length(state) <= 2),
    zip       CITEXT CHECK (length(zip) <= 10),
    phone1    CITEXT CHECK (length(phone1) <= 25),
    phone2    CITEXT CHECK (length(phone2) <= 25),
    email     CITEXT CHECK (length(email) <= 80),
    groupname CITEXT CHECK (length(groupname) <= 40),
    comments  CITEXT CHECK (length(comments) <= 255),
    ExtraTime INTEGER
);

CREATE INDEX studentId ON student (id);
CREATE INDEX studentName ON student (lastname, firstname);

CREATE TABLE test (
    rowid      BIGSERIAL PRIMARY KEY,
    id         CITEXT NOT NULL CHECK (length(id) <= 25),
    testname   CITEXT NOT NULL CHECK (length(testname) <= 100),
    datetime   CITEXT,
    typetest   CITEXT CHECK (length(typetest) <= 10),
    nbrquest   INTEGER,
    nbrcorrect INTEGER,
    score      DOUBLE PRECISION,
    testseq    INTEGER NOT NULL,
    filename   CITEXT CHECK (length(filename) <= 4096),
    stuname    CITEXT CHECK (length(stuname) <= 25),
    printset   INTEGER,
    timeused   INTEGER
);

-- One taking number once per student and test, whatever the stations do.
CREATE UNIQUE INDEX testTaking ON test (id, testname, testseq);
CREATE INDEX testName ON test (testname);

CREATE TABLE response (
    rowid    BIGSERIAL PRIMARY KEY,
    ID       CITEXT NOT NULL CHECK (length(ID) <= 25),
    TestName CITEXT NOT NULL CHECK (length(TestName) <= 100),
    DateTime CITEXT,
    Correct  CITEXT CHECK (length(Correct) <= 50),
    Response CITEXT CHECK (length(Response) <= 50),
    Answer   CITEXT,
    IsRight  CITEXT CHECK (length(IsRight) <= 1),
    TestSeq  INTEGER NOT NULL,
    QNbr     INTEGER,
    DBQ      INTEGER,
    OrigTest CITEXT CHECK (length(OrigTest) <= 100)
);

CREATE INDEX responseTaking ON response (ID, TestName, TestSeq, DBQ);
CREATE INDEX responseTestName ON response (TestName);

CREATE TABLE FileOpts (
    rowid       BIGSERIAL UNIQUE,
    FName       CITEXT NOT NULL PRIMARY KEY CHECK (length(FName) <= 4096),
    SSeconds    INTEGER NOT NULL DEFAULT 0,
    nbrSec      INTEGER,
    NAttempts   INTEGER NOT NULL DEFAULT 0,
    nbrAtt      INTEGER,
    SHints      INTEGER NOT NULL DEFAULT 0,
    SScore      INTEGER NOT NULL DEFAULT 0,
    RanOpt      CITEXT CHECK (length(RanOpt) <= 1),
    SelNbr      INTEGER,
    RanFileName CITEXT CHECK (length(RanFileName) <= 100),
    RanEachName CITEXT CHECK (length(RanEachName) <= 100),
    TimeLimit   INTEGER
);
