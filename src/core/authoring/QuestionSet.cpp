#include "authoring/QuestionSet.h"

#include "authoring/ScrambleKeys.h"
#include "authoring/SortOrders.h"
#include "data/DateFormats.h"
#include "data/QuestionBank.h"

#include <QLocale>
#include <QSqlQuery>

namespace tobrin {

namespace {

QString fieldName(int i) { return QLatin1String(questionbank::kQuestionFields[static_cast<size_t>(i)]); }

bool isNumberField(int i) {
    return i == index(QField::SpaceAns) || i == index(QField::picheight) ||
           i == index(QField::picwidth);
}

bool isWholeNumberField(int i) {
    return i == index(QField::DBQ) || i == index(QField::R1) || i == index(QField::R2);
}

// Converts a value typed into a box to what the column stores. Empty text is null.
QVariant storable(int i, const QVariant& v) {
    if (v.isNull())
        return v;
    if (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty())
        return isNumberField(i) || isWholeNumberField(i) || v.toString().isEmpty() ? QVariant() : v;
    if (!isNumberField(i) && !isWholeNumberField(i))
        return v;
    bool ok = false;
    const QString s = v.toString().trimmed();
    if (isNumberField(i)) {
        const double d = QLocale::c().toDouble(s, &ok);
        if (ok)
            return d;
    } else {
        const qint64 n = s.toLongLong(&ok);
        if (ok)
            return n;
    }
    throw DbError(QStringLiteral("Type mismatch: \"%1\" is not a number (field %2).").arg(s, fieldName(i)));
}

} // namespace

QuestionSet::QuestionSet(const QString& path) : m_db(questionbank::open(path)) {}

void QuestionSet::setSource(const QString& testName, const QString& sortClause) {
    if (!isKnownSortClause(sortClause))
        throw DbError(QStringLiteral("Unknown sort order: %1").arg(sortClause));
    m_testName = testName;
    m_sortClause = sortClause;
}

void QuestionSet::refresh() {
    saveIfDirty();
    QString sql = m_testName.isEmpty()
                      ? QStringLiteral("SELECT Question.DBQ FROM Question")
                      : QStringLiteral("SELECT Question.DBQ FROM Question INNER JOIN QTest ON "
                                       "Question.DBQ = QTest.DBQ WHERE QTest.TestName = ?");
    // Equal keys keep the order of adding.
    sql += m_sortClause.isEmpty() ? QStringLiteral(" ORDER BY Question.DBQ")
                                  : m_sortClause + QStringLiteral(", Question.DBQ");
    QVariantList params;
    if (!m_testName.isEmpty())
        params << m_testName;
    QSqlQuery q = m_db.exec(sql, params);
    QList<qint64> ids;
    while (q.next())
        ids << q.value(0).toLongLong();
    m_ids = std::move(ids);
    m_onDeleted = false;
    m_pos = m_ids.isEmpty() ? -1 : 0;
    load();
}

void QuestionSet::load() {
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
        throw DbError(QStringLiteral("Question %1 no longer exists in the file.").arg(m_ids.at(m_pos)));
    for (int i = 0; i < kQFieldCount; ++i)
        m_record[static_cast<size_t>(i)] = q.value(i);
    m_loaded = true;
}

void QuestionSet::moveFirst() {
    saveIfDirty();
    m_pos = m_ids.isEmpty() ? -1 : 0;
    m_onDeleted = false;
    load();
}

void QuestionSet::moveLast() {
    saveIfDirty();
    m_pos = m_ids.isEmpty() ? -1 : count() - 1;
    m_onDeleted = false;
    load();
}

void QuestionSet::moveNext() {
    if (eof() && !m_onDeleted)
        throw DbError(QStringLiteral("No current record."));
    saveIfDirty();
    if (!m_onDeleted)
        ++m_pos;
    m_onDeleted = false;
    load();
}

void QuestionSet::movePrevious() {
    if (bof() && !m_onDeleted)
        throw DbError(QStringLiteral("No current record."));
    saveIfDirty();
    m_pos = std::max(m_pos - 1, -1);
    m_onDeleted = false;
    load();
}

void QuestionSet::moveTo(int position) {
    if (position < 0 || position >= count())
        throw DbError(QStringLiteral("Invalid record position %1.").arg(position));
    saveIfDirty();
    m_pos = position;
    m_onDeleted = false;
    load();
}

bool QuestionSet::moveToDbq(qint64 dbq) {
    const auto i = m_ids.indexOf(dbq);
    if (i < 0)
        return false;
    moveTo(static_cast<int>(i));
    return true;
}

qint64 QuestionSet::currentDbq() const { return hasCurrent() ? m_ids.at(m_pos) : 0; }

QVariant QuestionSet::value(QField f) const {
    return hasCurrent() ? m_record[static_cast<size_t>(index(f))] : QVariant();
}

QString QuestionSet::text(QField f) const {
    const QVariant v = value(f);
    if (v.isNull())
        return {};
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
    const bool same = (old.isNull() && v.isNull()) ||
                      (!old.isNull() && !v.isNull() && old.toString() == v.toString() &&
                       old.typeId() == v.typeId());
    if (same)
        return;
    m_record[i] = v;
    m_dirty[i] = true;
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
    QStringList sets;
    QVariantList values;
    for (int i = 0; i < kQFieldCount; ++i) {
        if (!m_dirty[static_cast<size_t>(i)])
            continue;
        sets << fieldName(i) + QStringLiteral(" = ?");
        values << storable(i, m_record[static_cast<size_t>(i)]);
    }
    values << m_ids.at(m_pos);
    m_db.write([&] {
        m_db.exec(QStringLiteral("UPDATE Question SET %1 WHERE DBQ = ?").arg(sets.join(QStringLiteral(", "))),
                  values);
    });
    // Keep what the file now holds (numbers as numbers).
    load();
}

void QuestionSet::discardChanges() { load(); }

void QuestionSet::saveFields(qint64 dbq, const QList<QPair<QField, QVariant>>& fields) {
    if (hasCurrent() && currentDbq() == dbq) {
        const auto before = m_record;
        const auto dirtyBefore = m_dirty;
        try {
            for (const auto& [f, v] : fields)
                setValue(f, v);
            save();
        } catch (...) {
            m_record = before;
            m_dirty = dirtyBefore;
            throw;
        }
        return;
    }
    QStringList sets;
    QVariantList values;
    for (const auto& [f, v] : fields) {
        sets << fieldName(index(f)) + QStringLiteral(" = ?");
        values << storable(index(f), v);
    }
    if (sets.isEmpty())
        return;
    values << dbq;
    m_db.write([&] {
        m_db.exec(QStringLiteral("UPDATE Question SET %1 WHERE DBQ = ?").arg(sets.join(QStringLiteral(", "))),
                  values);
    });
}

qint64 QuestionSet::insertQuestion(const QString& testName, const QDateTime& now) {
    saveIfDirty();
    qint64 dbq = 0;
    ScrambleKeys& keys = ScrambleKeys::shared();
    const qint64 r1 = keys.draw(now);
    const qint64 r2 = keys.draw(now);
    m_db.write([&] {
        dbq = questionbank::takeNextDbq(m_db);
        m_db.exec(QStringLiteral("INSERT INTO Question (DBQ, DateUpd, R1, R2) VALUES (?, ?, ?, ?)"),
                  {dbq, dates::toStored(now), r1, r2});
        if (!testName.isEmpty())
            m_db.exec(QStringLiteral("INSERT OR IGNORE INTO QTest (DBQ, TestName) VALUES (?, ?)"),
                      {dbq, testName});
    });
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
    m_db.write([&] {
        m_db.exec(QStringLiteral("DELETE FROM QTest WHERE DBQ = ?"), {dbq});
        m_db.exec(QStringLiteral("DELETE FROM Question WHERE DBQ = ?"), {dbq});
    });
    m_ids.removeAt(m_pos);
    m_onDeleted = true;
    m_record.fill(QVariant());
    m_dirty.fill(false);
}

QStringList QuestionSet::testsOf(qint64 dbq) {
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT TestName FROM QTest WHERE DBQ = ? ORDER BY rowid"), {dbq});
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

std::optional<QuestionSet::Hit> QuestionSet::find(const QString& needle, int from) {
    if (needle.isEmpty())
        return std::nullopt;
    saveIfDirty();
    constexpr int kBatch = 500;
    for (int start = std::max(from, 0); start < count(); start += kBatch) {
        const int end = std::min(start + kBatch, count());
        QVariantList ids;
        for (int i = start; i < end; ++i)
            ids << m_ids.at(i);
        QSqlQuery q = m_db.exec(QStringLiteral("SELECT DBQ, Question FROM Question WHERE DBQ IN (%1)")
                                    .arg(QStringList(ids.size(), QStringLiteral("?")).join(QLatin1Char(','))),
                                ids);
        QHash<qint64, int> found; // DBQ -> 1-based position of the text
        while (q.next()) {
            const auto at = q.value(1).toString().indexOf(needle, 0, Qt::CaseInsensitive);
            if (at >= 0)
                found.insert(q.value(0).toLongLong(), static_cast<int>(at) + 1);
        }
        if (found.isEmpty())
            continue;
        for (int i = start; i < end; ++i) {
            const auto it = found.constFind(m_ids.at(i));
            if (it != found.constEnd())
                return Hit{i, it.value()};
        }
    }
    return std::nullopt;
}

} // namespace tobrin
