#pragma once

#include "data/AppPaths.h"
#include "data/Database.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <chrono>
#include <optional>

namespace tobrin::testing {

// The student row as the testing module reads it.
struct Student {
    QString id;
    QVariant lastname; // null when the field has no value
    QVariant firstname;
    QVariant mi;
    QVariant extraTime; // percent of a time limit; null: none
};

// One taking: (id, testname, testseq). Response rows use the identification as
// typed, the history row the student row's id; lookups ignore letter case.
struct TakingKey {
    QString id;
    QString testName;
    int testSeq = 0;
};

// The start values of a history row.
struct TakingStart {
    QString studentId; // the id of the student row
    QString testName;  // the recorded test name
    QString typeTest;  // "Practice" or "Exam"
    QString stuname;
    QDateTime started;
    QString typedId; // the identification as typed, for response rows written at opening
};

// What Finish writes into the history row.
struct TakingResult {
    int nbrQuest = 0;
    int nbrCorrect = 0;
    double score = 0;
    QDateTime finished;
    QString fileName;
    std::optional<qint64> timeUsed; // seconds from the start; nothing for a taking on paper
};

// A response row written when a taking opens, before its question is shown.
struct SetRow {
    qint64 dbq = 0;
    int qnbr = 0;
    QString correct;
    std::optional<QString> origTest; // code "e"
};

// One response row, identified by its rowid.
struct ResponseRow {
    qint64 rowid = 0;
    QString correct;
    QString response;
    QVariant answer;
    QString isRight;
    int qnbr = 0;
    qint64 dbq = 0;
    QString origTest;
    QString dateTime;
};

// A taking begun and never finished, with the response rows it has, in the
// order they were written.
struct UnfinishedTaking {
    int testSeq = 0;
    QDateTime started; // its history row's datetime, as stored
    QList<ResponseRow> rows;
};

// The fields written when a question is answered.
struct RecordedAnswer {
    QString response;                  // "A".."E", "T"
    std::optional<QString> answer;     // typed answers only
    std::optional<QDateTime> dateTime; // choice answers only
    QString origTest;                  // origin test under "e", else "N/A"
    std::optional<QString> isRight;    // "Y"/"N"; nothing leaves the field as it is
};

// The operations of the testing module on the results (the file tbstudnt.sdb or
// the school's server). They are shared by every test station: a busy file is
// waited for and the operation retried until `patience` has passed, so a student
// never meets "database is locked" while another station writes.
class ResultsStore {
public:
    static constexpr std::chrono::milliseconds kDefaultPatience{60000};
    static constexpr std::chrono::milliseconds kBriefWait{250};

    // Opens the results where `paths` says they live.
    explicit ResultsStore(const AppPaths& paths,
                          std::chrono::milliseconds patience = kDefaultPatience);
    // Works on results already open.
    explicit ResultsStore(Database db, std::chrono::milliseconds patience = kDefaultPatience);

    Database& database() { return m_db; }

    // The first student row with that id, or nothing.
    std::optional<Student> findStudent(const QString& id);
    // One more than the highest testseq of (id, testName), or 1.
    int nextTakingNumber(const QString& id, const QString& testName);
    // Numbers the taking and adds its history row in one write transaction, so
    // two stations opening the same student's test at once get different
    // numbers. Returns testseq.
    // `printSet` is the printed set (1 to 3) of a test answered on paper.
    // `setRows` are written in the same transaction, in their order.
    int openTaking(const TakingStart& start, std::optional<int> printSet = {},
                   const QList<SetRow>& setRows = {});
    // The latest taking of (studentId, testName) of that type ("Practice",
    // "Exam") whose history row was never finished and that has response rows
    // of `typedId`, or nothing.
    std::optional<UnfinishedTaking> findUnfinishedTaking(const QString& studentId,
                                                         const QString& typedId,
                                                         const QString& testName,
                                                         const QString& typeTest);
    // Completes the taking's history row. Fails when the row does not exist.
    void closeTaking(const TakingKey& key, const TakingResult& result);

    // The response row of a question in a taking; under code "e" the origin
    // test takes part (`origTest` set).
    std::optional<ResponseRow> findResponse(const TakingKey& key, qint64 dbq,
                                            const std::optional<QString>& origTest = {});
    // Adds the row for a question shown for the first time and returns it; a
    // row already there for that question (a write retried after its commit
    // was lost with the connection) is returned instead of a second one.
    ResponseRow addResponse(const TakingKey& key, qint64 dbq, int qnbr, const QString& correct,
                            const std::optional<QString>& origTest, const QDateTime& shown);
    // How long a write waits for a station that holds the file: with the
    // store's whole patience, or briefly, for a save that is tried again later
    // anyway and must not hold the student up while typing.
    enum class Wait { Patiently, Briefly };
    void recordAnswer(qint64 rowid, const RecordedAnswer& answer, Wait wait = Wait::Patiently);
    // The taking's response rows marked "Y".
    int countRight(const TakingKey& key);

    // Runs a write transaction with this store's patience.
    void write(const std::function<void()>& work);

private:
    template <typename F> auto patiently(F&& f) -> decltype(f());
    // Whether the results have a late column ("table.column"), asked once.
    bool hasLate(const QString& late);

    std::chrono::milliseconds m_patience;
    Database m_db;
    QHash<QString, bool> m_late;
};

// True when the failure is the engine saying the file is busy or locked.
bool isBusy(const DbError& e);

} // namespace tobrin::testing
