#include "testing/Taking.h"

#include "data/DateFormats.h"
#include "data/QuestionBank.h"

#include <QSqlQuery>

namespace tobrin::testing {

int TestQuestion::offeredChoices() const {
    for (int i = static_cast<int>(answers.size()); i > 0; --i) {
        if (!answers[static_cast<size_t>(i - 1)].trimmed().isEmpty())
            return i;
    }
    return static_cast<int>(answers.size());
}

QString answerOptionName(int index, const QString& text) {
    const QString letter(QChar(u'A' + index));
    const QString words = text.simplified();
    return words.isEmpty() ? letter : letter + QStringLiteral(", ") + words;
}

TakingStart Taking::startValues(const ProgramState& state, const QString& typedId,
                                const QString& testName) {
    const std::optional<Student> student = m_store.findStudent(typedId);
    if (!student)
        throw DbError(QLatin1String(kStudentNotFound) + typedId);
    TakingStart start;
    start.studentId = student->id;
    start.testName = testName;
    start.typeTest =
        state.testType == QLatin1String("p") ? QStringLiteral("Practice") : QStringLiteral("Exam");
    start.stuname = studentName(student->lastname, student->firstname, student->mi);
    start.started = QDateTime::currentDateTime();
    return start;
}

Taking::Taking(ProgramState& state, const QString& selectedEntry, const QString& typedId,
               UniformSource draw, std::chrono::milliseconds patience,
               const BeforeOpening& beforeOpening)
    : m_mode(state.randomMode), m_file(state.currentFile), m_store(state.paths, patience) {
    const QString name = testing::recordedTestName(m_mode, state.randomTestName, selectedEntry);
    const TakingStart start = startValues(state, typedId, name);
    if (m_mode == QLatin1String("f") || m_mode == QLatin1String("e"))
        state.randomTestName = name;

    // The set is drawn before the history row is written; it only reads.
    try {
        m_bank.emplace(questionbank::open(m_file));
        m_set = buildTakingQuestions(*m_bank, m_mode, state.drawCount, selectedEntry, draw);
    } catch (const DbError& e) {
        m_set = TakingQuestions{};
        m_setFailure = e.message();
        const bool each = m_mode == QLatin1String("e");
        const QLatin1String suffix(each ? kSetFailureSuffixEach : kSetFailureSuffix);
        if (!m_setFailure.endsWith(suffix))
            m_setFailure += suffix; // the file itself could not be opened
    }
    m_key = TakingKey{typedId, name, 0};
    if (beforeOpening)
        beforeOpening(*this);
    m_key.testSeq = m_store.openTaking(start);
}

Taking::Taking(ProgramState& state, const QString& testName, const QString& typedId,
               TakingQuestions set, std::optional<int> printSet, std::chrono::milliseconds patience,
               const BeforeOpening& beforeOpening)
    : m_mode(QStringLiteral("n")), m_file(state.currentFile), m_store(state.paths, patience) {
    const TakingStart start = startValues(state, typedId, testName);
    m_bank.emplace(questionbank::open(m_file));
    m_set = std::move(set);
    m_key = TakingKey{typedId, testName, 0};
    if (beforeOpening)
        beforeOpening(*this);
    m_key.testSeq = m_store.openTaking(start, printSet);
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

TestQuestion Taking::questionAt(int index) {
    if (!hasSet() || index < 1 || index > setSize())
        throw DbError(QStringLiteral("There is no question %1 in this test.").arg(index));
    return readTestQuestion(*m_bank, m_set.dbqAt(index));
}

const ShownQuestion& Taking::show(int index) {
    TestQuestion question = questionAt(index);
    ShownQuestion s;
    s.index = index;
    s.listPosition = m_set.sequence.at(index - 1);
    const bool each = m_mode == QLatin1String("e");
    if (each)
        s.origTest = m_set.originTests.at(index - 1);
    s.question = std::move(question);
    const std::optional<QString> origin = each ? std::optional<QString>(s.origTest) : std::nullopt;
    if (auto row = m_store.findResponse(m_key, s.question.dbq, origin))
        s.response = *row;
    else
        s.response = m_store.addResponse(m_key, s.question.dbq, s.listPosition, s.question.correct,
                                         origin, QDateTime::currentDateTime());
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
    a.dateTime = QDateTime::currentDateTime();
    a.origTest = answeredOrigTest();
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

bool Taking::holdsTypedAnswer(const QString& box) const {
    return hasCurrent() && m_shown.question.isType("sa") && !box.isEmpty() &&
           box != QLatin1String(" ");
}

std::optional<ShortAnswerGrade>
Taking::storeShortAnswer(const QString& box, const std::function<bool()>& removeControls) {
    if (!holdsTypedAnswer(box))
        return std::nullopt;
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
    if (grade.isRight)
        row.isRight = *grade.isRight;
    return grade;
}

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
    m_store.write([&] {
        r.nbrCorrect = m_store.countRight(m_key);
        TakingResult result;
        result.nbrQuest = r.nbrQuest;
        result.nbrCorrect = r.nbrCorrect;
        result.score = *score(r.nbrCorrect, r.nbrQuest);
        result.finished = QDateTime::currentDateTime();
        result.fileName = m_file;
        m_store.closeTaking(m_key, result);
    });
    r.score = m_store.database()
                  .scalar(QStringLiteral("SELECT score FROM test WHERE id = ? AND testname = ? AND "
                                         "testseq = ?"),
                          {m_key.id, m_key.testName, m_key.testSeq})
                  .toDouble();
    return r;
}

} // namespace tobrin::testing
