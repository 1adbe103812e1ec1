/*
 * Reads the questions of a test for printing, and looks up a test's stored name. load takes the
 * identifiers in batches, turns each row into a PrintQuestion with fromRow, and puts the rows back
 * into the caller's order.
 */
#include "exams/PrintQuestions.h"

#include <QHash>
#include <QSqlQuery>
#include <QVariant>

namespace tobrin::printquestions {

namespace {

// SQLite limits the parameters of one statement, so the identifiers are bound in batches: 1200 of
// them take three queries of 500, 500 and 200.
constexpr int kBatch = 500;

// Keeps a null column apart from an empty text, which a plain toString() would merge.
std::optional<QString> nullable(const QVariant& v) {
    if (v.isNull())
        return std::nullopt;
    return v.toString();
}

// A stored number; null, or text that is not a number, counts as 0.
double number(const QVariant& v) {
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : 0;
}

// Columns are read by position, so the indexes must follow the SELECT list in load: the answers A
// to E are columns 2 to 6.
PrintQuestion fromRow(const QSqlQuery& q) {
    PrintQuestion p;
    p.dbq = q.value(0).toLongLong();
    p.question = q.value(1).toString();
    for (int i = 0; i < 5; ++i)
        p.answers[static_cast<size_t>(i)] = q.value(2 + i).toString();
    p.correct = q.value(7).toString();
    p.refCode = nullable(q.value(8));
    p.notes = nullable(q.value(9));
    p.picName = q.value(10).toString();
    p.spaceAns = number(q.value(11));
    p.reqComp = nullable(q.value(12));
    p.picHeight = number(q.value(13));
    p.picWidth = number(q.value(14));
    p.qtype = q.value(15).toString();
    return p;
}

} // namespace

QList<PrintQuestion> load(Database& db, const QList<qint64>& ids) {
    QList<PrintQuestion> out;
    out.reserve(ids.size());
    for (qsizetype start = 0; start < ids.size(); start += kBatch) {
        const qsizetype end = std::min(start + kBatch, ids.size());
        QVariantList params;
        for (qsizetype i = start; i < end; ++i)
            params << ids.at(i);
        QSqlQuery q = db.exec(
            QStringLiteral(
                "SELECT DBQ, Question, A, B, C, D, E, Correct, RefCode, Notes, PicName, "
                "SpaceAns, ReqComp, picheight, picwidth, QType FROM Question WHERE DBQ IN (%1)")
                .arg(QStringList(params.size(), QStringLiteral("?")).join(QLatin1Char(','))),
            params);
        QHash<qint64, PrintQuestion> found;
        while (q.next()) {
            PrintQuestion p = fromRow(q);
            found.insert(p.dbq, std::move(p));
        }
        // An IN list does not fix the order of the rows, so the output follows ids instead. An
        // identifier given twice yields its question twice, and one without a row is skipped.
        for (qsizetype i = start; i < end; ++i) {
            const auto it = found.constFind(ids.at(i));
            if (it != found.constEnd())
                out << it.value();
        }
    }
    return out;
}

std::optional<QString> storedTestName(Database& db, const QString& name) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT Testname FROM Test WHERE Testname = ?"), {name});
    if (!q.next())
        return std::nullopt;
    return q.value(0).toString();
}

} // namespace tobrin::printquestions
