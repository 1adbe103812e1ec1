#include "results/ItemAnalysis.h"

#include "data/AtomicFile.h"
#include "data/DbError.h"
#include "formats/CsvWriter.h"
#include "formats/TabDelimited.h"

#include "data/RawStatement.h"
#include "data/ServerCopy.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <numeric>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tobrin::results {

namespace {

using namespace itemtexts;

constexpr double kGroupShare = 0.27;

// Codes of one response as the query hands them over (see kResponses).
enum Mark : std::uint8_t { Wrong = 0, Right = 1, Ungraded = 2 };
constexpr int kLetters = 5;           // A to E
constexpr std::uint8_t kNoAnswer = 0; // letter code 0: unanswered
constexpr std::uint8_t kTyped = 6;    // anything but a single letter A to E

// One response of a counted taking, packed.
struct Response {
    int taking;
    int item;
    std::uint8_t mark;
    std::uint8_t letter; // 0 none, 1..5 A..E, 6 other
    std::uint8_t key;    // 0 none or not a letter, 1..5 A..E
};

struct ItemTotals {
    qint64 dbq = 0;
    int lastTaking = -1; // a question shown twice in one taking counts once
    int seen = 0;
    int right = 0;
    int unanswered = 0;
    int ungraded = 0;
    std::array<int, kLetters + 1> keys{};
    std::array<int, kTyped + 1> chosen{};
    std::array<int, kTyped + 1> chosenUpper{};
    std::array<int, kTyped + 1> chosenLower{};
    int upperSeen = 0, upperRight = 0, lowerSeen = 0, lowerRight = 0;
    double sumXT = 0; // T: the taking's number right; X: this question right
};

// The finished takings of a test the filter counts, by a condition on the
// history row `t`. Fixed texts, never typed ones.
QString filterCondition(TakingFilter filter) {
    switch (filter) {
    case TakingFilter::All:
        return {};
    case TakingFilter::Exams:
        return QStringLiteral(" AND t.typetest = 'Exam'");
    case TakingFilter::First:
    case TakingFilter::Last:
        return QStringLiteral(" AND t.testseq = (SELECT %1(u.testseq) FROM test u WHERE u.id = "
                              "t.id AND u.testname = t.testname AND u.nbrquest IS NOT NULL)")
            .arg(filter == TakingFilter::First ? QLatin1String("min") : QLatin1String("max"));
    }
    return {};
}

// The counted takings of a test (finished: their question count was written),
// in the order they were recorded, with the question-bank file each names and
// the score it records.
QString takingsQuery(TakingFilter filter) {
    return QStringLiteral("SELECT t.id, t.testseq, t.filename, t.score FROM test t "
                          "WHERE t.testname = ? AND t.nbrquest IS NOT NULL%1 ORDER BY t.rowid")
        .arg(filterCondition(filter));
}

// A counted taking: the student's I.D., the taking's number and its recorded
// score (0 when it has none, as the statistics count it).
struct Taking {
    QString id;
    qint64 seq = 0;
    double score = 0;
};

// One taking's responses, by the taking index. A current results file holds
// every column read here in that index, so the table itself is not read.
constexpr const char* kTakingResponses =
    "SELECT DBQ, IsRight, Response, Correct FROM response "
    "WHERE ID = ? AND TestName = ? AND TestSeq = ? AND DBQ IS NOT NULL";

// The takings are read in runs of this many, shared out among up to one
// thread per core (each with its own connection) as each thread becomes
// free: a thread the machine holds up does not hold up the whole.
constexpr size_t kTakingsPerRun = 250;
constexpr int kMostThreads = 4;
// Question numbers under this are looked up in a table by position.
constexpr qint64 kSmallDbq = 1 << 20;

// A text with its ASCII capitals made small, as the engine folds letter case.
std::string lowerAscii(QByteArrayView text) {
    std::string out(text.data(), static_cast<size_t>(text.size()));
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// A student's I.D. and a taking number as one key; I.D.s compare as the
// engine compares them (ASCII letters without regard to case).
std::string takingKey(QByteArrayView id, qint64 seq) {
    std::string key = lowerAscii(id);
    key.push_back('\0');
    key += std::to_string(seq);
    return key;
}

// Whether a text read in place (null for no value) is one character long.
bool oneCharacter(const char* text) {
    return text && text[0] != '\0' && text[1] == '\0';
}

// 1 to 5 for a single letter A to E in either case, else 0.
std::uint8_t letterCode(const char* text) {
    if (!oneCharacter(text))
        return 0;
    const unsigned char c = static_cast<unsigned char>(text[0]) & ~0x20u;
    return c >= 'A' && c <= 'E' ? static_cast<std::uint8_t>(c - 'A' + 1) : 0;
}

Mark markOf(const char* isRight) {
    if (oneCharacter(isRight)) {
        const unsigned char c = static_cast<unsigned char>(isRight[0]) & ~0x20u;
        if (c == 'Y')
            return Right;
        if (c == 'N')
            return Wrong;
    }
    return Ungraded;
}

// The responses of a run of takings as one connection reads them. Takings
// are numbered from 0 within the run, those without a response too, and
// questions in the order the run met them.
struct ReadPart {
    std::vector<Response> rows; // taking and item numbered within the run
    std::vector<qint64> dbqs;   // of each question
    // Per taking: the questions shown and those answered right, a question
    // shown twice counted once. Per question: the takings that answered it
    // right.
    std::vector<int> seen, right, itemRight;
    // Set when the runs are put together: the number of the run's first
    // taking in the whole analysis, and each question's index there.
    int firstTaking = 0;
    std::vector<int> item;
};

// The code of the answer chosen: none, a letter A to E, or typed.
std::uint8_t chosenCode(const char* chosen) {
    if (!chosen || chosen[0] == '\0')
        return kNoAnswer;
    const std::uint8_t letter = letterCode(chosen);
    return letter == 0 ? kTyped : letter;
}

// The same codes from texts a server hands over; a single character beyond
// ASCII is no letter, as its several bytes are not above.
bool oneCharacter(const QString& text) {
    return text.size() == 1;
}

std::uint8_t letterCode(const QString& text) {
    if (!oneCharacter(text))
        return 0;
    const char16_t c = text.at(0).unicode() & ~0x20u;
    return c >= u'A' && c <= u'E' ? static_cast<std::uint8_t>(c - u'A' + 1) : 0;
}

Mark markOf(const QString& isRight) {
    if (oneCharacter(isRight)) {
        const char16_t c = isRight.at(0).unicode() & ~0x20u;
        if (c == u'Y')
            return Right;
        if (c == u'N')
            return Wrong;
    }
    return Ungraded;
}

std::uint8_t chosenCode(const QString& chosen) {
    if (chosen.isEmpty())
        return kNoAnswer;
    const std::uint8_t letter = letterCode(chosen);
    return letter == 0 ? kTyped : letter;
}

// Puts the responses of a run together as they are read, taking after taking.
class PartBuilder {
public:
    PartBuilder(ReadPart& out, size_t takings) : m_out(out) {
        out.seen.assign(takings, 0);
        out.right.assign(takings, 0);
    }

    void add(int taking, qint64 dbq, Mark mark, std::uint8_t letter, std::uint8_t key) {
        const int item = itemFor(dbq);
        m_out.rows.push_back({taking, item, mark, letter, key});
        if (m_lastTakingOf[static_cast<size_t>(item)] != taking) {
            m_lastTakingOf[static_cast<size_t>(item)] = taking;
            ++m_out.seen[static_cast<size_t>(taking)];
            m_out.right[static_cast<size_t>(taking)] += mark == Right;
            m_out.itemRight[static_cast<size_t>(item)] += mark == Right;
        }
    }

    // After the run's `done` first takings: room for the rest, guessed from
    // the first taking with responses.
    void takingsRead(size_t done) {
        if (m_reserved || m_out.rows.empty())
            return;
        m_reserved = true;
        const size_t all = m_out.seen.size();
        const size_t each = m_out.rows.size() / done;
        if (m_out.rows.capacity() < each * all)
            m_out.rows.reserve(each * all + each / 8);
    }

private:
    int itemFor(qint64 dbq) {
        // Question numbers are small as a rule: those are looked up by position.
        int* at = nullptr;
        if (dbq >= 0 && dbq < kSmallDbq) {
            if (static_cast<size_t>(dbq) >= m_smallItemOf.size())
                m_smallItemOf.resize(static_cast<size_t>(dbq) + 1, -1);
            at = &m_smallItemOf[static_cast<size_t>(dbq)];
        } else {
            at = &m_itemOf.try_emplace(dbq, -1).first->second;
        }
        if (*at < 0) {
            *at = static_cast<int>(m_out.dbqs.size());
            m_out.dbqs.push_back(dbq);
            m_out.itemRight.push_back(0);
            m_lastTakingOf.push_back(-1);
        }
        return *at;
    }

    ReadPart& m_out;
    std::vector<int> m_smallItemOf;
    std::unordered_map<qint64, int> m_itemOf;
    std::vector<int> m_lastTakingOf; // per question: the last taking that saw it
    bool m_reserved = false;
};

void readResponses(const Database& db, const QString& testName, const std::vector<Taking>& takings,
                   size_t begin, size_t end, ReadPart& out) {
    RawStatement st(db, QString::fromLatin1(kTakingResponses));
    st.bind(2, testName);
    PartBuilder part(out, end - begin);
    for (size_t t = begin; t < end; ++t) {
        st.bind(1, takings[t].id);
        st.bind(3, takings[t].seq);
        const int taking = static_cast<int>(t - begin);
        // Single letters are all that is looked at: the texts are read in place.
        while (st.next())
            part.add(taking, st.int64(0), markOf(st.textData(1)), chosenCode(st.textData(2)),
                     letterCode(st.textData(3)));
        st.reset();
        part.takingsRead(t - begin + 1);
    }
}

// Runs work(0) to work(count - 1), each but the first on a thread of its own,
// and passes on a failure once all have ended.
void runOnThreads(size_t count, const std::function<void(size_t)>& work) {
    std::vector<std::exception_ptr> failures(count);
    const auto run = [&](size_t i) {
        try {
            work(i);
        } catch (...) {
            failures[i] = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> others;
        for (size_t i = 1; i < count; ++i) {
            try {
                others.emplace_back(run, i);
            } catch (const std::system_error&) {
                run(i); // no thread to be had: run it here
            }
        }
        if (count > 0)
            run(0);
    }
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
}

// Runs work(0) to work(count - 1) on `threads` threads, each taking the next
// one when it is free. After a failure no more are begun.
void shareOut(size_t count, size_t threads, const std::function<void(size_t)>& work) {
    std::atomic<size_t> next{0};
    runOnThreads(threads, [&](size_t) {
        try {
            for (size_t i; (i = next++) < count;)
                work(i);
        } catch (...) {
            next = count;
            throw;
        }
    });
}

// How the reading of `takings` takings is shared out.
struct Sharing {
    size_t runs;
    size_t threads;
};

Sharing sharingFor(size_t takings, int requestedRuns) {
    const size_t runs = requestedRuns > 0
                            ? std::clamp<size_t>(takings, 1, static_cast<size_t>(requestedRuns))
                            : std::max<size_t>(1, (takings + kTakingsPerRun - 1) / kTakingsPerRun);
    const auto cores =
        static_cast<size_t>(std::clamp(QThread::idealThreadCount(), 1, kMostThreads));
    return {runs, std::min(runs, cores)};
}

// Reads the responses of the takings in runs, each thread on its own
// connection, and hands the runs back in the takings' order.
std::vector<ReadPart> readAllResponses(const Database& results, const QString& testName,
                                       const std::vector<Taking>& takings, Sharing sharing) {
    std::vector<ReadPart> parts(sharing.runs);
    std::atomic<size_t> next{0};
    runOnThreads(sharing.threads, [&](size_t) {
        Database db = Database::open(results.path(), results.kind(), true);
        db.readInBulk();
        // One read transaction: one snapshot, and the file's locks taken
        // once rather than once per taking.
        db.exec(QStringLiteral("BEGIN"));
        try {
            for (size_t run; (run = next++) < parts.size();) {
                const size_t begin = takings.size() * run / parts.size();
                const size_t end = takings.size() * (run + 1) / parts.size();
                // Filled apart and moved in at the end: runs lie side by
                // side, and threads writing to neighbouring bytes slow each
                // other down.
                ReadPart read;
                readResponses(db, testName, takings, begin, end, read);
                parts[run] = std::move(read);
            }
        } catch (...) {
            next = parts.size(); // the others begin no more runs
            throw;
        }
        db.exec(QStringLiteral("COMMIT"));
    });
    return parts;
}

// Every response of a test to a question, in one statement, for a server:
// a statement per taking would cost a round trip each. It is read through
// COPY, which hands the test name over as text: the cast compares it as the
// column compares (without regard to letter case).
constexpr const char* kTestResponses =
    "SELECT ID, TestSeq, DBQ, IsRight, Response, Correct FROM response "
    "WHERE TestName = ?::citext AND DBQ IS NOT NULL";
// One taking's responses in the order the taking index of a results file
// gives them, for a taking that answered a question twice: its first answer
// in that order is the one that counts.
constexpr const char* kOrderedTakingResponses =
    "SELECT DBQ, IsRight, Response, Correct FROM response "
    "WHERE ID = ? AND TestName = ? AND TestSeq = ? AND DBQ IS NOT NULL "
    "ORDER BY DBQ, IsRight NULLS FIRST, Response NULLS FIRST, Correct NULLS FIRST";

// One response as the codes the analysis keeps of it.
struct CodedResponse {
    qint64 dbq;
    Mark mark;
    std::uint8_t letter;
    std::uint8_t key;
};

// The responses of the takings from a server, read forward in one statement
// and handed back in runs as readAllResponses gives them: takings in their
// order, each taking's responses by question as a file's index holds them.
std::vector<ReadPart> readServerResponses(const Database& results, const QString& testName,
                                          const std::vector<Taking>& takings, Sharing sharing) {
    std::unordered_map<std::string, size_t> takingOf;
    takingOf.reserve(takings.size());
    for (size_t t = 0; t < takings.size(); ++t)
        takingOf.emplace(takingKey(takings[t].id.toUtf8(), takings[t].seq), t);

    std::vector<std::vector<CodedResponse>> byTaking(takings.size());
    {
        // Through COPY: the rows come as one stream of text, with no
        // statement, result or QVariant per row.
        ServerCopyOut q(results, QString::fromLatin1(kTestResponses), {testName});
        // A taking's responses mostly lie together: its key is looked up once.
        QByteArray lastId;
        qint64 lastSeq = 0;
        std::vector<CodedResponse>* into = nullptr;
        bool first = true;
        while (q.next()) {
            const QByteArrayView id = q.text(0);
            const qint64 seq = q.int64(1);
            if (first || seq != lastSeq || id != lastId) {
                first = false;
                lastId = id.toByteArray();
                lastSeq = seq;
                const auto at = takingOf.find(takingKey(id, seq));
                into = at == takingOf.end() ? nullptr : &byTaking[at->second];
            }
            // Single letters are all that is looked at, as on a file.
            if (into)
                into->push_back({q.int64(2), markOf(q.textData(3)), chosenCode(q.textData(4)),
                                 letterCode(q.textData(5))});
        }
    }
    for (size_t t = 0; t < takings.size(); ++t) {
        std::vector<CodedResponse>& rows = byTaking[t];
        std::stable_sort(
            rows.begin(), rows.end(),
            [](const CodedResponse& a, const CodedResponse& b) { return a.dbq < b.dbq; });
        const bool twice = std::adjacent_find(rows.begin(), rows.end(),
                                              [](const CodedResponse& a, const CodedResponse& b) {
                                                  return a.dbq == b.dbq;
                                              }) != rows.end();
        if (!twice)
            continue;
        rows.clear();
        QSqlQuery q = results.exec(QString::fromLatin1(kOrderedTakingResponses),
                                   {takings[t].id, testName, takings[t].seq});
        while (q.next())
            rows.push_back({q.value(0).toLongLong(), markOf(q.value(1).toString()),
                            chosenCode(q.value(2).toString()), letterCode(q.value(3).toString())});
    }

    std::vector<ReadPart> parts(sharing.runs);
    for (size_t run = 0; run < parts.size(); ++run) {
        const size_t begin = takings.size() * run / parts.size();
        const size_t end = takings.size() * (run + 1) / parts.size();
        PartBuilder part(parts[run], end - begin);
        for (size_t t = begin; t < end; ++t) {
            for (const CodedResponse& r : byTaking[t])
                part.add(static_cast<int>(t - begin), r.dbq, r.mark, r.letter, r.key);
            part.takingsRead(t - begin + 1);
        }
    }
    return parts;
}

// Finds the question-bank file that most takings name; of equals, the one
// named last. Names compare as the engine compares them.
class BankVote {
public:
    void add(QByteArrayView name) {
        if (name.isEmpty())
            return;
        Votes& v = m_votes[lowerAscii(name)];
        ++v.count;
        v.last = ++m_seen;
        v.name = QString::fromUtf8(name);
    }
    QString winner() const {
        const Votes* best = nullptr;
        for (const auto& [key, v] : m_votes)
            if (!best || v.count > best->count || (v.count == best->count && v.last > best->last))
                best = &v;
        return best ? best->name : QString();
    }

private:
    struct Votes {
        int count = 0;
        qint64 last = 0;
        QString name; // as the taking named last spells it
    };
    std::unordered_map<std::string, Votes> m_votes;
    qint64 m_seen = 0;
};

double mean(const std::vector<double>& v) {
    return std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
}

// Central moment of order `k` with divisor n.
double moment(const std::vector<double>& v, double m, int k) {
    double s = 0;
    for (double x : v)
        s += std::pow(x - m, k);
    return s / static_cast<double>(v.size());
}

Figure pearson(double n, double sx, double sx2, double sy, double sy2, double sxy) {
    const double vx = n * sx2 - sx * sx;
    const double vy = n * sy2 - sy * sy;
    if (vx <= 1e-9)
        return Figure::missing(kNoVariation);
    if (vy <= 1e-9)
        return Figure::missing(kRestNoVariation);
    return Figure::of((n * sxy - sx * sy) / std::sqrt(vx * vy));
}

QChar letterOf(int code) {
    return QChar(QLatin1Char(static_cast<char>('A' + code - 1)));
}

QString percent(double share) {
    return figureNumber(share * 100) + QLatin1Char('%');
}

void addFlags(ItemStatistics& s) {
    using Kind = ItemFlag::Kind;
    const double p = *s.facility.value;
    if (p < 0.2)
        s.flags.push_back({Kind::TooHard, QStringLiteral("too hard"),
                           QStringLiteral("Only %1 of the takings answered it right (under 20%).")
                               .arg(percent(p))});
    if (p > 0.9)
        s.flags.push_back(
            {Kind::TooEasy, QStringLiteral("too easy"),
             QStringLiteral("%1 of the takings answered it right (over 90%).").arg(percent(p))});
    if (s.discrimination.available()) {
        const double d = *s.discrimination.value;
        if (d < 0)
            s.flags.push_back(
                {Kind::NegativeDiscrimination, QStringLiteral("negative discrimination"),
                 QStringLiteral("Students who did well on the rest of the test answered it right "
                                "less often than the others (discrimination %1): the key may be "
                                "wrong.")
                     .arg(figureNumber(d))});
        else if (d < 0.2)
            s.flags.push_back(
                {Kind::LowDiscrimination, QStringLiteral("low discrimination"),
                 QStringLiteral("It hardly separates students who did well on the rest of the "
                                "test from those who did not (discrimination %1, under 0.2).")
                     .arg(figureNumber(d))});
    }
    if (!s.choice)
        return;
    const DistractorRow* key = nullptr;
    for (const DistractorRow& r : s.distractors)
        if (r.key)
            key = &r;
    for (const DistractorRow& r : s.distractors) {
        if (r.key || r.noAnswer)
            continue;
        if (r.overall == 0)
            s.flags.push_back({Kind::UnusedDistractor, QStringLiteral("distractor never chosen"),
                               QStringLiteral("Nobody chose answer %1.").arg(r.letter)});
        if (key && r.upper > key->upper)
            s.flags.push_back(
                {Kind::DistractorBeatsKey, QStringLiteral("distractor beats key"),
                 QStringLiteral("In the upper group %1 chose answer %2 and %3 the key %4.")
                     .arg(r.upper)
                     .arg(r.letter)
                     .arg(key->upper)
                     .arg(key->letter)});
    }
}

// Sets every figure of the analysis to the reason.
void withoutFigures(ItemAnalysis& a, const char* reason) {
    a.problem = QString::fromLatin1(reason);
    for (Figure* f : {&a.mean, &a.median, &a.sd, &a.skewness, &a.kurtosis, &a.kr20, &a.sem})
        *f = Figure::missing(reason);
}

// The figures of the scores and KR-20: `scores` the recorded scores and
// `right` the number right per taking, `itemRight` the takings right per
// question (a question a taking was not shown is not right).
void testFiguresOf(ItemAnalysis& a, const std::vector<double>& scores,
                   const std::vector<int>& right, const std::vector<int>& itemRight) {
    const auto n = static_cast<double>(scores.size());
    a.scores = QList<double>(scores.begin(), scores.end());

    const double m = mean(scores);
    a.mean = Figure::of(m);
    std::vector<double> sorted = scores;
    std::sort(sorted.begin(), sorted.end());
    const size_t mid = sorted.size() / 2;
    a.median = Figure::of(sorted.size() % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2);
    const double m2 = moment(scores, m, 2);
    a.sd = Figure::of(std::sqrt(m2 * n / (n - 1)));
    // Adjusted for sample size, as spreadsheets give them.
    if (n < 3)
        a.skewness = Figure::missing(kNotEnoughTakings);
    else if (m2 <= 1e-12)
        a.skewness = Figure::missing(kSameScores);
    else
        a.skewness =
            Figure::of(std::sqrt(n * (n - 1)) / (n - 2) * moment(scores, m, 3) / std::pow(m2, 1.5));
    if (n < 4)
        a.kurtosis = Figure::missing(kNotEnoughTakings);
    else if (m2 <= 1e-12)
        a.kurtosis = Figure::missing(kSameScores);
    else {
        const double g2 = moment(scores, m, 4) / (m2 * m2) - 3;
        a.kurtosis = Figure::of(((n + 1) * g2 + 6) * (n - 1) / ((n - 2) * (n - 3)));
    }

    // KR-20 over every question of the analysis.
    if (itemRight.size() < 2) {
        a.kr20 = Figure::missing(kFewQuestions);
        a.sem = a.kr20;
        return;
    }
    // Item and total variances both with divisor n, so the ratio is the same
    // as with n - 1.
    double itemVariances = 0;
    for (int r : itemRight) {
        const double p = static_cast<double>(r) / n;
        itemVariances += p * (1 - p);
    }
    const std::vector<double> total(right.begin(), right.end());
    const double totalVariance = moment(total, mean(total), 2);
    if (totalVariance <= 1e-12) {
        a.kr20 = Figure::missing(kSameScores);
        a.sem = a.kr20;
        return;
    }
    const double k = static_cast<double>(itemRight.size());
    const double alpha = k / (k - 1) * (1 - itemVariances / totalVariance);
    a.kr20 = Figure::of(alpha);
    // In score points, from the spread of the recorded scores.
    a.sem = Figure::of(*a.sd.value * std::sqrt(std::max(0.0, 1 - alpha)));
}

// Adds what one run counted of a question to the whole.
void addTotals(ItemTotals& into, const ItemTotals& from) {
    into.seen += from.seen;
    into.right += from.right;
    into.unanswered += from.unanswered;
    into.ungraded += from.ungraded;
    for (size_t i = 0; i < from.keys.size(); ++i)
        into.keys[i] += from.keys[i];
    for (size_t i = 0; i < from.chosen.size(); ++i) {
        into.chosen[i] += from.chosen[i];
        into.chosenUpper[i] += from.chosenUpper[i];
        into.chosenLower[i] += from.chosenLower[i];
    }
    into.upperSeen += from.upperSeen;
    into.upperRight += from.upperRight;
    into.lowerSeen += from.lowerSeen;
    into.lowerRight += from.lowerRight;
    // Sums of whole numbers: exact in any order.
    into.sumXT += from.sumXT;
}

// What one run's responses add to its questions, given each taking's number
// right and group (1 upper, -1 lower) over the whole analysis. A question
// shown twice in one taking counts once, as its first response has it.
std::vector<ItemTotals> runTotals(const ReadPart& part, const std::vector<int>& right,
                                  const std::vector<std::int8_t>& side) {
    std::vector<ItemTotals> items(part.dbqs.size());
    for (const Response& r : part.rows) {
        ItemTotals& it = items[static_cast<size_t>(r.item)];
        const bool first = it.lastTaking != r.taking;
        it.lastTaking = r.taking;
        const auto taking = static_cast<size_t>(part.firstTaking + r.taking);
        if (r.letter == kNoAnswer)
            ++it.unanswered;
        else if (r.mark == Ungraded)
            ++it.ungraded;
        it.keys[r.key] += 1;
        if (!first)
            continue;
        it.chosen[r.letter] += 1;
        const int x = r.mark == Right;
        ++it.seen;
        it.right += x;
        it.sumXT += x * right[taking];
        if (side[taking] > 0) {
            it.chosenUpper[r.letter] += 1;
            ++it.upperSeen;
            it.upperRight += x;
        } else if (side[taking] < 0) {
            it.chosenLower[r.letter] += 1;
            ++it.lowerSeen;
            it.lowerRight += x;
        }
    }
    return items;
}

// `items` holds each question of the analysis once, with its DBQ; each run
// says where its own questions are in it. `scores` are the recorded scores of
// the takings, in their order.
ItemAnalysis analyse(const std::vector<ReadPart>& parts, std::vector<ItemTotals>& items,
                     const std::vector<double>& scores, const QHash<qint64, QString>& offered,
                     size_t threads) {
    ItemAnalysis a;
    const int takings = static_cast<int>(scores.size());
    a.takings = takings;
    if (takings < 2) {
        withoutFigures(a, kNotEnoughTakings);
        return a;
    }
    std::vector<int> right;
    right.reserve(static_cast<size_t>(takings));
    std::vector<int> itemRight(items.size(), 0);
    for (const ReadPart& part : parts) {
        right.insert(right.end(), part.right.begin(), part.right.end());
        for (size_t i = 0; i < part.item.size(); ++i)
            itemRight[static_cast<size_t>(part.item[i])] += part.itemRight[i];
    }
    testFiguresOf(a, scores, right, itemRight);

    // Upper and lower 27 % by score; equal scores keep the order of the takings.
    std::vector<int> order(takings);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int x, int y) { return scores[x] > scores[y]; });
    const int group =
        std::clamp(static_cast<int>(std::lround(kGroupShare * takings)), 1, takings / 2);
    std::vector<std::int8_t> side(takings, 0);
    for (int i = 0; i < group; ++i) {
        side[order[i]] = 1;
        side[order[takings - 1 - i]] = -1;
    }
    // The number right T over every taking: a question a taking was not shown
    // adds 0 to the sums with it.
    double sumT = 0, sumT2 = 0;
    for (int t : right) {
        sumT += t;
        sumT2 += static_cast<double>(t) * t;
    }

    // The runs counted on the threads, then added up.
    std::vector<std::vector<ItemTotals>> counted(parts.size());
    shareOut(parts.size(), threads,
             [&](size_t p) { counted[p] = runTotals(parts[p], right, side); });
    for (size_t p = 0; p < parts.size(); ++p)
        for (size_t i = 0; i < counted[p].size(); ++i)
            addTotals(items[static_cast<size_t>(parts[p].item[i])], counted[p][i]);

    const double n = takings;
    for (const ItemTotals& it : items) {
        ItemStatistics s;
        s.dbq = it.dbq;
        s.seen = it.seen;
        s.right = it.right;
        s.unanswered = it.unanswered;
        s.ungraded = it.ungraded;
        a.unanswered += it.unanswered;
        a.ungraded += it.ungraded;
        const double p = it.right / n;
        s.facility = Figure::of(p);
        s.sd = Figure::of(std::sqrt(p * (1 - p) * n / (n - 1)));
        const double sx = it.right; // x * x == x
        s.pointBiserial = pearson(n, sx, sx, sumT, sumT2, it.sumXT);
        // Rest = T - x.
        const double sr = sumT - sx;
        const double sr2 = sumT2 - 2 * it.sumXT + sx;
        const double sxr = it.sumXT - sx;
        s.discrimination = pearson(n, sx, sx, sr, sr2, sxr);
        s.upperLower = Figure::of(static_cast<double>(it.upperRight - it.lowerRight) / group);

        // The key most rows carry (the question may have been changed between takings).
        const auto keyAt = std::max_element(it.keys.begin() + 1, it.keys.end());
        if (*keyAt > 0) {
            s.choice = true;
            const int key = static_cast<int>(keyAt - it.keys.begin());
            s.key = letterOf(key);
            QString letters = offered.value(it.dbq);
            if (letters.isEmpty()) {
                // Without the file: the letters up to the last one chosen or keyed.
                int last = key;
                for (int l = 1; l <= kLetters; ++l)
                    if (it.chosen[l] > 0)
                        last = std::max(last, l);
                for (int l = 1; l <= last; ++l)
                    letters += letterOf(l);
            }
            for (int l = 1; l <= kLetters; ++l) {
                if (!letters.contains(letterOf(l)) && l != key && it.chosen[l] == 0)
                    continue;
                s.distractors.push_back(
                    {letterOf(l), l == key, it.chosen[l], it.chosenUpper[l], it.chosenLower[l]});
            }
            // Left unanswered, or not shown at all.
            DistractorRow none{QChar(),
                               false,
                               it.chosen[kNoAnswer] + (takings - it.seen),
                               it.chosenUpper[kNoAnswer] + (group - it.upperSeen),
                               it.chosenLower[kNoAnswer] + (group - it.lowerSeen),
                               true};
            if (none.overall > 0)
                s.distractors.push_back(none);
        }
        addFlags(s);
        a.items.push_back(s);
    }
    std::sort(a.items.begin(), a.items.end(),
              [](const ItemStatistics& x, const ItemStatistics& y) { return x.dbq < y.dbq; });
    return a;
}

Database openBank(const QString& bankPath) {
    if (bankPath.isEmpty())
        throw DbError(QStringLiteral("No question-bank file is named in the history."));
    Database db = Database::open(bankPath, DbKind::QuestionBank, true);
    if (!db.hasTable(QStringLiteral("Question")))
        throw DbError(
            QStringLiteral("\"%1\" is not a question-bank file: it has no Question table.")
                .arg(bankPath));
    return db;
}

QString numberCell(const Figure& f) {
    return f.available() ? figureNumber(*f.value) : QString();
}

} // namespace

std::optional<TakingFilter> takingFilterFromName(const QString& name) {
    for (TakingFilter f :
         {TakingFilter::All, TakingFilter::First, TakingFilter::Last, TakingFilter::Exams})
        if (name == takingFilterName(f))
            return f;
    return std::nullopt;
}

QString takingFilterName(TakingFilter filter) {
    switch (filter) {
    case TakingFilter::All:
        return QStringLiteral("all");
    case TakingFilter::First:
        return QStringLiteral("first");
    case TakingFilter::Last:
        return QStringLiteral("last");
    case TakingFilter::Exams:
        return QStringLiteral("exams");
    }
    return {};
}

QString takingFilterText(TakingFilter filter) {
    static const char* const kTexts[] = {"All finished takings", "First taking per student",
                                         "Last taking per student", "Exams only"};
    return QString::fromLatin1(kTexts[static_cast<int>(filter)]);
}

QString figureNumber(double value) {
    return formats::plainDecimal(std::round(value * 1000) / 1000);
}

QString Figure::text() const {
    return value ? figureNumber(*value) : reason;
}

QString DistractorRow::label() const {
    return noAnswer ? QString::fromLatin1(kNoAnswerRow) : QString(letter);
}

QStringList ItemStatistics::flagWords() const {
    QStringList out;
    for (const ItemFlag& f : flags)
        if (!out.contains(f.word))
            out << f.word;
    return out;
}

const ItemStatistics* ItemAnalysis::item(qint64 dbq) const {
    for (const ItemStatistics& s : items)
        if (s.dbq == dbq)
            return &s;
    return nullptr;
}

QHash<qint64, QString> offeredAnswers(const QString& bankPath) {
    Database db = openBank(bankPath);
    QSqlQuery q = db.exec(QStringLiteral("SELECT DBQ, QType, A, B, C, D, E FROM Question"));
    QHash<qint64, QString> out;
    while (q.next()) {
        const QString type = q.value(1).toString().toLower();
        QString letters;
        if (type == QLatin1String("tf")) {
            letters = QStringLiteral("AB");
        } else if (type == QLatin1String("mc")) {
            for (int l = 1; l <= kLetters; ++l)
                if (!q.value(1 + l).toString().trimmed().isEmpty())
                    letters += letterOf(l);
        }
        if (!letters.isEmpty())
            out.insert(q.value(0).toLongLong(), letters);
    }
    if (q.lastError().isValid())
        throwQueryError(q);
    return out;
}

QString questionText(const QString& bankPath, qint64 dbq) {
    Database db = openBank(bankPath);
    QSqlQuery q = db.exec(QStringLiteral("SELECT Question FROM Question WHERE DBQ = ?"), {dbq});
    if (!q.next())
        throw DbError(QStringLiteral("Question %1 is no longer in \"%2\".").arg(dbq).arg(bankPath));
    return q.value(0).toString();
}

ItemAnalysis analyseItems(Database& results, const QString& testName, TakingFilter filter,
                          int runs) {
    // The counted takings in the order they were recorded, each once.
    std::vector<Taking> takings;
    BankVote bank;
    {
        std::unordered_set<std::string> known;
        const auto add = [&](QByteArrayView id, qint64 seq, QByteArrayView file, double score) {
            bank.add(file);
            if (known.insert(takingKey(id, seq)).second)
                takings.push_back({QString::fromUtf8(id), seq, score});
        };
        if (results.engine() == Engine::Postgres) {
            QSqlQuery q = results.exec(takingsQuery(filter), {testName});
            while (q.next())
                add(q.value(0).toString().toUtf8(), q.value(1).toLongLong(),
                    q.value(2).toString().toUtf8(), q.value(3).toDouble());
        } else {
            RawStatement q(results, takingsQuery(filter));
            q.bind(1, testName);
            while (q.next())
                add(q.text(0), q.int64(1), q.text(2), q.value(3).toDouble());
        }
    }

    const Sharing sharing = sharingFor(takings.size(), runs);

    // The answers the bank offers are read meanwhile.
    const QString bankPath = bank.winner();
    QHash<qint64, QString> offered;
    QString bankProblem;
    std::exception_ptr bankFailure;
    const auto readBank = [&] {
        try {
            offered = offeredAnswers(bankPath);
        } catch (const DbError& e) {
            bankProblem = e.message();
        } catch (...) {
            bankFailure = std::current_exception();
        }
    };
    std::vector<ReadPart> parts;
    {
        std::jthread bankReader;
        try {
            bankReader = std::jthread(readBank);
        } catch (const std::system_error&) {
            readBank();
        }
        if (!takings.empty())
            parts = results.engine() == Engine::Postgres
                        ? readServerResponses(results, testName, takings, sharing)
                        : readAllResponses(results, testName, takings, sharing);
    }
    if (bankFailure)
        std::rethrow_exception(bankFailure);

    // The runs' takings and questions numbered as one.
    std::vector<ItemTotals> items;
    std::unordered_map<qint64, int> itemIndex;
    int counted = 0;
    for (ReadPart& part : parts) {
        part.firstTaking = counted;
        counted += static_cast<int>(part.seen.size());
        part.item.resize(part.dbqs.size());
        for (size_t i = 0; i < part.dbqs.size(); ++i) {
            const auto [at, added] =
                itemIndex.emplace(part.dbqs[i], static_cast<int>(items.size()));
            if (added) {
                items.push_back({});
                items.back().dbq = part.dbqs[i];
            }
            part.item[i] = at->second;
        }
    }

    std::vector<double> scores;
    scores.reserve(takings.size());
    for (const Taking& t : takings)
        scores.push_back(t.score);
    ItemAnalysis a = analyse(parts, items, scores, offered, sharing.threads);
    a.testName = testName;
    a.filter = filter;
    a.bankPath = bankPath;
    a.bankProblem = bankProblem;
    return a;
}

QList<int> scoreHistogram(const QList<double>& scores, int bins) {
    QList<int> out(std::max(bins, 1), 0);
    for (double s : scores) {
        const int bin = static_cast<int>(std::floor(s / 100.0 * out.size()));
        out[std::clamp(bin, 0, static_cast<int>(out.size()) - 1)] += 1;
    }
    return out;
}

QList<QPair<QString, QString>> testFigures(const ItemAnalysis& a) {
    return {{QStringLiteral("takings"), QString::number(a.takings)},
            {QStringLiteral("mean"), a.mean.text()},
            {QStringLiteral("median"), a.median.text()},
            {QStringLiteral("sd"), a.sd.text()},
            {QStringLiteral("skewness"), a.skewness.text()},
            {QStringLiteral("kurtosis"), a.kurtosis.text()},
            {QStringLiteral("kr20"), a.kr20.text()},
            {QStringLiteral("sem"), a.sem.text()}};
}

void writeItemAnalysisCsv(const ItemAnalysis& a, const QString& path) {
    using formats::ValueKind;
    AtomicFile file(path); // a failed write throws naming the file
    formats::CsvWriter out(file);
    out.header({QStringLiteral("DBQ"), QStringLiteral("seen"), QStringLiteral("facility"),
                QStringLiteral("sd"), QStringLiteral("discrimination"),
                QStringLiteral("upper_lower"), QStringLiteral("flags")});
    const QList<ValueKind> kinds{ValueKind::Number, ValueKind::Number, ValueKind::Number,
                                 ValueKind::Number, ValueKind::Number, ValueKind::Number,
                                 ValueKind::Text};
    // A number is written as a number: rounded here, so that no formula guard
    // applies and a negative one keeps its sign alone.
    const auto number = [](const Figure& f) {
        return f.available() ? QVariant(figureNumber(*f.value).toDouble()) : QVariant();
    };
    for (const ItemStatistics& s : a.items)
        out.row(QVariantList{s.dbq, s.seen, number(s.facility), number(s.sd),
                             number(s.discrimination), number(s.upperLower),
                             s.flagWords().join(QLatin1String("; "))},
                kinds);
    out.flush();
    file.commit();
}

QList<QPair<QString, QString>> figureRows(const ItemAnalysis& a) {
    static const char* const kLabels[] = {"Takings",
                                          "Mean score (%)",
                                          "Median score (%)",
                                          "Standard deviation",
                                          "Skewness",
                                          "Kurtosis",
                                          "KR-20",
                                          "Standard error of measurement"};
    QList<QPair<QString, QString>> out;
    const QList<QPair<QString, QString>> values = testFigures(a);
    for (qsizetype i = 0; i < values.size(); ++i) {
        out.push_back({QString::fromLatin1(kLabels[i]), values[i].second});
    }
    out.push_back({QStringLiteral("Unanswered responses"), QString::number(a.unanswered)});
    out.push_back({QStringLiteral("Responses not yet graded"), QString::number(a.ungraded)});
    return out;
}

ReportDocument itemAnalysisReport(const ItemAnalysis& a) {
    ReportDocument doc;
    doc.setOrientation(ReportDocument::Orientation::Landscape);
    doc.setFontName(QStringLiteral("Times New Roman"));
    doc.setFontSize(16);
    doc.setBold(true);
    doc.paragraph(QStringLiteral("Item Analysis: ") + a.testName);
    doc.setBold(false);
    doc.setFontSize(11);
    doc.paragraph(takingFilterText(a.filter));
    doc.paragraph(QString());

    ReportDocument::Table figures;
    figures.columns = {{3600, false}, {5000, false}};
    const QList<QPair<QString, QString>> rows = figureRows(a);
    figures.header = {rows[0].first, rows[0].second};
    for (qsizetype i = 1; i < rows.size(); ++i)
        figures.rows.push_back({rows[i].first, rows[i].second});
    doc.table(figures);
    if (!a.problem.isEmpty())
        return doc;
    doc.paragraph(QString());

    ReportDocument::Table questions;
    questions.columns = {{900, false}, {700, true},  {900, true},  {700, true}, {1100, true},
                         {1300, true}, {1200, true}, {1000, true}, {900, true}, {4300, false}};
    questions.header = {QStringLiteral("DBQ"),
                        QStringLiteral("Seen"),
                        QStringLiteral("Facility"),
                        QStringLiteral("SD"),
                        QStringLiteral("Point-biserial"),
                        QStringLiteral("Discrimination"),
                        QStringLiteral("Upper-lower"),
                        QStringLiteral("Unanswered"),
                        QStringLiteral("Ungraded"),
                        QStringLiteral("Flags")};
    for (const ItemStatistics& s : a.items)
        questions.rows.push_back(
            {QString::number(s.dbq), QString::number(s.seen), numberCell(s.facility),
             numberCell(s.sd), numberCell(s.pointBiserial), numberCell(s.discrimination),
             numberCell(s.upperLower), QString::number(s.unanswered), QString::number(s.ungraded),
             s.flagWords().join(QLatin1String(", "))});
    doc.table(questions);

    bool anyFlag = false;
    for (const ItemStatistics& s : a.items) {
        if (s.flags.isEmpty())
            continue;
        if (!anyFlag) {
            doc.paragraph(QString());
            doc.setBold(true);
            doc.paragraph(QStringLiteral("Flags"));
            doc.setBold(false);
            anyFlag = true;
        }
        for (const ItemFlag& f : s.flags)
            doc.paragraph(QStringLiteral("Question %1, %2: %3").arg(s.dbq).arg(f.word, f.reason));
    }

    for (const ItemStatistics& s : a.items) {
        if (!s.choice)
            continue;
        doc.paragraph(QString());
        doc.paragraph(QStringLiteral("Answers chosen, question %1").arg(s.dbq));
        ReportDocument::Table answers;
        answers.columns = {{900, false}, {700, false}, {1200, true}, {1400, true}, {1400, true}};
        answers.header = {QStringLiteral("Answer"), QStringLiteral("Key"), QStringLiteral("Chosen"),
                          QStringLiteral("Upper group"), QStringLiteral("Lower group")};
        for (const DistractorRow& r : s.distractors)
            answers.rows.push_back({r.label(), r.key ? QStringLiteral("key") : QString(),
                                    QString::number(r.overall), QString::number(r.upper),
                                    QString::number(r.lower)});
        doc.table(answers);
    }
    return doc;
}

} // namespace tobrin::results
