// Moving results between the files and a server: an import gives the same
// statistics, histories and item analysis on the server as on the files, a
// server that already holds results or has no tables is refused, an export
// writes files equal to the originals, and the checksum sees the changes a
// faulty copy makes.
#include "data/AppPaths.h"
#include "data/Database.h"
#include "data/DbError.h"
#include "data/QuestionBank.h"
#include "data/Schema.h"
#include "results/HistoryView.h"
#include "results/ItemAnalysis.h"
#include "results/ServerTransfer.h"
#include "results/TestStatistics.h"
#include "support/EmptyServerDatabase.h"
#include "support/ItemAnalysisData.h"
#include "support/TestDirs.h"

#include <QFile>
#include <QtTest>

using namespace tobrin;
using results::TableCheck;
using results::TakingFilter;
using results::ViewKind;
using results::ViewSelection;

namespace {

// A new database on the shared cluster, with the results tables when `withTables`.
Database newServerDatabase(bool withTables) {
    return Database::openServer(withTables ? test::freshServerDatabase()
                                           : test::emptyServerDatabase());
}

// Runs a test's body, turning a DbError into a failure with its message.
template <typename Body> void failOnDbError(Body body) {
    try {
        body();
    } catch (const DbError& e) {
        QFAIL(qPrintable(e.message()));
    }
}

// A results file of a few hundred takings, on top of the hand-worked tests of
// ItemAnalysisData ("Quiz" and the rest, with its bank):
//   "Unit A" (six questions) and "Unit B" (four), 300 takings by 30 students,
//   numbered per student and test; every 50th is left unfinished, every
//   fourth is practice; the history row spells every seventh I.D. in
//   capitals, the responses never do. Answers go round the letters A to E;
//   question 6 of "Unit A" is typed and graded by hand (some not yet);
//   some are left unanswered; scores are right / questions in percent,
//   unrounded (33.333...). Taking 10 answered its question 3 twice.
//   Rows deleted along the way leave gaps in the rowids.
//   "Unit C" (three questions) is taken once by each of four students whose
//   I.D.s hold what COPY's text form escapes (awkwardIds), and eleven more
//   students carry such texts in their comments (awkwardTexts).
//   Every fifth student has an extra time (25 %, 50 %, ...); every finished
//   taking of "Unit A" or "Unit B" but every eleventh keeps its time used.
// FOpt.sdb gets two rows, the first with a time limit of 45 minutes.
struct Files {
    test::TempAppDirs dirs;
    QString bank = dirs.file(QStringLiteral("quiz.tbd"));

    static constexpr int kTakings = 300;
    static constexpr int kStudents = 30;

    Files() {
        bootstrapAppDirectory(dirs.paths);
        test::ItemAnalysisData::bank(bank, dirs.paths.templateShell());
        Database db = Database::open(dirs.paths.resultsDb(), DbKind::Shared);
        test::ItemAnalysisData::fill(db, bank);
        test::ItemAnalysisData::shortTest(db);
        fill(db);
        Database options = Database::open(dirs.paths.fileOptionsDb(), DbKind::Shared);
        options.write([&] {
            const QString sql = QStringLiteral(
                "INSERT INTO FileOpts (FName, SSeconds, nbrSec, NAttempts, nbrAtt, SHints, "
                "SScore, RanOpt, SelNbr, RanFileName, RanEachName, TimeLimit) "
                "VALUES (?,?,?,?,?,?,?,?,?,?,?,?)");
            const QVariant null;
            options.exec(sql, {bank, 1, 90, 1, 3, 1, 0, QStringLiteral("N"), null, null, null, 45});
            options.exec(sql, {QStringLiteral("/home/teacher/Bänke/physik.tbd"), 0, null, 0, null,
                               0, 1, QStringLiteral("E"), 5, QStringLiteral("Random"),
                               QStringLiteral("Each"), null});
        });
    }

    static QString studentId(int s) { return QStringLiteral("stu%1").arg(s, 2, 10, QChar(u'0')); }

    // Texts that the server's COPY must escape or keep apart, by case.
    static QList<QPair<QString, QVariant>> awkwardTexts() {
        return {
            {QStringLiteral("tab"), QStringLiteral("one\ttwo")},
            {QStringLiteral("line feed"), QStringLiteral("one\ntwo")},
            {QStringLiteral("carriage return"), QStringLiteral("one\r\ntwo\r")},
            {QStringLiteral("backslash"), QStringLiteral("C:\\banks\\quiz.tbd")},
            {QStringLiteral("backslash N, no value in COPY"), QStringLiteral("\\N")},
            {QStringLiteral("backslash dot, end of data in COPY"), QStringLiteral("\\.")},
            {QStringLiteral("escapes typed as text"), QStringLiteral("\\t\\n\\\\\\x41\\101")},
            {QStringLiteral("empty text"), QStringLiteral("")},
            {QStringLiteral("no value"), QVariant()},
            {QStringLiteral("beyond ASCII"), QStringLiteral("Zoë Ångström, 漢字, 😀")},
            {QStringLiteral("blanks at both ends"), QStringLiteral("  both ends  ")},
        };
    }
    static QString awkwardStudent(int i) { return QStringLiteral("odd%1").arg(i); }
    // The I.D.s of the takings of "Unit C".
    static QStringList awkwardIds() {
        return {QStringLiteral("back\\slash"), QStringLiteral("tab\there"), QStringLiteral("\\N"),
                QStringLiteral("Zoë")};
    }

    // A time of its own for each taking's start (minute 59 of the hour
    // before) and for each of its answers (minute q).
    static QString when(int t, int minute) {
        return QStringLiteral("2026-05-%1T%2:%3:00")
            .arg(1 + t / 24, 2, 10, QChar(u'0'))
            .arg(t % 24, 2, 10, QChar(u'0'))
            .arg(minute, 2, 10, QChar(u'0'));
    }

    static void fill(Database& db) {
        const QVariant null;
        const char* const letters = "ABCDE";
        db.write([&] {
            for (int s = 0; s < kStudents; ++s) {
                db.exec(QStringLiteral("INSERT INTO student (id, lastname, firstname, city, "
                                       "ExtraTime) VALUES (?,?,?,?,?)"),
                        {studentId(s), QStringLiteral("Name%1").arg(s),
                         s == 3 ? QStringLiteral("Zoë") : QStringLiteral("First%1").arg(s),
                         s % 2 ? QVariant(QStringLiteral("Springfield")) : null,
                         s % 5 ? null : QVariant(25 * (s / 5 + 1))});
                if (s == 10) // a gap in the rowids
                    db.exec(QStringLiteral("DELETE FROM student WHERE id = ?"), {studentId(s)});
            }
            int seqs[kStudents][2] = {};
            for (int t = 0; t < kTakings; ++t) {
                const int unit = t % 3 == 0 ? 1 : 0;
                const QString test = unit ? QStringLiteral("Unit B") : QStringLiteral("Unit A");
                const int questions = unit ? 4 : 6;
                const int s = t % kStudents;
                const int seq = ++seqs[s][unit];
                const QString id = studentId(s);
                const bool finished = t % 50 != 49;
                int right = 0;
                for (int q = 0; q < questions; ++q) {
                    const QString key = QString(QChar::fromLatin1(letters[q % 4]));
                    QVariant chosen =
                        QString(QChar::fromLatin1(letters[(t * 7 + q * 3 + t / 13) % 5]));
                    QVariant isRight = chosen == key ? QStringLiteral("Y") : QStringLiteral("N");
                    QVariant answer;
                    QVariant correct = key;
                    if (!unit && q == 5) {
                        chosen = QStringLiteral("T");
                        correct = null;
                        answer = QStringLiteral("Cells divide\nby mitosis (%1)").arg(t);
                        isRight = t % 5 == 0
                                      ? null
                                      : QVariant(t % 3 ? QStringLiteral("Y") : QStringLiteral("N"));
                    }
                    if ((t + q) % 17 == 0) {
                        chosen = null;
                        isRight = QStringLiteral("N");
                    }
                    right += isRight == QVariant(QStringLiteral("Y"));
                    const QVariantList row{id,
                                           test,
                                           when(t, q),
                                           correct,
                                           chosen,
                                           answer,
                                           isRight,
                                           seq,
                                           q + 1,
                                           601 + unit * 10 + q,
                                           QStringLiteral("N/A")};
                    const QString sql = QStringLiteral(
                        "INSERT INTO response (ID, TestName, DateTime, Correct, Response, Answer, "
                        "IsRight, TestSeq, QNbr, DBQ, OrigTest) VALUES (?,?,?,?,?,?,?,?,?,?,?)");
                    if (t == 10 && q == 2) {
                        // Answered twice: right (C) first, then wrong (B). The
                        // taking index puts the wrong one first, and that one counts.
                        QVariantList first = row;
                        first[4] = key;
                        first[6] = QStringLiteral("Y");
                        db.exec(sql, first);
                    }
                    db.exec(sql, row);
                    if (t == 20 && q == 1) // a gap in the rowids
                        db.exec(QStringLiteral("DELETE FROM response WHERE rowid = "
                                               "(SELECT max(rowid) FROM response)"));
                }
                db.exec(QStringLiteral("INSERT INTO test (id, testname, datetime, typetest, "
                                       "nbrquest, nbrcorrect, score, testseq, filename, stuname, "
                                       "timeused) VALUES (?,?,?,?,?,?,?,?,?,?,?)"),
                        {t % 7 == 0 ? id.toUpper() : id, test, when(t, 59),
                         t % 4 == 0 ? QStringLiteral("Practice") : QStringLiteral("Exam"),
                         finished ? QVariant(questions) : null, finished ? QVariant(right) : null,
                         finished ? QVariant(right * 100.0 / questions) : null, seq,
                         QStringLiteral("/banks/cells.tbd"), QStringLiteral("Name%1").arg(s),
                         finished && t % 11 ? QVariant(60 + t * 7) : null});
            }
            const QList<QPair<QString, QVariant>> texts = awkwardTexts();
            for (int i = 0; i < texts.size(); ++i)
                db.exec(
                    QStringLiteral("INSERT INTO student (id, lastname, comments) VALUES (?,?,?)"),
                    {awkwardStudent(i), QStringLiteral("Odd"), texts[i].second});
            // Keys A B C; student i chooses the letter (q * i) % 3 for question q.
            const QStringList ids = awkwardIds();
            for (int i = 0; i < ids.size(); ++i) {
                int right = 0;
                for (int q = 0; q < 3; ++q) {
                    const bool isRight = (q * i) % 3 == q;
                    right += isRight;
                    db.exec(QStringLiteral("INSERT INTO response (ID, TestName, DateTime, Correct, "
                                           "Response, IsRight, TestSeq, QNbr, DBQ, OrigTest) "
                                           "VALUES (?,?,?,?,?,?,?,?,?,?)"),
                            {ids[i], QStringLiteral("Unit C"), when(i, q),
                             QString(QChar::fromLatin1(letters[q])),
                             QString(QChar::fromLatin1(letters[(q * i) % 3])),
                             isRight ? QStringLiteral("Y") : QStringLiteral("N"), 1, q + 1, 621 + q,
                             QStringLiteral("N/A")});
                }
                db.exec(QStringLiteral("INSERT INTO test (id, testname, datetime, typetest, "
                                       "nbrquest, nbrcorrect, score, testseq, filename) "
                                       "VALUES (?,?,?,?,?,?,?,?,?)"),
                        {ids[i], QStringLiteral("Unit C"), when(i, 59), QStringLiteral("Exam"), 3,
                         right, right * 100.0 / 3, 1, QStringLiteral("/banks/cells.tbd")});
            }
        });
    }

    Database results() const {
        return Database::open(dirs.paths.resultsDb(), DbKind::Shared, true);
    }
    Database options() const {
        return Database::open(dirs.paths.fileOptionsDb(), DbKind::Shared, true);
    }

    QList<TableCheck> checks() const {
        return results::resultsChecks(results()) + results::fileOptionsChecks(options());
    }
};

// The fixture's files imported once into a server database, for the tests
// that only read them.
struct Imported {
    Files files;
    Database server = newServerDatabase(true);
    Imported() { results::importIntoServer(server, files.results(), files.options()); }
};

Imported& imported() {
    static Imported once;
    return once;
}

// Each cell as text, null marked, without the hidden rowid at the end.
QStringList rowsOf(const QList<QVariantList>& rows) {
    QStringList out;
    for (const QVariantList& row : rows) {
        QStringList cells;
        for (qsizetype c = 0; c + 1 < row.size(); ++c)
            cells << (row[c].isNull() ? QStringLiteral("<null>") : row[c].toString());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// Everything the item analysis says, one line per figure or answer row.
QStringList describe(const results::ItemAnalysis& a) {
    QStringList out;
    for (const auto& [name, value] : results::testFigures(a))
        out << name + QLatin1Char('=') + value;
    out << QStringLiteral("unanswered=%1 ungraded=%2 bank=%3 problem=%4")
               .arg(a.unanswered)
               .arg(a.ungraded)
               .arg(a.bankPath, a.bankProblem);
    QStringList scores;
    for (double s : a.scores)
        scores << QString::number(s, 'g', 17);
    out << scores.join(QLatin1Char(' '));
    for (const results::ItemStatistics& s : a.items) {
        out << QStringLiteral("%1: seen %2 right %3 unanswered %4 ungraded %5 facility %6 sd %7 "
                              "pb %8 disc %9 ul %10 key %11 flags %12")
                   .arg(s.dbq)
                   .arg(s.seen)
                   .arg(s.right)
                   .arg(s.unanswered)
                   .arg(s.ungraded)
                   .arg(s.facility.text(), s.sd.text(), s.pointBiserial.text(),
                        s.discrimination.text(), s.upperLower.text(), QString(s.key),
                        s.flagWords().join(QLatin1Char(',')));
        for (const results::DistractorRow& r : s.distractors)
            out << QStringLiteral("  %1%2 %3 %4 %5")
                       .arg(r.label(), r.key ? QStringLiteral("*") : QString())
                       .arg(r.overall)
                       .arg(r.upper)
                       .arg(r.lower);
    }
    return out;
}

} // namespace

class TestServerTransfer : public QObject {
    Q_OBJECT

private slots:
    // The same figures from the server as from the files, for each test and
    // way of counting takings.
    void sameResultsAfterImport_data() {
        QTest::addColumn<QString>("test");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("student");
        QTest::addColumn<int>("takings"); // finished takings the filter counts, by hand
        // Unit A (t not a multiple of 3): 200 takings, of them t = 49, 149, 199
        // and 299 unfinished; exams where t is not a multiple of 4 either: 6 in
        // each 12 (1 2 5 7 10 11), 150, less the four unfinished. Unit B is
        // taken only by the ten students whose number is a multiple of 3, ten
        // times each (t = 99 and 249 unfinished): one first and one last each.
        QTest::newRow("Unit A, all") << "Unit A" << int(TakingFilter::All) << "STU05" << 196;
        QTest::newRow("Unit A, exams") << "unit a" << int(TakingFilter::Exams) << "stu07" << 146;
        QTest::newRow("Unit B, first") << "Unit B" << int(TakingFilter::First) << "stu00" << 10;
        QTest::newRow("Unit B, last") << "Unit B" << int(TakingFilter::Last) << "Stu09" << 10;
        // The hand-worked test: eight exams and one practice taking.
        QTest::newRow("Quiz, all") << "Quiz" << int(TakingFilter::All) << "s1" << 9;
        QTest::newRow("Quiz, exams") << "Quiz" << int(TakingFilter::Exams) << "S2" << 8;
        QTest::newRow("Short, all") << "Short" << int(TakingFilter::All) << "u3" << 3;
        // Four takings by the students with awkward I.D.s, one of them a tab.
        QTest::newRow("Unit C, all") << "Unit C" << int(TakingFilter::All) << "tab\there" << 4;
    }
    void sameResultsAfterImport() {
        failOnDbError([&] {
            QFETCH(QString, test);
            QFETCH(int, filter);
            QFETCH(QString, student);
            QFETCH(int, takings);
            Database& server = imported().server;
            Database file = imported().files.results();

            const results::ItemAnalysis onFile =
                results::analyseItems(file, test, TakingFilter(filter));
            const results::ItemAnalysis onServer =
                results::analyseItems(server, test, TakingFilter(filter));
            QCOMPARE(onServer.takings, takings);
            QCOMPARE(describe(onServer), describe(onFile));

            for (const ViewSelection& selection :
                 {ViewSelection{ViewSelection::Mode::Test, {}, test},
                  ViewSelection{ViewSelection::Mode::Stud, student, test},
                  ViewSelection{ViewSelection::Mode::OneStudentOfTest, student, test}}) {
                for (ViewKind kind : {ViewKind::History, ViewKind::Responses}) {
                    const results::ViewQuery query = results::viewQuery(kind, selection);
                    const QStringList rows = rowsOf(results::allRows(file, kind, query));
                    QVERIFY(!rows.isEmpty());
                    QCOMPARE(rowsOf(results::allRows(server, kind, query)), rows);
                }
            }

            const results::TestStatistics a = results::TestStatistics::ofTest(file, test);
            const results::TestStatistics b = results::TestStatistics::ofTest(server, test);
            QCOMPARE(b.timesTaken, a.timesTaken);
            QCOMPARE(b.total, a.total);
            QCOMPARE(b.minimum, a.minimum);
            QCOMPARE(b.maximum, a.maximum);
            QCOMPARE(b.mean, a.mean);
        });
    }

    // An import that would find what is already there, or no tables, changes nothing.
    void importRefused_data() {
        QTest::addColumn<bool>("tables");
        QTest::addColumn<bool>("importedBefore");
        QTest::addColumn<QString>("damage"); // done to the results file first
        QTest::addColumn<QString>("message");
        QTest::newRow("second import") << true << true << QString() << "already holds results";
        QTest::newRow("tables not made") << false << false << QString() << "has no table student";
        // The file's engine keeps a text in a number column; the server
        // refuses it in the middle of the copy of the responses, after the
        // students and takings were copied.
        QTest::newRow("value the server cannot take")
            << true << false
            << "UPDATE response SET TestSeq = 'x' WHERE rowid = (SELECT max(rowid) FROM response)"
            << "invalid input syntax for type integer";
    }
    void importRefused() {
        failOnDbError([&] {
            QFETCH(bool, tables);
            QFETCH(bool, importedBefore);
            QFETCH(QString, damage);
            QFETCH(QString, message);
            Files files;
            if (!damage.isEmpty()) {
                Database db = Database::open(files.dirs.paths.resultsDb(), DbKind::Shared);
                db.write([&] { db.exec(damage); });
            }
            Database server = newServerDatabase(tables);
            if (importedBefore)
                results::importIntoServer(server, files.results(), files.options());
            const QStringList before = server.tables();
            const qint64 rowsBefore =
                tables ? server.scalar(QStringLiteral("SELECT count(*) FROM response")).toLongLong()
                       : 0;
            try {
                results::importIntoServer(server, files.results(), files.options());
                QFAIL("the import was not refused");
            } catch (const DbError& e) {
                QVERIFY2(e.message().contains(message), qPrintable(e.message()));
                // The server's own refusal speaks of the value, not of the server.
                if (damage.isEmpty())
                    QVERIFY2(e.message().contains(server.path()), qPrintable(e.message()));
            }
            QCOMPARE(server.tables(), before);
            if (tables) {
                QCOMPARE(
                    server.scalar(QStringLiteral("SELECT count(*) FROM response")).toLongLong(),
                    rowsBefore);
                QCOMPARE(server.scalar(QStringLiteral("SELECT count(*) FROM test")).toLongLong(),
                         importedBefore ? files.checks().at(1).rows : 0);
            }
        });
    }

    // Files exported from the server hold what the files imported held, in
    // the same order, and an export never writes over a file.
    void exportRoundTrip() {
        failOnDbError([&] {
            Files files;
            Database server = newServerDatabase(true);
            const QList<TableCheck> imported =
                results::importIntoServer(server, files.results(), files.options());
            const QList<TableCheck> original = files.checks();
            QCOMPARE(imported, original);
            // Counted by hand: 30 students made, one deleted, and the eleven
            // of the awkward texts (the hand-worked tests make no student
            // rows); two rows of file options.
            QCOMPARE(imported.at(0).table, QStringLiteral("student"));
            QCOMPARE(imported.at(0).rows, qint64(40));
            QCOMPARE(imported.at(3).rows, qint64(2));
            // The columns added after the first results travel too, worked
            // out from the fixture: students 0, 5, 15, 20, 25 (10 is gone)
            // with 25, 50, 100, 125, 150 %; the 294 finished takings less the
            // 27 at a multiple of 11, each 60 + 7 t seconds.
            const auto lateFigures = [](const Database& r, const Database& o) {
                return QStringList{
                    r.scalar(QStringLiteral("SELECT count(ExtraTime) || '/' || sum(ExtraTime) "
                                            "FROM student"))
                        .toString(),
                    r.scalar(QStringLiteral("SELECT count(timeused) FROM test")).toString(),
                    o.scalar(QStringLiteral("SELECT TimeLimit FROM FileOpts WHERE TimeLimit IS "
                                            "NOT NULL"))
                        .toString()};
            };
            int usedTakings = 0;
            for (int t = 0; t < Files::kTakings; ++t)
                usedTakings += t % 50 != 49 && t % 11 != 0;
            const QStringList late{QStringLiteral("5/450"), QString::number(usedTakings),
                                   QStringLiteral("45")};
            QCOMPARE(lateFigures(server, server), late);

            test::TempAppDirs out;
            QVERIFY(QDir().mkpath(out.paths.dataDir));
            const QList<TableCheck> exported =
                results::exportFromServer(server, out.paths.resultsDb(), out.paths.fileOptionsDb());
            QCOMPARE(exported, original);
            {
                const Database r = Database::open(out.paths.resultsDb(), DbKind::Shared, true);
                const Database o = Database::open(out.paths.fileOptionsDb(), DbKind::Shared, true);
                QCOMPARE(results::resultsChecks(r) + results::fileOptionsChecks(o), original);
                QCOMPARE(lateFigures(r, o), late);
                QVERIFY(carriesApplicationId(out.paths.resultsDb()));
            }

            // A second export into the same place is refused and leaves the files.
            const QByteArray before = [&] {
                QFile f(out.paths.resultsDb());
                return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
            }();
            QVERIFY_THROWS_EXCEPTION(DbError,
                                     results::exportFromServer(server, out.paths.resultsDb(),
                                                               out.paths.fileOptionsDb()));
            QFile f(out.paths.resultsDb());
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), before);

            // Only the options file in the way: the results file is not left behind.
            const QString lone = out.file(QStringLiteral("lone.sdb"));
            QVERIFY_THROWS_EXCEPTION(
                DbError, results::exportFromServer(server, lone, out.paths.fileOptionsDb()));
            QVERIFY(!QFile::exists(lone));
        });
    }

    // Each text that COPY escapes or keeps apart is on the server after the
    // import and in the exported file after the export as the file held it,
    // read back through the driver (not through COPY).
    void awkwardTextsKept_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QVariant>("text");
        const QList<QPair<QString, QVariant>> texts = Files::awkwardTexts();
        for (int i = 0; i < texts.size(); ++i)
            QTest::newRow(qPrintable(texts[i].first))
                << Files::awkwardStudent(i) << texts[i].second;
    }
    void awkwardTextsKept() {
        failOnDbError([&] {
            QFETCH(QString, id);
            QFETCH(QVariant, text);
            static test::TempAppDirs out;
            static const bool exported = [] {
                QDir().mkpath(out.paths.dataDir);
                results::exportFromServer(imported().server, out.paths.resultsDb(),
                                          out.paths.fileOptionsDb());
                return true;
            }();
            QVERIFY(exported);
            const Database file = Database::open(out.paths.resultsDb(), DbKind::Shared, true);
            const Database& server = imported().server;
            for (const Database* db : {&server, &file}) {
                QSqlQuery q =
                    db->exec(QStringLiteral("SELECT comments FROM student WHERE id = ?"), {id});
                QVERIFY2(q.next(), qPrintable(db->path()));
                QCOMPARE(q.value(0).isNull(), text.isNull());
                QCOMPARE(q.value(0).toString(), text.toString());
            }
        });
    }

    // The checksum changes with each change a faulty copy could make.
    void checksumSeesChanges_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("table");
        QTest::newRow("score rounded") << "UPDATE test SET score = round(score, 2) "
                                          "WHERE rowid = (SELECT min(rowid) FROM test "
                                          "WHERE testname = 'Unit A' AND nbrcorrect = 2)"
                                       << 1;
        QTest::newRow("letter case") << "UPDATE student SET firstname = upper(firstname) "
                                        "WHERE id = 'stu03'"
                                     << 0;
        QTest::newRow("no value made empty")
            << "UPDATE student SET city = '' WHERE id = 'stu00'" << 0;
        QTest::newRow("time used lost") << "UPDATE test SET timeused = NULL WHERE rowid = "
                                           "(SELECT min(rowid) FROM test WHERE timeused > 0)"
                                        << 1;
        QTest::newRow("extra time lost")
            << "UPDATE student SET ExtraTime = NULL WHERE id = 'stu05'" << 0;
        QTest::newRow("response left out") << "DELETE FROM response WHERE rowid = "
                                              "(SELECT max(rowid) FROM response)"
                                           << 2;
        QTest::newRow("two rows swapped")
            << "UPDATE student SET lastname = CASE id WHEN 'stu01' THEN 'Name2' ELSE 'Name1' END, "
               "firstname = CASE id WHEN 'stu01' THEN 'First2' ELSE 'First1' END, "
               "id = CASE id WHEN 'stu01' THEN 'stu02' ELSE 'stu01' END, "
               "city = CASE id WHEN 'stu01' THEN NULL ELSE 'Springfield' END "
               "WHERE id IN ('stu01', 'stu02')"
            << 0;
    }
    void checksumSeesChanges() {
        QFETCH(QString, change);
        QFETCH(int, table);
        Files files;
        const QList<TableCheck> before = files.checks();
        {
            Database db = Database::open(files.dirs.paths.resultsDb(), DbKind::Shared);
            db.write([&] { db.exec(change); });
        }
        const QList<TableCheck> after = files.checks();
        QCOMPARE(after.size(), before.size());
        for (int t = 0; t < before.size(); ++t) {
            if (t == table)
                QVERIFY(after[t].checksum != before[t].checksum);
            else
                QCOMPARE(after[t], before[t]);
        }
    }
};

QTEST_GUILESS_MAIN(TestServerTransfer)
#include "tst_servertransfer.moc"
