/*
 * Makes a new question-bank file from a template shell and looks after the pictures that an import
 * writes beside it. The bank is filled in a scratch file within one transaction and put in place
 * as the last step. The pictures go straight into their folder, each listed in a record file as it
 * is made, so that they can be taken away again. A failed import cleans up in the ImportPictures
 * destructor; after a killed one, the next import does it from the record. The caller must call
 * keep() once the bank is in place, or the pictures are removed.
 */
#include "fileutil/NewBank.h"

#include "authoring/ScrambleKeys.h"
#include "data/Database.h"
#include "data/DateFormats.h"
#include "data/QuestionBank.h"
#include "data/RawStatement.h"
#include "data/Schema.h"
#include "data/ScratchFiles.h"
#include "data/WriteFailure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tobrin::fileutil {

namespace {

// Length as the engine counts it (characters, not UTF-16 units).
qsizetype engineLength(const QString& s) {
    // Starts from the UTF-16 size and takes one off for each surrogate pair, at its second half: a
    // letter and an emoji have size 3 but length 2.
    qsizetype n = s.size();
    for (const QChar c : s)
        if (c.isLowSurrogate())
            --n;
    return n;
}

// The file's CHECK limits, so that a value too long for its field is left out
// of the row instead of failing the insert.
struct Limit {
    // A pointer to member, so that one loop can check different fields of a row.
    QVariant QuestionRow::*field;
    qsizetype max;
};
constexpr std::array<Limit, 12> kLimits = {{
    {&QuestionRow::question, questionbank::kQuestionTextMax},
    {&QuestionRow::a, questionbank::kAnswerTextMax},
    {&QuestionRow::b, questionbank::kAnswerTextMax},
    {&QuestionRow::c, questionbank::kAnswerTextMax},
    {&QuestionRow::d, questionbank::kAnswerTextMax},
    {&QuestionRow::e, questionbank::kAnswerTextMax},
    {&QuestionRow::correct, 1},
    {&QuestionRow::refCode, 31000},
    {&QuestionRow::notes, 31000},
    {&QuestionRow::picName, 4096},
    {&QuestionRow::qType, 2},
    {&QuestionRow::reqComp, 31000},
}};

int dropOverlong(QuestionRow& q) {
    int dropped = 0;
    for (const Limit& limit : kLimits) {
        QVariant& v = q.*(limit.field);
        // The plain size is never below the engine's length, so a value within the limit by size
        // needs no character count.
        if (!v.isNull() && v.toString().size() > limit.max &&
            engineLength(v.toString()) > limit.max) {
            // A null goes into the row in place of the text; the caller adds up how many were
            // lost.
            v = QVariant();
            ++dropped;
        }
    }
    return dropped;
}

// The record of an import's pictures: this first line, then whether the
// import made the folder, then one picture's file name a line.
const char kRecordName[] = ".tobrin-import-pictures";
// These texts are a format on disk. If one changes, a record left by a killed import with the old
// text is no longer recognised and its pictures stay.
const QByteArray kRecordTitle = QByteArrayLiteral("Tobrin import pictures");
const QByteArray kFolderMade = QByteArrayLiteral("folder made");
const QByteArray kFolderFound = QByteArrayLiteral("folder found");

QString recordPath(const QString& folder) {
    return folder + u'/' + QLatin1String(kRecordName);
}

// lstat looks at the name itself, so a symbolic link does not pass, even one to a regular file.
bool isRegularFile(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// Goes straight to the descriptor, with no buffer in the process, so lines already written survive
// if the process is killed. A short write counts as a failure.
bool appendLine(int fd, const QByteArray& line) {
    const QByteArray bytes = line + '\n';
    return ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
}

} // namespace

void refuseExistingTarget(const QString& targetPath) {
    const QFileInfo target(targetPath);
    // exists() follows links and is false for one that points nowhere, so links are asked about
    // separately.
    if (target.exists() || target.isSymLink())
        throw DbError(
            QStringLiteral("Cannot create \"%1\": the file already exists.").arg(targetPath));
}

int buildNewBank(const QString& templateShell, const QString& targetPath,
                 const NewBankContent& content, const Progress& progress, const QDateTime& now,
                 const std::function<void()>& beforePlace) {
    const QFileInfo target(targetPath);
    if (!QFileInfo(target.absolutePath()).isDir())
        throw DbError(
            QStringLiteral("Cannot create \"%1\": the folder does not exist.").arg(targetPath));
    // Comes before this job's own scratch file is set up.
    removeAbandonedScratchFiles(target.absolutePath());
    ScratchFile scratch(targetPath, ScratchFile::Kind::NewFile);
    int droppedValues = 0;
    // A failure is told by the new file's name, never by the scratch copy's.
    try {
        compactIntoScratch(templateShell, scratch.path());
        // The database object lives inside the try block, so it is destroyed before beforePlace()
        // runs and the file is renamed.
        Database db = Database::open(scratch.path(), DbKind::QuestionBank);
        const QString stamp = dates::toStored(now);
        ScrambleKeys& keys = ScrambleKeys::shared();
        // The whole file is written at once: a cache that holds it, and the
        // Question indexes built once at the end rather than row by row.
        db.exec(QStringLiteral("PRAGMA cache_size = -65536"));
        db.buildScratch();
        db.write([&] {
            // Reset inside the lambda, so that the count would start afresh if the body were run
            // again.
            droppedValues = 0;
            markAsOurs(db); // in case the template shell was made before files were marked
            QList<QPair<QString, QString>> indexes;
            // Indexes that SQLite makes by itself for UNIQUE and PRIMARY KEY have no sql text.
            // They cannot be dropped, so they are left out here.
            QSqlQuery idx = db.exec(
                QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND "
                               "tbl_name = 'Question' COLLATE NOCASE AND sql IS NOT NULL"));
            while (idx.next())
                indexes.append({idx.value(0).toString(), idx.value(1).toString()});
            // SQLite will not drop an index while a statement is still reading, so the query is
            // closed before the loop below.
            idx.finish();
            // A quote inside a quoted SQL name is doubled, so an index called a"b is dropped as
            // "a""b".
            for (const auto& index : indexes)
                db.exec(QStringLiteral("DROP INDEX \"%1\"")
                            .arg(QString(index.first).replace(u'"', QStringLiteral("\"\""))));
            RawStatement insert(
                db,
                QStringLiteral(
                    "INSERT INTO Question (DBQ, Question, A, B, C, D, E, Correct, RefCode, "
                    "Notes, PicName, QType, SpaceAns, ReqComp, picheight, picwidth, DateUpd, "
                    "R1, R2) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            const double days = ScrambleKeys::dayCount(now);
            const qint64 total = content.count;
            for (qint64 i = 0; i < total; ++i) {
                // Asks at rows 0, 256, 512 and so on. A false answer throws out of the lambda,
                // before the transaction is complete.
                if (progress && (i % 256) == 0 && !progress(i, total))
                    throw Cancelled();
                QuestionRow q = content.question(i);
                droppedValues += dropOverlong(q);
                // The number comes from the index, not from the rows stored: if the row for index
                // 2 is refused, DBQ 3 stays unused and the next row is still 4.
                insert.bind(1, i + 1);
                // The loop fills positions 2 to 12, in the order of the column list in the INSERT;
                // the fixed positions from 13 follow on. A new column means shifting both.
                int p = 2;
                for (const QVariant* v : {&q.question, &q.a, &q.b, &q.c, &q.d, &q.e, &q.correct,
                                          &q.refCode, &q.notes, &q.picName, &q.qType})
                    insert.bind(p++, *v);
                insert.bind(13, q.spaceAns);
                insert.bind(14, q.reqComp);
                insert.bind(15, q.picHeight);
                insert.bind(16, q.picWidth);
                insert.bind(17, stamp);
                // R1 and R2 each take a draw of their own, from the same day count.
                insert.bind(18, keys.drawForDays(days));
                insert.bind(19, keys.drawForDays(days));
                // A row the file refuses as a whole is left out; it still
                // counts for the numbering.
                insert.runAllowingConstraint();
            }
            // The shell's own index definitions, as the engine stored them.
            for (const auto& index : indexes)
                db.exec(index.second);
            QSqlQuery member(db.connection());
            if (!content.tests.isEmpty() &&
                !member.prepare(
                    QStringLiteral("INSERT INTO QTest (DBQ, TestName) VALUES (:dbq, :test)")))
                throwQueryError(member);
            for (const auto& test : content.tests) {
                db.exec(QStringLiteral("INSERT INTO Test (Testname) VALUES (?)"), {test.first});
                for (const qint64 dbq : test.second) {
                    member.bindValue(QStringLiteral(":dbq"), dbq);
                    member.bindValue(QStringLiteral(":test"), test.first);
                    if (!member.exec())
                        throwQueryError(member);
                }
            }
            member.finish();
            // The first row by rowid is the one updated; further FileCtrl rows would stay as they
            // are.
            const QVariant row =
                db.scalar(QStringLiteral("SELECT rowid FROM FileCtrl ORDER BY rowid LIMIT 1"));
            if (!row.isValid())
                throw DbError(QStringLiteral("The template shell has no file-control row."));
            // The total includes refused rows: for 5 questions with one refused, Lastdbq is still
            // 5, the highest number given out.
            db.exec(QStringLiteral("UPDATE FileCtrl SET Lastdbq = ? WHERE rowid = ?"),
                    {total, row});
            // The last chance to cancel, while the transaction is still open.
            if (progress && !progress(total, total))
                throw Cancelled();
        });
    } catch (const DbError& e) {
        rethrowAsFailureOf(e, targetPath, scratch.path());
    }
    // Runs outside the try block, so what it throws reaches the caller unchanged.
    if (beforePlace)
        beforePlace();
    scratch.putInPlace();
    return droppedValues;
}

QStringList removeUnfinishedImportPictures(const QString& folder) {
    const QString record = recordPath(folder);
    if (!isRegularFile(record) || isLockedByAnyProcess(record))
        return {};
    QFile file(record);
    // The size limit bounds what is read into memory from a file that may not be a record at all.
    if (file.size() > 16 * 1024 * 1024 || !file.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> lines = file.readAll().split('\n');
    file.close();
    // Both header lines must match before anything is deleted, so another file that happens to
    // have this name is left alone.
    if (lines.size() < 2 || lines.at(0) != kRecordTitle ||
        (lines.at(1) != kFolderMade && lines.at(1) != kFolderFound))
        return {};
    QStringList removed;
    // Names begin after the two header lines. The newline at the end gives one empty last element,
    // which the check below skips.
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QString name = QFile::decodeName(lines.at(i));
        // Only plain names inside the folder, as the import wrote them.
        if (name.isEmpty() || name.contains(u'/') || name == u"." || name == u"..")
            continue;
        const QString path = folder + u'/' + name;
        // A name that is now a link or a folder is passed over.
        if (isRegularFile(path) && QFile::remove(path))
            removed << path;
    }
    // The record goes after the pictures it names, so that a clean-up cut short can be taken up
    // again from it.
    if (QFile::remove(record))
        removed << record;
    // rmdir removes an empty folder only, so one that holds other files stays.
    if (lines.at(1) == kFolderMade && QDir().rmdir(folder))
        removed << folder;
    return removed;
}

ImportPictures::ImportPictures(QString folder) : m_folder(std::move(folder)) {}

ImportPictures::~ImportPictures() {
    if (m_kept)
        return;
    // The pictures and the record go before the folder, since rmdir needs it empty. The list holds
    // every file created, also one whose bytes were written in part.
    for (const QString& f : std::as_const(m_written))
        QFile::remove(f);
    if (m_recordFd >= 0) {
        // Removed while the descriptor is still open, so the lock is not given up before the name
        // is gone.
        QFile::remove(recordPath(m_folder));
        ::close(m_recordFd);
    }
    if (m_created)
        QDir().rmdir(m_folder);
}

void ImportPictures::start() {
    // Must come before the folder is examined, because the clean-up may remove the folder itself.
    removeUnfinishedImportPictures(m_folder);
    const QFileInfo info(m_folder);
    if (info.exists() && !info.isDir())
        throw DbError(QStringLiteral("Cannot write the pictures into \"%1\": it is not a folder.")
                          .arg(m_folder));
    if (!info.exists()) {
        if (!QDir().mkdir(m_folder))
            throw DbError(QStringLiteral("Cannot create the folder \"%1\".").arg(m_folder));
        // Set before the record is opened, so that the destructor removes the new folder if a
        // later step throws.
        m_created = true;
    }
    const QString record = recordPath(m_folder);
    // O_EXCL lets one import alone create the record; a second one gets EEXIST. O_CLOEXEC keeps
    // the descriptor, and the lock with it, out of programs started meanwhile.
    const int fd = ::open(QFile::encodeName(record).constData(),
                          O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) {
        // Saved at once, because later calls may change errno.
        const int error = errno;
        if (error == EEXIST)
            throw DbError(QStringLiteral("Cannot write the pictures into \"%1\": another import "
                                         "is writing pictures there. Try again when it has "
                                         "finished.")
                              .arg(m_folder));
        throw DbError(QStringLiteral("Cannot write the pictures into \"%1\": %2")
                          .arg(m_folder, QString::fromLocal8Bit(std::strerror(error))));
    }
    // From here the destructor closes the descriptor and removes the record, also when the header
    // lines below fail.
    m_recordFd = fd;
    // Held while the import runs, so that another import leaves the pictures alone.
    struct flock lock {};
    // Start and length stay 0 from the initialiser. Length 0 means to the end of the file however
    // far it grows, so lines added later are covered.
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    ::fcntl(fd, F_OFD_SETLK, &lock);
    if (!appendLine(fd, kRecordTitle) || !appendLine(fd, m_created ? kFolderMade : kFolderFound))
        throw DbError(QStringLiteral("Cannot write the pictures into \"%1\": %2")
                          .arg(m_folder, QString::fromLocal8Bit(std::strerror(errno))));
}

QString ImportPictures::write(const QString& name, const QByteArray& bytes) {
    // Started by the first picture, so an import without pictures makes neither folder nor record.
    if (m_recordFd < 0)
        start();
    const QFileInfo parts(name);
    // "pic.v1.png" has the stem "pic.v1" and the suffix ".png", so a second copy is "pic.v1
    // (2).png". A name such as ".png" has no base name; it is the stem as a whole and gives ".png
    // (2)".
    const QString stem = parts.completeBaseName().isEmpty() ? name : parts.completeBaseName();
    const QString suffix = parts.suffix().isEmpty() || parts.completeBaseName().isEmpty()
                               ? QString()
                               : u'.' + parts.suffix();
    for (int n = 1;; ++n) {
        const QString path =
            m_folder + u'/' +
            (n == 1 ? name : QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(suffix));
        QFile file(path);
        // NewOnly creates the file or fails in one step, so no other file can slip in between a
        // check and the creation. If the name is taken the loop tries the next number; other
        // failures are reported.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
                continue;
            throw DbError(QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString()));
        }
        // Listed here and in the record before the bytes go in, so that a file left half written
        // is removed too.
        m_written << path;
        if (!appendLine(m_recordFd, QFile::encodeName(QFileInfo(path).fileName())))
            throw DbError(QStringLiteral("Cannot write \"%1\": %2")
                              .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
        // flush() empties QFile's buffer, so that an error such as a full disk shows here and not
        // unseen at closing.
        if (file.write(bytes) != bytes.size() || !file.flush())
            throw DbError(QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString()));
        return QFileInfo(path).absoluteFilePath();
    }
}

void ImportPictures::keep() {
    m_kept = true;
    if (m_recordFd >= 0) {
        QFile::remove(recordPath(m_folder));
        ::close(m_recordFd);
        // Marks the descriptor as closed, so that neither a second keep() nor the destructor
        // touches it again.
        m_recordFd = -1;
    }
}

} // namespace tobrin::fileutil
