-- Results database tbstudnt.sdb: students, test history and responses.
-- Dates are ISO-8601 text. Text columns compare without regard to case.
--
-- student holds the eleven named fields and three more of its own, so that the
-- per-student export finds fourteen fields in table order:
--   email    e-mail address of the student
--   groupname  class, course or group the student belongs to
--   comments   the instructor's remarks
-- and, after them, ExtraTime: the extra time in percent the student gets on a
-- test with a time limit (empty: none).

CREATE TABLE student (
    id        TEXT COLLATE NOCASE NOT NULL CHECK (length(id) <= 25),
    lastname  TEXT COLLATE NOCASE CHECK (length(lastname) <= 25),
    firstname TEXT COLLATE NOCASE CHECK (length(firstname) <= 25),
    mi        TEXT COLLATE NOCASE CHECK (length(mi) <= 2),
    address1  TEXT COLLATE NOCASE CHECK (length(address1) <= 40),
    address2  TEXT COLLATE NOCASE CHECK (length(address2) <= 40),
    city      TEXT COLLATE NOCASE CHECK (length(city) <= 20),
    state     TEXT COLLATE NOCASE CHECK (length(state) <= 2),
    zip       TEXT COLLATE NOCASE CHECK (length(zip) <= 10),
    phone1    TEXT COLLATE NOCASE CHECK (length(phone1) <= 25),
    phone2    TEXT COLLATE NOCASE CHECK (length(phone2) <= 25),
    email     TEXT COLLATE NOCASE CHECK (length(email) <= 80),
    groupname TEXT COLLATE NOCASE CHECK (length(groupname) <= 40),
    comments  TEXT COLLATE NOCASE CHECK (length(comments) <= 255),
    ExtraTime INTEGER
);

CREATE INDEX studentId ON student (id);
CREATE INDEX studentName ON student (lastname, firstname);

-- printset: the printed set (1 to 3) of a test answered on paper and entered
-- afterwards; empty for a taking on screen. timeused: the seconds from the
-- start to the finish of a taking, written at finish (datetime then holds the
-- finish, so the start is gone); empty for a taking not finished, one
-- answered on paper, or one finished before it was kept. Files made before
-- these columns get them when first opened for writing.
CREATE TABLE test (
    id         TEXT COLLATE NOCASE NOT NULL CHECK (length(id) <= 25),
    testname   TEXT COLLATE NOCASE NOT NULL CHECK (length(testname) <= 100),
    datetime   TEXT COLLATE NOCASE,
    typetest   TEXT COLLATE NOCASE CHECK (length(typetest) <= 10),
    nbrquest   INTEGER,
    nbrcorrect INTEGER,
    score      REAL,
    testseq    INTEGER NOT NULL,
    filename   TEXT COLLATE NOCASE CHECK (length(filename) <= 4096),
    stuname    TEXT COLLATE NOCASE CHECK (length(stuname) <= 25),
    printset   INTEGER,
    timeused   INTEGER
);

-- Find a taking, next taking number, a student's history.
CREATE INDEX testTaking ON test (id, testname, testseq);
-- Statistics and history of one test name.
CREATE INDEX testName ON test (testname);

CREATE TABLE response (
    ID       TEXT COLLATE NOCASE NOT NULL CHECK (length(ID) <= 25),
    TestName TEXT COLLATE NOCASE NOT NULL CHECK (length(TestName) <= 100),
    DateTime TEXT COLLATE NOCASE,
    Correct  TEXT COLLATE NOCASE CHECK (length(Correct) <= 50),
    Response TEXT COLLATE NOCASE CHECK (length(Response) <= 50),
    Answer   TEXT COLLATE NOCASE,
    IsRight  TEXT COLLATE NOCASE CHECK (length(IsRight) <= 1),
    TestSeq  INTEGER NOT NULL,
    QNbr     INTEGER,
    DBQ      INTEGER,
    OrigTest TEXT COLLATE NOCASE CHECK (length(OrigTest) <= 100)
);

-- Find a response by taking and question; count right answers of a taking.
-- It also holds what the item analysis reads of each answer, so that a
-- taking's answers are read from the index alone.
CREATE INDEX responseTaking ON response (ID, TestName, TestSeq, DBQ, IsRight, Response, Correct);
-- Responses of one test name (statistics, grading).
CREATE INDEX responseTestName ON response (TestName);
