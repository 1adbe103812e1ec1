/*
 * Runs one taking of a test: opens or resumes it, shows its questions, records answers and
 * finishes it with a score. Opening checks the student, draws the set from the question bank and
 * only then writes the history row, whose number completes the key used for all later rows. show
 * must come before an answer, since the answering methods write to the row of the question shown
 * last. Answers go to the store first and into the copy in memory afterwards, so a failed write
 * leaves that copy unchanged. finish counts from the stored rows, not from memory.
 */
#include "testing/Taking.h"

#include "data/DateFormats.h"
#include "data/QuestionBank.h"

#include <QSqlQuery>

#include <algorithm>

namespace tobrin::testing {

// Counts up to the last choice with text, so a gap inside still counts: with A, B and D filled the
// result is 4. If all are blank, every place is offered.
int TestQuestion::offeredChoices() const {
    for (int i = static_cast<int>(answers.size()); i > 0; --i) {
        if (!answers[static_cast<size_t>(i - 1)].trimmed().isEmpty())
            return i;
    }
    return static_cast<int>(answers.size());
}

QString answerOptionName(int index, const QString& text) {
    const QString letter(QChar(u'A' + index));
    // Line breaks and runs of blanks become single blanks, so the name stays on one line: index 1
    // with " New\n York" gives "B, New York".
    const QString words = text.simplified();
    return words.isEmpty() ? letter : letter + QStringLiteral(", ") + words;
}

namespace {

// A time as the results keep it, to the second.
QDateTime asStored(const QDateTime& t) {
    return dates::fromStored(dates::toStored(t));
}

// The failure of a set that could not be built, with the suffix of its code.
QString setFailureText(const QString& message, bool each) {
    const QLatin1String suffix(each ? kSetFailureSuffixEach : kSetFailureSuffix);
    // A message that already ends with the suffix is not given it twice.
    return message.endsWith(suffix) ? message : message + suffix;
}

// The set of a taking as its response rows hold it, in the order they were
// written: each row's question at its stored list position. A position that
// another question holds already (the bank changed since) goes to the end of
// the list.
TakingQuestions storedQuestions(const QList<ResponseRow>& rows, bool each) {
    // Rows with positions 3 and 1 build the list as [0, 0, x] and then [y, 0, x], with the
    // sequence 3, 1. The list keeps the stored positions, the sequence the order in which the
    // questions are shown.
    TakingQuestions set;
    for (const ResponseRow& r : rows) {
        int at = r.qnbr;
        // 0 marks a place not yet filled. A position below 1 cannot be used and also goes to the
        // end; the same question in its own place is no clash.
        if (at < 1 ||
            (at <= set.listSize() && set.list.at(at - 1) != 0 && set.list.at(at - 1) != r.dbq)) {
            set.list << r.dbq;
            at = set.listSize();
        }
        while (set.listSize() < at)
            set.list << 0;
        set.list[at - 1] = r.dbq;
        set.sequence << at;
        if (each)
            set.originTests << r.origTest;
    }
    return set;
}

} // namespace

TakingStart Taking::startValues(const ProgramState& state, const QString& typedId,
                                const QString& testName, int* extraTime) {
    const std::optional<Student> student = m_store.findStudent(typedId);
    // Thrown before anything is written, so an unknown identification leaves no history row.
    if (!student)
        throw DbError(QLatin1String(kStudentNotFound) + typedId);
    TakingStart start;
    start.studentId = student->id;
    start.testName = testName;
    // Every test type other than "p" is recorded as an exam.
    start.typeTest =
        state.testType == QLatin1String("p") ? QStringLiteral("Practice") : QStringLiteral("Exam");
    start.stuname = studentName(student->lastname, student->firstname, student->mi);
    start.started = m_clock();
    start.typedId = typedId;
    if (extraTime)
        *extraTime = student->extraTime.isNull() ? 0 : student->extraTime.toInt();
    return start;
}

Taking::Taking(ProgramState& state, const QString& selectedEntry, const QString& typedId,
               UniformSource draw, std::chrono::milliseconds patience,
               const BeforeOpening& beforeOpening, WallClock clock)
    : m_mode(state.randomMode), m_file(state.currentFile), m_clock(std::move(clock)),
      m_store(state.paths, patience) {
    const QString name = testing::recordedTestName(m_mode, state.randomTestName, selectedEntry);
    int extraTime = 0;
    const TakingStart start = startValues(state, typedId, name, &extraTime);
    // Set only after the student was found, so a mistyped identification does not change the
    // program's state.
    if (m_mode == QLatin1String("f") || m_mode == QLatin1String("e"))
        state.randomTestName = name;
    m_key = TakingKey{typedId, name, 0};

    const std::optional<qint64> allowed = allowedSeconds(state.timeLimit, extraTime);

    // The set is drawn before the history row is written; it only reads.
    const bool each = m_mode == QLatin1String("e");
    // A file that cannot be opened or a set that cannot be built does not stop the taking: the
    // message is kept and the history row is still written, without questions.
    try {
        m_bank.emplace(questionbank::open(m_file));
        m_set = buildTakingQuestions(*m_bank, m_mode, state.drawCount, selectedEntry, draw);
    } catch (const DbError& e) {
        m_set = TakingQuestions{};
        m_setFailure = setFailureText(e.message(), each); // the file itself may not have opened
    }
    // Under a time limit an unfinished taking goes on, its clock running from
    // its own start. Only one that holds a whole set's rows (as a taking under
    // a limit writes them when it opens) is taken up: one left unfinished
    // without a limit has rows only for the questions it showed, and resuming
    // it would drop the others.
    if (allowed && hasSet()) {
        // With a set of 20, an unfinished taking holding 7 rows is left alone and a new one is
        // opened.
        if (const auto open =
                m_store.findUnfinishedTaking(start.studentId, typedId, name, start.typeTest);
            open && open->rows.size() == setSize()) {
            // The freshly drawn set and its bank are dropped, because resume rebuilds the set from
            // the stored rows and opens the file itself.
            m_set = TakingQuestions{};
            m_bank.reset();
            resume(*open, *allowed, beforeOpening);
            return;
        }
    }
    // Runs while the set is known but nothing is written; an exception from here leaves no new
    // taking behind.
    if (beforeOpening)
        beforeOpening(*this);
    // The rows for the whole set are what a later opening needs to resume this taking, so they are
    // written only under a limit. They are read from the bank before the write transaction begins.
    m_key.testSeq =
        m_store.openTaking(start, {}, allowed && hasSet() ? setRows() : QList<SetRow>{});
    // Uses the time as it was stored, so the limit counts from the same second now and after a
    // resume.
    m_started = asStored(start.started);
    if (allowed)
        m_limit = TimeLimit{m_started, *allowed};
}

// Opens a taking answered on paper, with its set handed in. It has no time limit and never
// resumes, and a question file that cannot be opened ends the construction with an exception
// before any row is written.
Taking::Taking(ProgramState& state, const QString& testName, const QString& typedId,
               TakingQuestions set, std::optional<int> printSet, std::chrono::milliseconds patience,
               const BeforeOpening& beforeOpening)
    : m_mode(QStringLiteral("n")), m_file(state.currentFile), m_clock(systemWallClock()),
      m_store(state.paths, patience), m_onPaper(true) {
    const TakingStart start = startValues(state, typedId, testName);
    m_bank.emplace(questionbank::open(m_file));
    m_set = std::move(set);
    m_key = TakingKey{typedId, testName, 0};
    if (beforeOpening)
        beforeOpening(*this);
    m_key.testSeq = m_store.openTaking(start, printSet);
    m_started = asStored(start.started);
}

// Takes up the history row already there: the key gets its number and no row is added. The limit
// counts from the first start, so time spent away is used up too.
void Taking::resume(const UnfinishedTaking& open, qint64 allowed,
                    const BeforeOpening& beforeOpening) {
    const bool each = m_mode == QLatin1String("e");
    m_resumed = true;
    m_key.testSeq = open.testSeq;
    m_started = open.started;
    m_limit = TimeLimit{m_started, allowed};
    // The set is the one written when the taking opened, whatever the file's
    // options or draws say now.
    m_set = storedQuestions(open.rows, each);
    try {
        m_bank.emplace(questionbank::open(m_file));
    } catch (const DbError& e) {
        // Its questions cannot be shown; Finish still counts what it recorded.
        m_setFailure = setFailureText(e.message(), each);
    }
    if (beforeOpening)
        beforeOpening(*this);
    // Nothing can be answered any more, so the taking is scored at once from its stored rows. The
    // set is not empty here, because an unfinished taking is only found when it has rows.
    if (timeIsUp())
        m_finishedOnOpening = finish();
}

QList<SetRow> Taking::setRows() {
    const bool each = m_mode == QLatin1String("e");
    QList<SetRow> rows;
    rows.reserve(setSize());
    // dbqAt counts from 1, while sequence and originTests count from 0, hence i - 1.
    for (int i = 1; i <= setSize(); ++i) {
        SetRow r;
        r.dbq = m_set.dbqAt(i);
        r.qnbr = m_set.sequence.at(i - 1);
        // The correct answer is copied into the row now; a question missing from the bank throws
        // and the taking is not opened.
        r.correct = readTestQuestion(*m_bank, r.dbq).correct;
        if (each)
            r.origTest = m_set.originTests.at(i - 1);
        rows << r;
    }
    return rows;
}

std::optional<qint64> Taking::secondsLeft() const {
    if (!m_limit)
        return std::nullopt;
    return m_limit->secondsLeft(m_clock());
}

// Without a limit the time is never up.
bool Taking::timeIsUp() const {
    return m_limit && m_limit->isUp(m_clock());
}

TestQuestion readTestQuestion(Database& bank, qint64 dbq) {
    QSqlQuery q = bank.exec(QStringLiteral("SELECT DBQ, Question, A, B, C, D, E, Correct, QType, "
                                           "RefCode, Notes, PicName, ReqComp FROM Question "
                                           "WHERE DBQ = ?"),
                            {dbq});
    if (!q.next())
        throw DbError(QStringLiteral("Question %1 no longer exists in the file.").arg(dbq));
    TestQuestion t;
    t.dbq = q.value(0).toLongLong();
    t.question = q.value(1).toString();
    // The choices A to E are the columns 2 to 6 of the query; changing the column list shifts
    // every index here.
    for (int i = 0; i < 5; ++i)
        t.answers[static_cast<size_t>(i)] = q.value(2 + i).toString();
    t.correct = q.value(7).toString();
    t.qtype = q.value(8).toString();
    t.refCode = q.value(9);
    t.notes = q.value(10);
    t.picName = q.value(11);
    t.reqComp = q.value(12);
    return t;
}

// Refuses an index outside 1 to setSize() before the set is read.
TestQuestion Taking::questionAt(int index) {
    if (!hasSet() || index < 1 || index > setSize())
        throw DbError(QStringLiteral("There is no question %1 in this test.").arg(index));
    return readTestQuestion(*m_bank, m_set.dbqAt(index));
}

// Shows the question and makes sure it has a response row: one shown before gets its old row back,
// answer included, and a new one is added only on first sight. All is gathered in a local value
// and moved into m_shown at the end, so a failure keeps the previous question current.
const ShownQuestion& Taking::show(int index) {
    TestQuestion question = questionAt(index);
    ShownQuestion s;
    s.index = index;
    s.listPosition = m_set.sequence.at(index - 1);
    const bool each = m_mode == QLatin1String("e");
    if (each)
        s.origTest = m_set.originTests.at(index - 1);
    s.question = std::move(question);
    // Under "e" the origin test helps to pick the row; in the other modes it is left out of the
    // search.
    const std::optional<QString> origin = each ? std::optional<QString>(s.origTest) : std::nullopt;
    if (auto row = m_store.findResponse(m_key, s.question.dbq, origin))
        s.response = *row;
    else
        s.response = m_store.addResponse(m_key, s.question.dbq, s.listPosition, s.question.correct,
                                         origin, m_clock());
    m_shown = std::move(s);
    return m_shown;
}

QString Taking::answeredOrigTest() const {
    return m_mode == QLatin1String("e") ? m_shown.origTest : QStringLiteral("N/A");
}

const ResponseRow& Taking::answerChoice(const QString& letter) {
    if (!hasCurrent())
        throw DbError(QStringLiteral("No question is shown."));
    RecordedAnswer a;
    a.response = letter;
    a.dateTime = m_clock();
    a.origTest = answeredOrigTest();
    // Compares with the answer copied into the response row, not with the bank's present one, so a
    // later change of the file does not alter the grading of this taking.
    a.isRight = letter.compare(m_shown.response.correct, Qt::CaseInsensitive) == 0
                    ? QStringLiteral("Y")
                    : QStringLiteral("N");
    m_store.recordAnswer(m_shown.response.rowid, a);
    ResponseRow& row = m_shown.response;
    row.response = a.response;
    row.dateTime = dates::toStored(*a.dateTime);
    row.origTest = a.origTest;
    row.isRight = *a.isRight;
    return row;
}

// A box that is empty or holds a single blank counts as nothing typed, so the callers leave the
// stored row untouched.
bool Taking::holdsTypedAnswer(const QString& box) const {
    return hasCurrent() && m_shown.question.isType("sa") && !box.isEmpty() &&
           box != QLatin1String(" ");
}

std::optional<ShortAnswerGrade>
Taking::storeShortAnswer(const QString& box, const std::function<bool()>& removeControls) {
    if (!holdsTypedAnswer(box))
        return std::nullopt;
    // The graded text may differ from the box, trimmed or with control characters turned into
    // blanks; it is what gets stored and returned.
    const ShortAnswerGrade grade = gradeShortAnswer(m_shown.question.reqComp, box, removeControls);
    RecordedAnswer a;
    a.response = QStringLiteral("T");
    a.answer = grade.answer;
    a.origTest = answeredOrigTest();
    a.isRight = grade.isRight;
    m_store.recordAnswer(m_shown.response.rowid, a);
    ResponseRow& row = m_shown.response;
    row.response = a.response;
    row.answer = grade.answer;
    row.origTest = a.origTest;
    // An essay has no result, so one already in the row stays, in the database as in memory.
    if (grade.isRight)
        row.isRight = *grade.isRight;
    return grade;
}

// Saves the text just as typed, without trimming or grading, so the field IsRight is not written.
// It waits only briefly; when the file is busy the exception reaches the caller and the copy in
// memory stays as it was.
bool Taking::storeTypedSoFar(const QString& box) {
    if (!holdsTypedAnswer(box))
        return false;
    RecordedAnswer a;
    a.response = QStringLiteral("T");
    a.answer = box;
    a.origTest = answeredOrigTest();
    m_store.recordAnswer(m_shown.response.rowid, a, ResultsStore::Wait::Briefly);
    ResponseRow& row = m_shown.response;
    row.response = a.response;
    row.answer = box;
    row.origTest = a.origTest;
    return true;
}

FinishResult Taking::finish() {
    FinishResult r;
    r.nbrQuest = setSize();
    if (r.nbrQuest == 0)
        throw DbError(QStringLiteral("The test has no questions, so it cannot be scored."));
    QDateTime finished = m_clock();
    // A taking left when its time ran out ended then, whenever it is counted.
    if (m_limit && finished > m_limit->deadline())
        finished = m_limit->deadline();
    // Both times are whole stored seconds, and a clock set back during the test gives 0 instead of
    // a negative time. A taking on paper records none.
    std::optional<qint64> used;
    if (!m_onPaper && m_started.isValid())
        used = std::max<qint64>(0, m_started.secsTo(asStored(finished)));
    // Counting and closing share one transaction, so no answer can be changed between them;
    // closeTaking's own write runs inside this one.
    m_store.write([&] {
        r.nbrCorrect = m_store.countRight(m_key);
        TakingResult result;
        result.nbrQuest = r.nbrQuest;
        result.nbrCorrect = r.nbrCorrect;
        // score returns nothing only for a total of 0, which was refused above. 14 right of 18
        // gives 77.78.
        result.score = *score(r.nbrCorrect, r.nbrQuest);
        result.finished = finished;
        result.fileName = m_file;
        result.timeUsed = used;
        m_store.closeTaking(m_key, result);
    });
    // Read back so that the caller gets the number the database holds rather than the one computed
    // here.
    r.score = m_store.database()
                  .scalar(QStringLiteral("SELECT score FROM test WHERE id = ? AND testname = ? AND "
                                         "testseq = ?"),
                          {m_key.id, m_key.testName, m_key.testSeq})
                  .toDouble();
    return r;
}

FinishResult Taking::finishAtTimeUp(const std::optional<QString>& typedOnScreen) {
    // The text on the screen is stored first because finish counts the stored rows. Control
    // characters are removed without asking, since the callback answers yes by itself.
    if (typedOnScreen)
        storeShortAnswer(*typedOnScreen, [] { return true; });
    return finish();
}

} // namespace tobrin::testing
