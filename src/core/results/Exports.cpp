#include "results/Exports.h"

#include "data/AtomicFile.h"
#include "data/DbError.h"
#include "data/ResultsDatabase.h"
#include "exams/TestTextFile.h"
#include "formats/CsvWriter.h"
#include "formats/TabDelimited.h"
#include "results/HistoryView.h"
#include "testing/TimeLimit.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace tobrin::results {

namespace {

using formats::ValueKind;

struct Column {
    QString name;   // for the header
    QString stored; // for the statement
    ValueKind kind = ValueKind::Text;
};

// The columns of a results table in table order, each with the kind of its
// values: dates are stored as text in the "datetime" columns; integer and
// floating-point columns hold numbers.
QList<Column> tableColumns(const Database& db, const QString& table) {
    QList<Column> out;
    for (const ResultsColumn& rc : resultsColumns(db, table)) {
        Column c{rc.name, rc.stored};
        const QString& type = rc.type;
        if (c.name.compare(QLatin1String("datetime"), Qt::CaseInsensitive) == 0)
            c.kind = ValueKind::DateTime;
        else if (type.contains(QLatin1String("INT")) || type.contains(QLatin1String("REAL")) ||
                 type.contains(QLatin1String("FLOA")) || type.contains(QLatin1String("DOUB")) ||
                 type.contains(QLatin1String("NUM")))
            c.kind = ValueKind::Number;
        out << c;
    }
    if (out.isEmpty())
        throw DbError(QStringLiteral("no such table: %1").arg(table));
    return out;
}

QString quotedName(QString name) {
    name.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// One section: the first `fields` columns of `table`, the
// rows whose `key` column equals the value, in the order given. Table, key
// and order come from the fixed lists below, never from typed text.
struct Section {
    const char* table;
    int fields;
    const char* key;
    const char* order;
    bool timeUsed = false; // a history section: the time used follows the fields
};

constexpr Section kStudentRows{"student", 14, "id", "rowid"};
constexpr Section kStudentHistory{"test", 9, "id", "testname, testseq, rowid", true};
constexpr Section kStudentResponses{"response", 8, "ID", "TestName, TestSeq, QNbr, rowid"};
// A test's export holds the ten fields of a history row and the eleven of a
// response; columns added later (the printed set) stay out of it, but for the
// time used, which follows the history's fields as text ("0:14:32").
constexpr Section kTestHistory{"test", 10, "testname", "id, datetime, rowid", true};
constexpr Section kTestResponses{"response", 11, "TestName", "ID, DateTime, rowid"};

const QString kTimeUsedHeader = QStringLiteral("Time Used");

// `Writer` is a formats::TabDelimitedWriter or a formats::CsvWriter: lines of
// their own, then sections with a header written before the first row.
template <typename Writer>
void writeSection(const Database& db, const Section& s, const QString& keyValue, Writer& out) {
    QList<Column> columns = tableColumns(db, QLatin1String(s.table));
    if (columns.size() > s.fields)
        columns.resize(s.fields);
    QStringList names;
    QStringList selected;
    QList<ValueKind> kinds;
    for (const Column& c : columns) {
        names << c.name;
        selected << quotedName(c.stored);
        kinds << c.kind;
    }
    if (s.timeUsed) {
        names << kTimeUsedHeader;
        selected << (keepsTimeUsed(db) ? QStringLiteral("timeused") : QStringLiteral("NULL"));
        kinds << ValueKind::Text;
    }
    // Forward only: a test's responses are streamed, never held.
    QSqlQuery q = db.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %4")
                              .arg(selected.join(QLatin1String(", ")), QLatin1String(s.table),
                                   QLatin1String(s.key), QLatin1String(s.order)),
                          {keyValue});
    bool first = true;
    QVariantList values;
    values.resize(names.size());
    while (q.next()) {
        if (first) {
            out.header(names);
            first = false;
        }
        for (qsizetype i = 0; i < values.size(); ++i)
            values[i] = q.value(static_cast<int>(i));
        if (s.timeUsed) {
            const QString used = testing::timeUsedText(values.last());
            values.last() = used.isEmpty() ? QVariant() : QVariant(used);
        }
        out.row(values, kinds);
    }
    if (q.lastError().isValid())
        throwQueryError(q);
}

// Writes the file through `fill`, under a temporary name renamed into place.
template <typename Fill>
void writeFile(const QString& path, ExportFormat format, const QLocale& locale, const Fill& fill) {
    AtomicFile file(path);
    try {
        if (format == ExportFormat::Csv) {
            formats::CsvWriter out(file);
            fill(out);
            out.flush();
        } else {
            formats::TabDelimitedWriter out(file, locale);
            fill(out);
            out.flush();
        }
    } catch (const DbError& e) {
        // A failed write already names the file.
        if (file.failed())
            throw;
        throw DbError(QStringLiteral("%1: %2").arg(path, e.message()), e.nativeCode());
    }
    file.commit();
}

} // namespace

QString exportNameProblem(const QString& name) {
    if (name.trimmed().isEmpty())
        return QLatin1String(testtext::kNoName);
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QChar(0)) || name == QLatin1String(".") || name == QLatin1String(".."))
        return QLatin1String(testtext::kNotPlainName).arg(name);
    return {};
}

QString createdMessage(const QString& path) {
    return path + QStringLiteral(" created");
}

QString csvExportPath(const QString& chosen) {
    if (chosen.isEmpty() || !QFileInfo(chosen).suffix().isEmpty())
        return chosen;
    // "marks." has no extension either: its point is kept and "csv" follows it.
    return chosen + (chosen.endsWith(u'.') ? QStringLiteral("csv") : QStringLiteral(".csv"));
}

void writeStudentExport(Database& results, const QString& studentId, const QString& path,
                        ExportFormat format, const QLocale& locale) {
    writeFile(path, format, locale, [&](auto& out) {
        writeSection(results, kStudentRows, studentId, out);
        out.line(QString());
        out.line(QStringLiteral("Student Test History"));
        writeSection(results, kStudentHistory, studentId, out);
        out.line(QString());
        out.line(QStringLiteral("Student Test Responses"));
        writeSection(results, kStudentResponses, studentId, out);
    });
}

void writeTestExport(Database& results, const QString& testName, const QString& path,
                     ExportFormat format, const QLocale& locale) {
    writeFile(path, format, locale, [&](auto& out) {
        out.line(QString());
        out.line(QStringLiteral("Test History"));
        writeSection(results, kTestHistory, testName, out);
        out.line(QString());
        out.line(QStringLiteral("Test Responses"));
        writeSection(results, kTestResponses, testName, out);
    });
}

} // namespace tobrin::results
