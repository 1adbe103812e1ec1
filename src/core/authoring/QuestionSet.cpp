/*
 * Keeps an ordered list of question identifiers and an editable copy of the one question at the
 * current position. setSource() chooses the test and order, and refresh() then reads the list.
 * Moves save pending edits before they change the position and load the next record. For each
 * edited field the value read from the file is kept beside the new one, and a save writes only
 * while the file still holds it. Otherwise SaveConflict or QuestionGone tells the caller what
 * happened, and keepMyEdits() or takeStoredValues() settles a conflict before the next save.
 */
#include "authoring/QuestionSet.h"

#include "authoring/BoxText.h"
#include "authoring/PictureSize.h"
#include "authoring/SaveFailures.h"
#include "authoring/ScrambleKeys.h"
#include "authoring/SortOrders.h"
#include "data/DateFormats.h"
#include "data/QuestionBank.h"
#include "data/RawStatement.h"

#include <QLocale>
#include <QSqlQuery>

#include <cmath>
#include <limits>

namespace tobrin {

namespace {

QString fieldName(int i) {
    return QLatin1String(questionbank::kQuestionFields[static_cast<size_t>(i)]);
}

bool isNumberField(int i) {
    return i == index(QField::SpaceAns) || i == index(QField::picheight) ||
           i == index(QField::picwidth);
}

bool isWholeNumberField(int i) {
    return i == index(QField::DBQ) || i == index(QField::R1) || i == index(QField::R2);
}

// Converts a value typed into a box to what the column stores. Empty text is
// null; text loses its NUL characters, which would defeat the length checks.
// A number that is not finite, or too large, is refused like any other text
// that is not a number.
QVariant storable(int i, const QVariant& v) {
    if (v.isNull())
        return v;
    const bool decimal = isNumberField(i);
    const bool whole = isWholeNumberField(i);
    if (!decimal && !whole) {
        if (v.typeId() != QMetaType::QString)
            return v;
        const QString s = boxtext::withoutNul(v.toString());
        return s.isEmpty() ? QVariant() : QVariant(s);
    }
    const QString s = v.toString().trimmed();
    // Blanks alone clear a number field, whereas a text field keeps them, since only the number
    // path trims.
    if (v.typeId() == QMetaType::QString && s.isEmpty())
        return QVariant();
    if (decimal && v.typeId() == QMetaType::QString) {
        if (const auto d = boxtext::toNumber(s)) {
            // A picture printed 0 high has no size: refused as typed, never kept silently.
            if (*d <= 0 && (i == index(QField::picheight) || i == index(QField::picwidth)))
                throw DbError(
                    pictures::notGreaterThanZero(fieldCaption(static_cast<QField>(i)), s));
            return *d;
        }
    } else if (decimal) {
        bool ok = false;
        const double d = v.toDouble(&ok);
        // A value that is already a number skips the text rules but must still be finite to be
        // stored.
        if (ok && std::isfinite(d))
            return d;
    } else if (const auto n = boxtext::toWholeNumber(s, std::numeric_limits<qint64>::min(),
                                                     std::numeric_limits<qint64>::max())) {
        return *n;
    }
    // Each number branch above returns on success, so whatever could not be converted ends up
    // here.
    throw DbError(boxtext::typeMismatch(s, fieldCaption(static_cast<QField>(i)), whole));
}

} // namespace

QuestionSet::QuestionSet(const QString& path) : m_db(questionbank::open(path)) {
    // find() calls this function by name inside its SQL, so it has to be registered on the
    // connection first.
    addCaselessPosition(m_db, kFindFunction);
}

// Placeholders must be bound in the order they appear in the text: those in `columns`, then the
// test name if one is set, then those in `condition`.
QString QuestionSet::sourceQuery(const QString& columns, const QString& condition) const {
    QString sql = QStringLiteral("SELECT %1 FROM Question").arg(columns);
    QStringList where;
    if (!m_testName.isEmpty()) {
        sql += QStringLiteral(" INNER JOIN QTest ON Question.DBQ = QTest.DBQ");
        where << QStringLiteral("QTest.TestName = ?");
    }
    if (!condition.isEmpty())
        where << condition;
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    // Equal keys keep the order of adding.
    sql += m_sortClause.isEmpty() ? QStringLiteral(" ORDER BY Question.DBQ")
                                  : m_sortClause + QStringLiteral(", Question.DBQ");
    return sql;
}

void QuestionSet::setSource(const QString& testName, const QString& sortClause) {
    // The clause is pasted into the SQL text and cannot be bound as a parameter, so only known
    // ones are let in. A refusal leaves the earlier source in place.
    if (!isKnownSortClause(sortClause))
        throw DbError(QStringLiteral("Unknown sort order: %1").arg(sortClause));
    // The list itself changes only at the next refresh(), while find() uses the new source at
    // once, so refresh() has to follow for the two to agree.
    m_testName = testName;
    m_sortClause = sortClause;
}

void QuestionSet::refresh() {
    saveIfDirty();
    QVariantList params;
    if (!m_testName.isEmpty())
        params << m_testName;
    QSqlQuery q = m_db.exec(sourceQuery(QStringLiteral("Question.DBQ"), QString()), params);
    // The list is built aside and taken over when complete, so an exception while reading leaves
    // the old list and position.
    QList<qint64> ids;
    while (q.next())
        ids << q.value(0).toLongLong();
    m_ids = std::move(ids);
    m_onDeleted = false;
    m_pos = m_ids.isEmpty() ? -1 : 0;
    enter();
}

void QuestionSet::load() {
    // The buffer is emptied before anything can fail, so a failed load leaves no values of the
    // previous question behind. This also drops unsaved edits: callers that want them kept must
    // save first.
    m_record.fill(QVariant());
    m_dirty.fill(false);
    m_loaded = false;
    if (!hasCurrent())
        return;
    // Fields named, so a file with its columns in another order reads the same.
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT %1 FROM Question WHERE DBQ = ?")
                                .arg(questionbank::questionColumns()),
                            {m_ids.at(m_pos)});
    if (!q.next())
        throw DbError(
            QStringLiteral("Question %1 no longer exists in the file.").arg(m_ids.at(m_pos)));
    // Column i goes to slot i, so the select list has to follow the order of QField.
    for (int i = 0; i < kQFieldCount; ++i)
        m_record[static_cast<size_t>(i)] = q.value(i);
    m_loaded = true;
}

// Loads the question at the current position and tells a deleted question from any other failure.
// Only a count of 0 proves the deletion; the question then leaves the list and QuestionGone is
// thrown.
void QuestionSet::enter() {
    try {
        load();
    } catch (const DbError&) {
        // Read now, because forgetCurrent() takes the identifier out of the list.
        const qint64 dbq = hasCurrent() ? m_ids.at(m_pos) : 0;
        bool gone = false;
        try {
            gone = dbq != 0 &&
                   m_db.scalar(QStringLiteral("SELECT count(*) FROM Question WHERE DBQ = ?"), {dbq})
                           .toInt() == 0;
        } catch (const DbError&) {
        }
        // If the count fails too, `gone` is still false. The inner handler has ended by then, so
        // this rethrows the first error, from load().
        if (!gone)
            throw;
        forgetCurrent();
        throw QuestionGone(dbq, false);
    }
}

void QuestionSet::refreshKeepingPlace() {
    // Identifier and position are noted first because refresh() goes back to the start of the
    // list.
    const qint64 dbq = hasCurrent() ? currentDbq() : 0;
    const int at = m_pos;
    refresh();
    if (dbq != 0 && moveToDbq(dbq))
        return;
    // The question is no longer listed, so its old position is used, capped at the end: position 7
    // in a list that now has 5 entries becomes 4.
    if (!isEmpty() && at > 0)
        moveTo(std::min(at, count() - 1));
}

void QuestionSet::moveFirst() {
    // Saving comes before the position changes, since a save writes to the question that m_pos
    // points at. The other moves keep the same order.
    saveIfDirty();
    m_pos = m_ids.isEmpty() ? -1 : 0;
    m_onDeleted = false;
    enter();
}

void QuestionSet::moveLast() {
    saveIfDirty();
    m_pos = m_ids.isEmpty() ? -1 : count() - 1;
    m_onDeleted = false;
    enter();
}

void QuestionSet::moveNext() {
    if (eof() && !m_onDeleted)
        throw DbError(QStringLiteral("No current record."));
    saveIfDirty();
    // After a removal m_pos already points at the following question. With 10, 20, 30 and 20
    // removed at position 1, that position now holds 30, so moving next must not step again.
    if (!m_onDeleted)
        ++m_pos;
    m_onDeleted = false;
    enter();
}

void QuestionSet::movePrevious() {
    if (bof() && !m_onDeleted)
        throw DbError(QStringLiteral("No current record."));
    saveIfDirty();
    // Stepping back is the same after a removal, as the earlier entries have not shifted. The
    // position stops at -1, before the first question.
    m_pos = std::max(m_pos - 1, -1);
    m_onDeleted = false;
    enter();
}

void QuestionSet::moveTo(int position) {
    // An invalid position is refused before the save, so the edits and the place stay as they
    // were.
    if (position < 0 || position >= count())
        throw DbError(QStringLiteral("Invalid record position %1.").arg(position));
    saveIfDirty();
    m_pos = position;
    m_onDeleted = false;
    enter();
}

bool QuestionSet::moveToDbq(qint64 dbq) {
    const auto i = m_ids.indexOf(dbq);
    // An identifier that is not listed returns false with nothing saved or moved.
    if (i < 0)
        return false;
    moveTo(static_cast<int>(i));
    return true;
}

qint64 QuestionSet::currentDbq() const {
    // 0 stands for no question, and refreshKeepingPlace() relies on that.
    return hasCurrent() ? m_ids.at(m_pos) : 0;
}

QVariant QuestionSet::value(QField f) const {
    // This is the edited copy, so unsaved changes show here as well.
    return hasCurrent() ? m_record[static_cast<size_t>(index(f))] : QVariant();
}

QString QuestionSet::text(QField f) const {
    const QVariant v = value(f);
    if (v.isNull())
        return {};
    // Numbers are written with a point whatever the user's locale, so 1.5 gives "1.5".
    if (v.typeId() == QMetaType::Double)
        return QLocale::c().toString(v.toDouble(), 'g', 15);
    return v.toString();
}

void QuestionSet::setValue(QField f, const QVariant& v) {
    if (!hasCurrent())
        throw DbError(QStringLiteral("No current record."));
    const auto i = static_cast<size_t>(index(f));
    if (f == QField::DBQ)
        throw DbError(QStringLiteral("The question identifier cannot be changed."));
    const QVariant& old = m_record[i];
    // The type counts as well as the text: the text "2" typed over a stored number 2 is an edit,
    // which storable() turns back into a number on saving.
    const bool same = (old.isNull() && v.isNull()) ||
                      (!old.isNull() && !v.isNull() && old.toString() == v.toString() &&
                       old.typeId() == v.typeId());
    if (same)
        return;
    // A field that is not edited holds what was read from the file.
    if (!m_dirty[i])
        m_original[i] = old;
    // `old` refers to this very slot, so its value has to be copied to m_original before this
    // line. A second edit skips that copy: "a" changed to "b" and then "c" still has "a" as its
    // original.
    m_record[i] = v;
    m_dirty[i] = true;
}

void QuestionSet::revert(QField f) {
    const auto i = static_cast<size_t>(index(f));
    if (!hasCurrent() || !m_dirty[i])
        return;
    // After keepMyEdits() the original is the value found in the file at the conflict, so that is
    // what comes back.
    m_record[i] = m_original[i];
    m_dirty[i] = false;
}

bool QuestionSet::isDirty() const {
    if (!hasCurrent())
        return false;
    for (bool d : m_dirty)
        if (d)
            return true;
    return false;
}

void QuestionSet::save() {
    if (!isDirty())
        return;
    try {
        // saveCurrent() leaves the list alone when the question is gone, because saveFields() has
        // its own handling for that case. Here the question is simply dropped and the caller told.
        saveCurrent();
    } catch (const QuestionGone&) {
        forgetCurrent();
        throw;
    }
}

void QuestionSet::saveCurrent() {
    if (!isDirty())
        return;
    QList<QPair<int, QVariant>> values;
    QList<QPair<int, QVariant>> expected;
    FieldValues unsaved;
    for (int i = 0; i < kQFieldCount; ++i) {
        const auto at = static_cast<size_t>(i);
        if (!m_dirty[at])
            continue;
        // All values are converted before the write starts, so one that is refused leaves the file
        // untouched.
        values.append({i, storable(i, m_record[at])});
        expected.append({i, m_original[at]});
        // The unconverted values go along for QuestionGone, so the caller gets back the edits as
        // they were entered.
        unsaved.append({static_cast<QField>(i), m_record[at]});
    }
    writeFields(m_ids.at(m_pos), values, expected, unsaved);
    // Keep what the file now holds (numbers as numbers).
    load();
}

// Writes the fields in one UPDATE that matches only while the `expected` values are still in the
// file. With `expected` empty, the identifier is the only condition and the stored values are
// overwritten whatever they are.
void QuestionSet::writeFields(qint64 dbq, const QList<QPair<int, QVariant>>& values,
                              const QList<QPair<int, QVariant>>& expected,
                              const FieldValues& unsaved) {
    if (values.isEmpty())
        return;
    QStringList sets;
    QVariantList params;
    for (const auto& [i, v] : values) {
        sets << fieldName(i) + QStringLiteral(" = ?");
        params << v;
    }
    // A field is written only while it holds what was read: IS compares nulls
    // too, and BINARY tells apart texts that differ only in case.
    QString where = QStringLiteral("DBQ = ?");
    QStringList same;
    QVariantList expectedValues;
    for (const auto& [i, v] : expected) {
        same << fieldName(i) + QStringLiteral(" IS ? COLLATE BINARY");
        expectedValues << v;
    }
    // The parameters follow the statement: new values for SET, then the identifier, then the
    // expected values.
    params << dbq;
    if (!same.isEmpty())
        where += QStringLiteral(" AND ") + same.join(QStringLiteral(" AND "));
    params << expectedValues;

    m_db.write([&] {
        const QSqlQuery update = m_db.exec(QStringLiteral("UPDATE Question SET %1 WHERE %2")
                                               .arg(sets.join(QStringLiteral(", ")), where),
                                           params);
        if (update.numRowsAffected() > 0)
            return;
        // Nothing written: find out whether the question is gone or which fields
        // hold something else now (same transaction, so the answer is current).
        QStringList columns;
        for (const auto& [i, v] : expected)
            columns << fieldName(i) + QStringLiteral(" IS ? COLLATE BINARY") << fieldName(i);
        QVariantList checkParams;
        for (const auto& [i, v] : expected)
            checkParams << v;
        // Here the expected values come first, as their placeholders stand in the select list
        // ahead of WHERE.
        checkParams << dbq;
        // The constant 1 keeps the statement valid when there are no expected fields, and moves
        // the pairs to start at column 1.
        QSqlQuery check = m_db.exec(
            QStringLiteral("SELECT 1%1 FROM Question WHERE DBQ = ?")
                .arg(columns.isEmpty() ? QString()
                                       : QStringLiteral(", ") + columns.join(QStringLiteral(", "))),
            checkParams);
        if (!check.next())
            throw QuestionGone(dbq, true, unsaved);
        // Each expected field has two columns, whether it still matches and what it holds now.
        // Field k has them at 1 + 2k and 2 + 2k, so the second field is in columns 3 and 4.
        FieldValues changed;
        for (int k = 0; k < expected.size(); ++k)
            if (!check.value(1 + 2 * k).toBool())
                changed.append({static_cast<QField>(expected.at(k).first), check.value(2 + 2 * k)});
        // The row exists and each expected value matches, so there is no conflict to report and a
        // plain error is raised.
        if (changed.isEmpty())
            throw DbError(QStringLiteral("Question %1 could not be saved: the file changed no row.")
                              .arg(dbq));
        throw SaveConflict(dbq, changed);
    });
}

void QuestionSet::discardChanges() {
    // Reading the record again replaces the edited values and clears the edit marks.
    load();
}

void QuestionSet::keepMyEdits(const SaveConflict& conflict) {
    if (!hasCurrent() || currentDbq() != conflict.dbq())
        return;
    // Only the expected value moves; the edit stays marked. If "a" was read, "b" typed and "c"
    // stored elsewhere, the next save writes "b" over "c", and conflicts again only if "c" has
    // changed in turn.
    for (const auto& [f, v] : conflict.changedElsewhere())
        m_original[static_cast<size_t>(index(f))] = v;
}

void QuestionSet::takeStoredValues(const SaveConflict& conflict) {
    if (!hasCurrent() || currentDbq() != conflict.dbq())
        return;
    // Only the conflicting fields give way. Other edited fields stay marked and still need a save.
    for (const auto& [f, v] : conflict.changedElsewhere()) {
        const auto i = static_cast<size_t>(index(f));
        m_record[i] = v;
        m_dirty[i] = false;
    }
}

// Saves the given fields at once. For the current question they pass through the edit buffer, so
// its other pending edits are saved with them; any other question is written directly. `loaded`
// holds the values the caller read earlier, and these become the ones the file must still hold.
void QuestionSet::saveFields(qint64 dbq, const FieldValues& fields, const FieldValues& loaded) {
    if (hasCurrent() && currentDbq() == dbq) {
        // The whole edit state is copied so that a refused value or a conflict can put it back as
        // it was before the call.
        const auto before = m_record;
        const auto dirtyBefore = m_dirty;
        const auto originalBefore = m_original;
        // Collected before the caller's fields are applied, so QuestionGone carries only the edits
        // made earlier.
        FieldValues pendingBefore;
        for (int i = 0; i < kQFieldCount; ++i)
            if (m_dirty[static_cast<size_t>(i)])
                pendingBefore.append({static_cast<QField>(i), m_record[static_cast<size_t>(i)]});
        try {
            for (const auto& [f, v] : fields)
                setValue(f, v);
            // A field that setValue() found unchanged is not marked and will not be written, so
            // its original is left alone.
            for (const auto& [f, v] : loaded)
                if (m_dirty[static_cast<size_t>(index(f))])
                    m_original[static_cast<size_t>(index(f))] = v;
            saveCurrent();
        } catch (const QuestionGone&) {
            // The caller has its own fields; the other edits travel in the exception.
            forgetCurrent();
            throw QuestionGone(dbq, true, pendingBefore);
        } catch (...) {
            m_record = before;
            m_dirty = dirtyBefore;
            m_original = originalBefore;
            throw;
        }
        return;
    }
    QList<QPair<int, QVariant>> values;
    for (const auto& [f, v] : fields)
        values.append({index(f), storable(index(f), v)});
    QList<QPair<int, QVariant>> expected;
    for (const auto& [f, v] : loaded)
        expected.append({index(f), v});
    try {
        writeFields(dbq, values, expected, {});
    } catch (const QuestionGone&) {
        // Another question than the current one: it leaves the list at once.
        const auto at = m_ids.indexOf(dbq);
        if (at >= 0) {
            m_ids.removeAt(at);
            // Removing an earlier entry moves the current question down by one: with position 1
            // removed, a current position of 3 becomes 2 and still means the same question.
            if (at < m_pos)
                --m_pos;
        }
        throw;
    }
}

qint64 QuestionSet::insertQuestion(const QString& testName, const QDateTime& now) {
    // The test column would refuse a longer name: nothing is added then, rather
    // than a question outside the test being edited.
    if (testName.size() > questionbank::kTestNameMax)
        throw DbError(QStringLiteral("The test name \"%1\" is longer than %2 characters. "
                                     "No question was added.")
                          .arg(testName)
                          .arg(questionbank::kTestNameMax));
    // The current question's edits are saved first, because the new record takes over the buffer.
    saveIfDirty();
    qint64 dbq = 0;
    ScrambleKeys& keys = ScrambleKeys::shared();
    const qint64 r1 = keys.draw(now);
    const qint64 r2 = keys.draw(now);
    // Taking the number, adding the question and adding it to the test belong to one write, so
    // they succeed or fail together.
    m_db.write([&] {
        dbq = questionbank::takeNextDbq(m_db);
        m_db.exec(QStringLiteral("INSERT INTO Question (DBQ, DateUpd, R1, R2) VALUES (?, ?, ?, ?)"),
                  {dbq, dates::toStored(now), r1, r2});
        // A plain insert: the new question is in no test yet, and a failure
        // must take the question back with it.
        if (!testName.isEmpty())
            m_db.exec(QStringLiteral("INSERT INTO QTest (DBQ, TestName) VALUES (?, ?)"),
                      {dbq, testName});
    });
    // The new question goes to the end of the list whatever the sort order; the next refresh()
    // puts it in its sorted place.
    m_ids << dbq;
    m_pos = count() - 1;
    m_onDeleted = false;
    load();
    return dbq;
}

void QuestionSet::deleteCurrent() {
    if (!hasCurrent())
        throw DbError(QStringLiteral("No current record."));
    const qint64 dbq = m_ids.at(m_pos);
    bool gone = false;
    m_db.write([&] {
        m_db.exec(QStringLiteral("DELETE FROM QTest WHERE DBQ = ?"), {dbq});
        // No row deleted means the question was already gone. It still leaves the list, and the
        // caller is told by the exception below.
        gone = m_db.exec(QStringLiteral("DELETE FROM Question WHERE DBQ = ?"), {dbq})
                   .numRowsAffected() == 0;
    });
    // This comes after the write, so a failed deletion leaves the list and the edits as they were.
    forgetCurrent();
    if (gone)
        throw QuestionGone(dbq, false);
}

// Takes the current question out of the list and drops its edits; m_pos must be a valid position.
// It is not changed, so it now points at the following question, or just past the end if the last
// one was removed. m_onDeleted tells the moves about this.
void QuestionSet::forgetCurrent() {
    m_ids.removeAt(m_pos);
    m_onDeleted = true;
    m_record.fill(QVariant());
    m_dirty.fill(false);
}

QStringList QuestionSet::testsOf(qint64 dbq) {
    QSqlQuery q =
        m_db.exec(QStringLiteral("SELECT TestName FROM QTest WHERE DBQ = ? ORDER BY rowid"), {dbq});
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

std::optional<QuestionSet::Hit> QuestionSet::find(const QString& needle, int from) {
    if (needle.isEmpty())
        return std::nullopt;
    // The search runs in the file, so edits must be written to be found.
    saveIfDirty();
    const int start = std::max(from, 0);
    if (start >= count())
        return std::nullopt;
    // The engine finds the matching questions of the source, in its order; the
    // text never becomes part of the statement, and "%" or "_" is just a character.
    const QString position =
        QStringLiteral("%1(Question.Question, ?)").arg(QLatin1String(kFindFunction));
    // The needle is bound twice, for the position in the select list and for the condition, with
    // the test name between them because the join's condition comes first in WHERE.
    QVariantList params{needle};
    if (!m_testName.isEmpty())
        params << m_testName;
    params << needle;
    QSqlQuery q = m_db.exec(
        sourceQuery(QStringLiteral("Question.DBQ, ") + position, position + QStringLiteral(" > 0")),
        params);
    // The matches come in the set's order unless the file changed since it was
    // read: each is looked for from where the one before was found, and the
    // earliest position from `start` on wins.
    std::optional<Hit> best;
    // Starting each lookup after the previous match avoids scanning the list from the beginning
    // for every row. A match that lies earlier falls back to a full search and leaves `after`
    // unchanged.
    qsizetype after = 0;
    while (q.next()) {
        const qint64 dbq = q.value(0).toLongLong();
        qsizetype i = m_ids.indexOf(dbq, after);
        if (i >= 0)
            after = i + 1;
        else
            i = m_ids.indexOf(dbq);
        // An identifier not in the list gives -1, which is below `start` and so skipped too. With
        // matches at 2, 5 and 9 and a start of 4, position 5 is kept.
        if (i < start || (best && i >= best->position))
            continue;
        best = Hit{static_cast<int>(i), q.value(1).toInt()};
    }
    return best;
}

} // namespace tobrin
