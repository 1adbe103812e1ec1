#pragma once

#include "authoring/QuestionFields.h"
#include "authoring/SaveFailures.h"
#include "data/Database.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <optional>

namespace tobrin {

// The question editor's current question set: the questions of one file (or of
// one test in it) in one of the fixed orders. It keeps only the ordered list of
// identifiers and loads one record at a time, so it stays instant on large files.
//
// Edits go into the current record's buffer and are saved when the record
// changes (every move saves first) or on an explicit save(). A save writes the
// changed fields in one statement: a record is never half-saved.
//
// Several stations may edit one file. A save writes a field only while the file
// still holds the value this set read for it; a field changed elsewhere meanwhile
// makes the save throw SaveConflict, and a question deleted elsewhere makes it
// throw QuestionGone. Neither writes anything.
class QuestionSet {
public:
    // Opens the file (throws DbError for a missing or foreign file). The source
    // is the whole file in the order of adding; call refresh() to read it.
    explicit QuestionSet(const QString& path);

    const QString& path() const { return m_db.path(); }
    Database& database() { return m_db; }

    // Source: `testName` empty for the whole file; `sortClause` empty or one of
    // the fixed clauses (anything else throws DbError). Takes effect at refresh().
    void setSource(const QString& testName, const QString& sortClause);
    const QString& testName() const { return m_testName; }
    const QString& sortClause() const { return m_sortClause; }
    // Reads the identifiers again (pending edits are saved first) and moves to the first.
    void refresh();
    // Reads the identifiers again and stays on the current question; when that
    // left the file, on the question that took its place.
    void refreshKeepingPlace();

    // Navigation. Position is zero-based; -1 when there is no current question.
    // A move onto a question deleted elsewhere throws QuestionGone; the position
    // then stays on it, as after deleteCurrent().
    int count() const { return static_cast<int>(m_ids.size()); }
    bool isEmpty() const { return m_ids.isEmpty(); }
    int position() const { return hasCurrent() ? m_pos : -1; }
    bool hasCurrent() const { return m_pos >= 0 && m_pos < count() && !m_onDeleted; }
    bool bof() const { return m_ids.isEmpty() || m_pos < 0; }
    bool eof() const { return m_ids.isEmpty() || m_pos >= count(); }
    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    void moveTo(int position);
    // Moves to the first question with this identifier; false (and no move) when none.
    bool moveToDbq(qint64 dbq);
    const QList<qint64>& identifiers() const { return m_ids; }

    // The current record
    qint64 currentDbq() const;
    QVariant value(QField f) const;
    QString text(QField f) const; // null shows as empty text
    void setValue(QField f, const QVariant& v);
    // Drops the pending edit of one field: it holds what was read again.
    void revert(QField f);
    bool isDirty() const;
    // Writes the pending edits of the current question. A failure leaves them
    // pending, except QuestionGone: the set then forgets the deleted question as
    // deleteCurrent() does (the edits travel in the exception).
    void save();
    // Writes fields of the question `dbq`, current or not, in one statement. When
    // it is the current question, its other pending edits are saved with them.
    // `loaded` holds values the caller read earlier for some fields; when the
    // file holds anything else in one of them now, SaveConflict is thrown. On
    // any failure the set is as it was, except QuestionGone: the question leaves
    // the list (as deleteCurrent() leaves it when it was current) and the
    // exception carries the other edits that were pending on it.
    void saveFields(qint64 dbq, const FieldValues& fields, const FieldValues& loaded = {});
    void discardChanges();

    // After a SaveConflict of the current question: keep the pending edits and
    // take the values the file holds now as the ones read, so that the next
    // save() writes over them (and still notices a further change).
    void keepMyEdits(const SaveConflict& conflict);
    // After a SaveConflict of the current question: the fields changed elsewhere
    // take the values the file holds now and lose their edits; other pending
    // edits stay.
    void takeStoredValues(const SaveConflict& conflict);

    // Adds a new question at the end of the set and makes it current: identifier
    // from FileCtrl, DateUpd `now`, both scramble keys drawn; when `testName` is
    // not empty it is also put in that test. One transaction. Returns its DBQ.
    qint64 insertQuestion(const QString& testName, const QDateTime& now);
    // Deletes the current question with its test memberships (one transaction).
    // The position stays on the deleted question until the next move. Throws
    // QuestionGone, after the same, when the file no longer held it.
    void deleteCurrent();

    // Names of the tests that hold a question, in the order read.
    QStringList testsOf(qint64 dbq);

    // The next question, from position `from` on in the current order, whose
    // text holds `needle` (without regard to case, as QString compares; every
    // character stands for itself). The engine picks the questions.
    struct Hit {
        int position;
        int charPos; // 1-based
    };
    std::optional<Hit> find(const QString& needle, int from = 0);

private:
    // The SQL function that finds a text in a question (see find()).
    static constexpr const char* kFindFunction = "tobrin_find";
    // The set's source: `columns` of its questions, limited to its test and to
    // `condition`, in its order. Parameters: those of `columns`, the test name
    // (when there is a test), those of `condition`.
    QString sourceQuery(const QString& columns, const QString& condition) const;
    void load();
    void saveIfDirty() {
        if (isDirty())
            save();
    }
    // load() after a move; see QuestionGone above.
    void enter();
    // Writes the pending edits of the current question without forgetting it on failure.
    void saveCurrent();
    // One UPDATE of `values` (already storable) on question `dbq`, guarded by
    // `expected`; throws QuestionGone (carrying `unsaved`) or SaveConflict when it
    // changes no row.
    void writeFields(qint64 dbq, const QList<QPair<int, QVariant>>& values,
                     const QList<QPair<int, QVariant>>& expected, const FieldValues& unsaved);
    // The current question left the file: the position stays on it until a move.
    void forgetCurrent();

    Database m_db;
    QString m_testName;
    QString m_sortClause;
    QList<qint64> m_ids;
    int m_pos = -1;
    bool m_onDeleted = false;

    std::array<QVariant, kQFieldCount> m_record;
    std::array<bool, kQFieldCount> m_dirty{};
    // For each edited field, the value read from the file before the edit.
    std::array<QVariant, kQFieldCount> m_original;
    bool m_loaded = false;
};

} // namespace tobrin
