/*
 * Sets up what a browser test needs: a bank with five kinds of content in it, a results database
 * with students, and a clock moved by hand. The constructor fills both databases; a test may then
 * change the bank's options through setOptions and open sessions on the same paths and clock. What
 * a session stored is read back with plain SQL through responses and history, so a test can
 * compare the rows themselves with what the session replied. The tests save their options before
 * they open a session.
 */
#pragma once

#include "browser/BrowserSession.h"
#include "data/Database.h"
#include "data/QuestionBank.h"
#include "data/ResultsDatabase.h"
#include "support/AppFixture.h"
#include "support/ManualClock.h"
#include "support/TestingData.h"
#include "testing/FileOptions.h"

#include <QImage>
#include <QSqlQuery>
#include <QStringList>

#include <memory>

namespace tobrin::test {

// A bank for tests given to browsers. Test "Unit 1", in DBQ order:
//   11 multiple choice of four answers (Berlin, Paris, Rome, Madrid), right "B",
//      with notes, a reference and a picture file;
//   12 true/false, right "B" (false);
//   13 a short answer graded against "[Paris][paris, france]";
//   14 an essay (ReqComp without brackets).
// Test "Empty" has no questions. Students "JS" (Smith, Jonathan Q) and s01 .. s08.
struct SessionFixture : AppFixture {
    // Members are initialised in the order they are declared, after the AppFixture base, so the
    // base's directories and paths are ready for the three below.
    QString bank = newBank();
    QString pictureFile = dirs.file(QStringLiteral("secret-map.png"));
    Database results = openResults(state.paths);
    // Time stands still until a test advances it, so limits can be checked to the second without
    // waiting.
    ManualClock clock;

    static constexpr const char* kNotes = "Think of the Seine";
    static constexpr const char* kEssayConcepts = "evaporation condensation precipitation";

    SessionFixture() {
        QImage picture(12, 8, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        picture.save(pictureFile, "PNG");
        Database db = questionbank::open(bank);
        db.write([&] {
            const auto add = [&](qint64 dbq, const QString& text, const QVariantList& answers,
                                 const QString& correct, const QString& type,
                                 const QVariant& reqComp, const QVariant& notes,
                                 const QVariant& refCode, const QVariant& picName) {
                QVariantList values{dbq, text};
                // QVariantList::value gives an invalid QVariant past the end, which is bound as
                // NULL. Question 11 has four answers, so its E is NULL; a question without a list
                // gets five NULLs.
                for (int i = 0; i < 5; ++i)
                    values << answers.value(i);
                values << correct << type << reqComp << notes << refCode << picName;
                // Thirteen places: number and text, the five answers, then the six values appended
                // last. The order of the appends must stay that of the column list.
                db.exec(QStringLiteral("INSERT INTO Question (DBQ, Question, A, B, C, D, E, "
                                       "Correct, QType, ReqComp, Notes, RefCode, PicName) "
                                       "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                        values);
                db.exec(QStringLiteral("INSERT INTO QTest (DBQ, TestName) VALUES (?, 'Unit 1')"),
                        {dbq});
            };
            db.exec(QStringLiteral("INSERT INTO Test (Testname) VALUES ('Unit 1')"));
            db.exec(QStringLiteral("INSERT INTO Test (Testname) VALUES ('Empty')"));
            add(11, QStringLiteral("What is the capital of France?"),
                {QStringLiteral("Berlin"), QStringLiteral("Paris"), QStringLiteral("Rome"),
                 QStringLiteral("Madrid")},
                QStringLiteral("B"), QStringLiteral("mc"), {}, QLatin1String(kNotes),
                QStringLiteral("Atlas p. 12"), pictureFile);
            // No answer texts are stored; the letter B alone stands for False.
            add(12, QStringLiteral("The Loire flows through Berlin."), {}, QStringLiteral("B"),
                QStringLiteral("tf"), {}, {}, {}, {});
            add(13, QStringLiteral("Name the capital of France."), {}, QString(),
                QStringLiteral("sa"), QStringLiteral("[Paris][paris, france]"), {}, {}, {});
            // Stored with the same type as question 13; the missing brackets in ReqComp are what
            // makes this one an essay.
            add(14, QStringLiteral("Describe the water cycle."), {}, QString(),
                QStringLiteral("sa"), QLatin1String(kEssayConcepts), {}, {}, {});
        });
        TestingData::student(results, "JS", "Smith", "Jonathan", "Q");
        for (int i = 1; i <= 8; ++i)
            TestingData::student(results, QStringLiteral("s%1").arg(i, 2, 10, QLatin1Char('0')));
    }

    // The file's administration options, as the options window saves them.
    void setOptions(const std::function<void(testing::FileOptsRow&)>& change) {
        Database fopt = openFileOptions(state.paths);
        // The row is added first when there is none, so the lookup below can be dereferenced.
        if (!testing::findFileOptions(fopt, bank))
            testing::addFileOptions(fopt, bank);
        testing::FileOptsRow row = *testing::findFileOptions(fopt, bank);
        // The change works on the stored row, so fields it leaves alone keep their values.
        change(row);
        testing::saveFileOptions(fopt, row);
    }

    browser::SessionSetup setup(bool exam, const QString& test = QStringLiteral("Unit 1")) const {
        browser::SessionSetup s;
        s.paths = state.paths;
        s.bankPath = bank;
        s.test = test;
        s.exam = exam;
        return s;
    }

    std::unique_ptr<browser::BrowserSession>
    session(bool exam, const QString& test = QStringLiteral("Unit 1")) {
        // The wall clock is left at its default here; tests with a time limit build the session
        // themselves to pass one.
        return std::make_unique<browser::BrowserSession>(setup(exam, test), clock.clock());
    }

    // Response, IsRight and Answer of each response row of a taking, in DBQ order.
    QStringList responses(const QString& id, int seq = 1) {
        // A row reads DBQ:Response|IsRight|Answer, as in "13:T|Y|paris"; a NULL shows as nothing,
        // so a question shown but not answered is "11:||".
        QSqlQuery q = results.exec(
            QStringLiteral("SELECT DBQ, Response, IsRight, Answer FROM response WHERE ID = ? AND "
                           "TestSeq = ? ORDER BY DBQ, rowid"),
            {id, seq});
        QStringList out;
        while (q.next())
            out << QStringLiteral("%1:%2|%3|%4")
                       .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                            q.value(3).toString());
        return out;
    }

    // nbrquest, nbrcorrect and score of the history row of a taking; empty while unfinished.
    QString history(const QString& id, int seq = 1) {
        // Tells three cases apart: "(none)" without a row, an empty string while the score is
        // NULL, and otherwise a text such as "4/3/75".
        QSqlQuery q = results.exec(QStringLiteral("SELECT nbrquest, nbrcorrect, score FROM test "
                                                  "WHERE id = ? AND testseq = ?"),
                                   {id, seq});
        if (!q.next())
            return QStringLiteral("(none)");
        if (q.value(2).isNull())
            return QString();
        return QStringLiteral("%1/%2/%3")
            .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
    }
};

} // namespace tobrin::test
