// Moodle XML: <quiz> holding <question type="..."> elements; a question of
// type "category" sets the category of the questions after it. The fields the
// format has no element for travel as the question's tags
// (<tags><tag><text>tobrin-spaceans:2.5</text></tag></tags>).
#include "formats/Interchange.h"
#include "formats/InterchangeText.h"

#include <QStringDecoder>
#include <QUrl>
#include <QXmlStreamWriter>

#include <expat.h>

#include <algorithm>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tobrin::interchange {

namespace {

// No text element keeps more characters than this; longer ones are cut and
// the question is skipped as too long (an embedded picture may be larger).
constexpr qsizetype kMaxTextChars = 1024 * 1024;
// Base64 writes three bytes as four characters, so a picture of 33554432 bytes takes 11184811
// groups, or 44739244 characters. The 4096 more can go to line breaks inside the data.
constexpr qsizetype kMaxFileChars = (kMaxPictureBytes / 3 + 1) * 4 + 4096;

// One element of a question, read whole.
struct Node {
    std::string name; // element names are short: kept without a heap block
    std::vector<std::pair<std::string, QString>> attributes;
    QString text;
    bool cut = false; // the text was longer than the bound
    // Held by value, so a node owns its whole subtree. Pointers from child() and all() hold only
    // until this vector changes.
    std::vector<Node> children;

    // Looks at direct children and takes the first of that name; nullptr when there is none, so
    // callers test the result before using it.
    const Node* child(std::string_view n) const {
        for (const Node& c : children)
            if (c.name == n)
                return &c;
        return nullptr;
    }
    // Keeps the order of the file, which decides the letters: the first <answer> of a question
    // becomes A, the second B.
    QList<const Node*> all(std::string_view n) const {
        QList<const Node*> list;
        for (const Node& c : children)
            if (c.name == n)
                list << &c;
        return list;
    }
    QString attribute(std::string_view n) const {
        for (const auto& [name, value] : attributes)
            if (name == n)
                return value;
        return {};
    }
    // The text of the <text> child, as plain text when its format is HTML.
    QString textOf(QStringList* pictures = nullptr) const {
        const Node* t = child("text");
        const QString raw = t ? t->text : QString();
        const QString format = attribute("format");
        // Without a format attribute the text is taken as HTML. For another format, such as the
        // "plain_text" that writeText puts out, it comes back with its outer blanks kept, and
        // `pictures` receives nothing.
        if (format.isEmpty() || format == QLatin1String("html"))
            return htmlToPlainText(raw, pictures).trimmed();
        return raw;
    }
    // The text of the <text> child as it stands (names and categories).
    QString rawText() const {
        const Node* t = child("text");
        return t ? t->text : QString();
    }
    // The recursion goes no deeper than kMaxXmlDepth, because the parser refuses a deeper element
    // before it makes a node for it.
    bool anyCut() const {
        if (cut)
            return true;
        for (const Node& c : children)
            if (c.anyCut())
                return true;
        return false;
    }
};

struct Refused {
    qint64 line;
    QString reason;
};

// Compares numbers, not texts, so "100" and "100.00000" both count. A missing or unreadable
// fraction leaves `ok` false and is not a right answer.
bool isHundred(const QString& fraction) {
    bool ok = false;
    const double v = fraction.toDouble(&ok);
    return ok && v == 100;
}
// A missing fraction counts as zero, so an unmarked answer is simply wrong. "50", "-25" and "abc"
// are neither zero nor a hundred, and readQuestion reports them as partial credit.
bool isZero(const QString& fraction) {
    bool ok = false;
    const double v = fraction.trimmed().isEmpty() ? 0 : fraction.toDouble(&ok);
    return (ok || fraction.trimmed().isEmpty()) && v == 0;
}

// Called for types that readQuestion does not take. The prefix test also covers variants such as
// "calculatedsimple"; a question without a type attribute falls to the last line with an empty
// name.
QString typeReason(const QString& type) {
    if (type == QLatin1String("matching") || type == QLatin1String("ddmatch"))
        return QStringLiteral("Matching questions cannot be held.");
    if (type == QLatin1String("numerical") || type.startsWith(QLatin1String("calculated")))
        return QStringLiteral("Numerical questions cannot be held.");
    if (type == QLatin1String("cloze") || type == QLatin1String("multianswer"))
        return QStringLiteral("Cloze questions cannot be held.");
    if (type == QLatin1String("description"))
        return QStringLiteral("It has no answers: a description, not a question.");
    return QStringLiteral("Questions of type \"%1\" cannot be held.").arg(type);
}

// The picture of a question: the first file embedded in its text that the
// text shows (or the first embedded file); others are counted as skipped.
void takePicture(const Node& questionText, const QStringList& sources, Item& item,
                 ReadResult& result) {
    const QList<const Node*> files = questionText.all("file");
    QStringList names;
    // In a src the name is percent-encoded, in the file's name attribute it is not:
    // "@@PLUGINFILE@@/my%20map.png" has to become "my map.png" before the two can match.
    for (const QString& src : sources) {
        const QString prefix = QStringLiteral("@@PLUGINFILE@@/");
        if (src.startsWith(prefix))
            names << QUrl::fromPercentEncoding(src.mid(prefix.size()).toUtf8());
    }
    // Sources without the prefix point outside the file. Nothing is fetched for them; they only
    // add to the count of pictures left out.
    const qsizetype external = sources.size() - names.size();
    const Node* chosen = nullptr;
    for (const QString& name : names) {
        for (const Node* f : files)
            if (f->attribute("name") == name) {
                chosen = f;
                break;
            }
        if (chosen)
            break;
    }
    if (!chosen && !files.isEmpty())
        chosen = files.first();
    // With one outside source and three embedded files, of which one is chosen, this gives 1 + 3 -
    // 1 = 3. The chosen file is added back below if its data cannot be used.
    int skipped = int(external) + int(files.size()) - (chosen ? 1 : 0);
    if (chosen) {
        QByteArray data;
        if (!chosen->cut && chosen->attribute("encoding") == QLatin1String("base64")) {
            // Line breaks and blanks inside the data are allowed; anything
            // else that is not base64 makes the picture unreadable.
            QByteArray text = chosen->text.toLatin1();
            text.removeIf([](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; });
            // The result tests false when decoding stopped at a bad character, and `data` then
            // stays empty. Without the abort option such characters would be passed over and a
            // damaged picture kept.
            const auto decoded =
                QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
            if (decoded)
                data = *decoded;
        }
        // Empty data stands for every failure above: an encoding other than base64, bad
        // characters, or no content. The size is checked again here on the decoded bytes, as the
        // parser's bound counts characters.
        if (data.isEmpty() || data.size() > kMaxPictureBytes) {
            ++skipped;
        } else {
            // Bytes and name are set together, so a picture that was left out does not leave its
            // name behind in the item.
            item.picture = data;
            item.picName = chosen->attribute("name");
        }
    }
    if (skipped > 0) {
        result.picturesSkipped += skipped;
        result.notes.append(
            {item.line, skipped == 1 ? QStringLiteral("A picture was left out.")
                                     : QStringLiteral("%1 pictures were left out.").arg(skipped)});
    }
}

// Turns one <question> element into an item; nothing when it is skipped.
void readQuestion(const Node& q, qint64 line, const QString& test, ReadResult& result) {
    const QString type = q.attribute("type");
    // Only records the reason; it does not leave readQuestion, so each call must be followed by a
    // return or the item would be added as well.
    auto skip = [&](const QString& reason) { result.skipped.append({line, reason}); };
    if (type != QLatin1String("multichoice") && type != QLatin1String("truefalse") &&
        type != QLatin1String("shortanswer") && type != QLatin1String("essay")) {
        skip(typeReason(type));
        return;
    }
    // Checked before any text is used, so that a shortened question or answer is not imported as
    // if it were complete.
    if (q.anyCut()) {
        skip(QStringLiteral("A text is longer than a question bank can hold."));
        return;
    }
    Item item;
    // Set before the tags and the picture are read, because their notes are placed at the item's
    // line.
    item.line = line;
    if (const Node* name = q.child("name"))
        item.refCode = name->rawText().trimmed();
    // Filled by textOf when the question text is HTML, and used near the end by takePicture to
    // find which embedded file is shown.
    QStringList sources;
    const Node* questionText = q.child("questiontext");
    if (questionText)
        item.question = questionText->textOf(&sources);
    if (const Node* feedback = q.child("generalfeedback"))
        item.notes = feedback->textOf();
    // The category's test goes in before the tags are read. A "tobrin-test:" tag that names the
    // same test is then recognised as already there, and the category's test stays first in the
    // list.
    if (!test.isEmpty())
        item.tests << test;
    // An ordinary tag makes takeCarriedField return false. That result is ignored, so such tags
    // pass without a note.
    if (const Node* tags = q.child("tags"))
        for (const Node* tag : tags->all("tag"))
            detail::takeCarriedField(tag->rawText(), item, result);

    struct Choice {
        QString text;
        QString fraction;
        bool feedback;
    };
    // Answers are converted once here, and the branches below work on plain text. An HTML answer
    // made up of nothing but empty tags has become an empty text by then.
    QList<Choice> choices;
    for (const Node* a : q.all("answer")) {
        const Node* fb = a->child("feedback");
        choices.append(
            {a->textOf(), a->attribute("fraction"), fb && !fb->textOf().trimmed().isEmpty()});
    }
    bool feedback = false;
    for (const Choice& c : choices)
        feedback = feedback || c.feedback;

    if (type == QLatin1String("multichoice")) {
        const Node* single = q.child("single");
        // A missing <single> counts as true, that is, one right answer.
        const QString s = single ? single->text.trimmed().toLower() : QStringLiteral("true");
        int right = -1;
        int rights = 0;
        // Each fraction must be a hundred or zero. Two answers at 50 each, the usual way to give
        // two right ones, therefore end here as partial credit.
        for (int k = 0; k < choices.size(); ++k) {
            if (isHundred(choices.at(k).fraction)) {
                right = k;
                ++rights;
            } else if (!isZero(choices.at(k).fraction)) {
                skip(QStringLiteral("Partial credit cannot be held."));
                return;
            }
        }
        // A question that allows several choices still passes when exactly one answer is worth
        // 100: with the others at zero, its key is the same as that of a single choice.
        if (s == QLatin1String("false") || s == QLatin1String("0")) {
            if (rights != 1) {
                skip(QStringLiteral("Several right answers cannot be held."));
                return;
            }
        }
        // Item::answers has five places, A to E. This must stand before the loop that fills them,
        // which indexes the array without a check of its own.
        if (choices.size() > 5) {
            skip(QStringLiteral("More than five answers cannot be held."));
            return;
        }
        if (rights > 1) {
            skip(QStringLiteral("Several right answers cannot be held."));
            return;
        }
        // Also catches a question with no <answer> at all, since the loop above then leaves
        // `rights` at zero.
        if (rights == 0) {
            skip(QStringLiteral("No answer is marked right."));
            return;
        }
        for (const Choice& c : choices)
            if (c.text.isEmpty()) {
                skip(QStringLiteral("An answer is empty."));
                return;
            }
        item.qType = QStringLiteral("mc");
        for (int k = 0; k < choices.size(); ++k)
            item.answers[size_t(k)] = choices.at(k).text;
        // The index counts from zero, so a right answer at index 2 gives "A" + 2, the letter "C".
        item.correct = QString(QChar(u'A' + right));
    } else if (type == QLatin1String("truefalse")) {
        // 1 for true and 0 for false. -1 means that no answer is worth 100, -2 that the one marked
        // right reads neither "true" nor "false"; both negative values skip the question.
        int truth = -1;
        for (const Choice& c : choices) {
            const QString t = c.text.trimmed().toLower();
            if (isHundred(c.fraction))
                truth = t == QLatin1String("true") ? 1 : t == QLatin1String("false") ? 0 : -2;
        }
        if (truth < 0) {
            skip(QStringLiteral("No answer is marked right."));
            return;
        }
        item.qType = QStringLiteral("tf");
        // The two answers get fixed places whatever their order in the file: A is true and B is
        // false. writeMoodleXml relies on this when it compares the key with "A".
        item.answers[0] = QStringLiteral("True");
        item.answers[1] = QStringLiteral("False");
        item.correct = truth == 1 ? QStringLiteral("A") : QStringLiteral("B");
    } else if (type == QLatin1String("shortanswer")) {
        QStringList accepted;
        for (const Choice& c : choices) {
            // Accepted answers are stored as a plain list with no weights, so one at 80 would turn
            // into a full answer. The question is skipped instead.
            if (!isHundred(c.fraction)) {
                skip(QStringLiteral("Partial credit cannot be held."));
                return;
            }
            if (c.text.isEmpty()) {
                skip(QStringLiteral("An answer is empty."));
                return;
            }
            // The answers are joined as "[a][b]", where "]" ends an answer: "x]y" would be stored
            // as "[x]y]" and read back as "x".
            if (c.text.contains(u']')) {
                skip(QStringLiteral("An accepted answer holds \"]\"."));
                return;
            }
            accepted << c.text;
        }
        if (accepted.isEmpty()) {
            skip(QStringLiteral("It has no answers."));
            return;
        }
        const Node* usecase = q.child("usecase");
        if (usecase && usecase->text.trimmed() == QLatin1String("1"))
            result.notes.append({line, QStringLiteral("Answers are graded without regard to "
                                                      "letter case.")});
        item.qType = QStringLiteral("sa");
        item.correct = QStringLiteral("s");
        item.reqComp = detail::joinAccepted(accepted);
    } else { // essay
        // Without <graderinfo> the field stays empty, and the essay is kept with no concepts.
        if (const Node* info = q.child("graderinfo"))
            item.reqComp = info->textOf();
        if (item.reqComp.startsWith(u'[')) {
            skip(QStringLiteral("The information for graders begins with \"[\", which would make "
                                "it accepted answers."));
            return;
        }
        item.qType = QStringLiteral("sa");
        item.correct = QStringLiteral("s");
    }
    if (feedback)
        result.notes.append({line, QStringLiteral("Feedback on the answers was left out.")});
    // Comes after the checks above, so that a question skipped by them adds nothing to the count
    // of pictures left out.
    if (questionText)
        takePicture(*questionText, sources, item, result);
    // The print size arrives through the tags, apart from the picture. When the picture is missing
    // or was left out, the size has to go with it.
    if (item.picture.isEmpty())
        item.picHeight = item.picWidth = 0; // the print size of no picture
    // The last check, for field lengths, is made there and may still skip the question. The item
    // is moved and must not be used afterwards.
    detail::accept(result, std::move(item));
}

// Reads a quiz with expat, a fast XML parser that expands no entity of a
// document type and loads nothing from outside: a document type is refused as
// soon as it starts. Each element directly inside <quiz> is read whole into a
// node and handed on when it ends.
class QuizParser {
public:
    // `encoding`, when given, is used whatever the file declares.
    explicit QuizParser(ReadResult& result, const char* encoding = nullptr)
        : m_parser(XML_ParserCreate(encoding)), m_result(result) {
        // XML_ParserCreate gives null when memory runs out. The destructor does not run after a
        // throw from the constructor, but there is no parser to free at that point.
        if (!m_parser)
            throw std::bad_alloc();
        // The static handlers get this pointer back as `data`. The object must therefore stay at
        // its address while it parses.
        XML_SetUserData(m_parser, this);
        XML_SetUnknownEncodingHandler(m_parser, &QuizParser::onUnknownEncoding, this);
        XML_SetElementHandler(m_parser, &QuizParser::onStart, &QuizParser::onEnd);
        XML_SetCharacterDataHandler(m_parser, &QuizParser::onText);
        XML_SetStartDoctypeDeclHandler(m_parser, &QuizParser::onDoctype);
    }
    ~QuizParser() { XML_ParserFree(m_parser); }
    // A copy would free the same parser a second time, and the handlers would still point to the
    // first object.
    QuizParser(const QuizParser&) = delete;
    QuizParser& operator=(const QuizParser&) = delete;

    // Nothing when the whole file was read, else why it was not.
    std::optional<Refused> parse(const QByteArray& bytes) {
        // The length is an int. Input of at most 268435456 bytes fits, and so does its UTF-8 form
        // when one byte grows to three, at 805306368. XML_TRUE says that this is the whole
        // document, so one object reads one file.
        const XML_Status status =
            XML_Parse(m_parser, bytes.constData(), static_cast<int>(bytes.size()), XML_TRUE);
        // A stopped parser also reports an error status, with a code that says only that it was
        // aborted. The stored exception and the stored refusal are looked at first because they
        // hold the real cause.
        if (m_failure)
            std::rethrow_exception(m_failure);
        if (m_refused)
            return m_refused;
        if (status != XML_STATUS_OK) {
            const XML_Error code = XML_GetErrorCode(m_parser);
            if (code == XML_ERROR_NO_ELEMENTS && !m_inQuiz)
                return Refused{0, QStringLiteral("The file is not a Moodle XML quiz.")};
            const qint64 line = static_cast<qint64>(XML_GetCurrentLineNumber(m_parser));
            if (code == XML_ERROR_UNDEFINED_ENTITY)
                return Refused{line, QStringLiteral("The file uses an unknown entity.")};
            QString reason = QString::fromUtf8(XML_ErrorString(code));
            // Expat's messages begin in lower case: "mismatched tag" becomes "Mismatched tag."
            // once the full stop is added.
            if (!reason.isEmpty())
                reason[0] = reason[0].toUpper();
            return Refused{line, reason + QLatin1Char('.')};
        }
        if (!m_inQuiz)
            return Refused{0, QStringLiteral("The file is not a Moodle XML quiz.")};
        return std::nullopt;
    }

    // The encoding the file declared when the parser knows no such encoding.
    const QByteArray& unknownEncoding() const { return m_unknownEncoding; }

private:
    // One open element below <quiz>, with its text so far (UTF-8).
    struct Open {
        // Points into m_top or below it, and stays valid because the vector that holds an open
        // node gets no new element until that node is closed.
        Node* node;
        QByteArray text;
        qsizetype bound; // in bytes
    };

    static QuizParser& self(void* data) { return *static_cast<QuizParser*>(data); }

    // The first reason is kept. Expat may still call a handler or two after it has been stopped,
    // so the handlers test m_refused before they do anything.
    void refuse(qint64 line, const QString& reason) {
        if (!m_refused)
            m_refused = Refused{line, reason};
        XML_StopParser(m_parser, XML_FALSE);
    }
    qint64 line() const { return static_cast<qint64>(XML_GetCurrentLineNumber(m_parser)); }

    static int XMLCALL onUnknownEncoding(void* data, const XML_Char* name, XML_Encoding*) {
        // The error status ends this parse. The name is kept so that readMoodleXml can decode the
        // file with Qt and start again.
        self(data).m_unknownEncoding = QByteArray(name);
        return XML_STATUS_ERROR;
    }

    static void XMLCALL onDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*,
                                  int) {
        QuizParser& p = self(data);
        p.refuse(p.line(), QStringLiteral("The file declares a document type, which is not read."));
    }

    // Nothing may be thrown through the parser's own frames: a failure (out of
    // memory) stops it and is passed on once it has returned.
    template <typename Work> static void guarded(void* data, Work&& work) {
        // Nothing more is done once a refusal or failure is stored, so late calls from a stopped
        // parser do not touch the half-built nodes.
        QuizParser& p = self(data);
        if (p.m_refused || p.m_failure)
            return;
        try {
            work(p);
        } catch (...) {
            p.m_failure = std::current_exception();
            XML_StopParser(p.m_parser, XML_FALSE);
        }
    }
    static void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attributes) {
        guarded(data, [&](QuizParser& p) { p.start(name, attributes); });
    }
    static void XMLCALL onText(void* data, const XML_Char* text, int length) {
        guarded(data, [&](QuizParser& p) { p.characters(text, length); });
    }
    static void XMLCALL onEnd(void* data, const XML_Char*) {
        guarded(data, [](QuizParser& p) { p.end(); });
    }

    void start(const XML_Char* name, const XML_Char** attributes) {
        if (m_refused)
            return;
        // Counts <quiz> as 1 and must stay in step with the decrement in end(). Below <quiz>,
        // m_open then holds m_depth - 1 elements.
        ++m_depth;
        if (m_depth == 1) {
            if (qstrcmp(name, "quiz") != 0)
                refuse(line(), QStringLiteral("The file is not a Moodle XML quiz."));
            else
                m_inQuiz = true;
            return;
        }
        // Tested before the node is made, which also bounds the recursion in anyCut() and in the
        // destruction of nested nodes.
        if (m_depth > kMaxXmlDepth) {
            refuse(line(), QStringLiteral("The elements are nested too deeply."));
            return;
        }
        Node* node = nullptr;
        // No open element means a direct child of <quiz>. The old tree is replaced, and the line
        // is noted now because at the end tag it would be that of </question>.
        if (m_open.empty()) {
            m_top = Node();
            m_topLine = line();
            node = &m_top;
        } else {
            // Adding a child may move its earlier siblings in memory. They are closed by now and
            // m_open holds no pointer to them, so its entries stay valid.
            node = &m_open.back().node->children.emplace_back();
        }
        node->name = name;
        // Expat passes names and values in turn, name then value, with a null pointer after the
        // last pair.
        for (const XML_Char** a = attributes; a[0] && a[1]; a += 2)
            node->attributes.emplace_back(a[0], QString::fromUtf8(a[1]));
        // Texts are bounded in characters, which take up to four bytes each;
        // an embedded file is base64, a byte a character.
        const qsizetype bound = node->name == "file" ? kMaxFileChars : kMaxTextChars * 4;
        m_open.push_back({node, QByteArray(), bound});
    }

    // Expat may deliver one text in several pieces, for instance around line ends and entities, so
    // pieces are appended and decoded only in end(). Text directly inside <quiz> has no open
    // element and is dropped.
    void characters(const XML_Char* text, int length) {
        if (m_refused || m_open.empty())
            return;
        Open& open = m_open.back();
        // A piece that would pass the bound is dropped and the node marked, so the memory for one
        // text stays limited however long it is in the file.
        if (open.text.size() + length > open.bound)
            open.node->cut = true;
        else
            open.text.append(text, length);
    }

    void end() {
        if (m_refused)
            return;
        --m_depth;
        if (m_open.empty())
            return; // </quiz>
        Open& open = m_open.back();
        Node& node = *open.node;
        // Only texts keep what is no more than blanks between elements.
        const bool blank = std::all_of(open.text.cbegin(), open.text.cend(), [](char c) {
            return c == ' ' || c == '\n' || c == '\r' || c == '\t';
        });
        // Blanks inside <text> are content and are kept, while the indentation between other
        // elements is not stored.
        if (!open.text.isEmpty() && (!blank || node.name == "text")) {
            node.text = QString::fromUtf8(open.text);
            // The bound applied so far was in bytes. 4194304 bytes of ASCII would pass it and yet
            // be four times the 1048576 characters allowed, so the decoded length is checked as
            // well.
            if (node.name != "file" && node.text.size() > kMaxTextChars) {
                node.cut = true;
                node.text.clear();
            }
        }
        // `open` refers into m_open and is no longer valid after this line. An empty list now
        // means that m_top is complete.
        m_open.pop_back();
        if (m_open.empty())
            finishTop();
    }

    // An element directly inside <quiz> has ended.
    void finishTop() {
        if (m_top.name != "question")
            return;
        // A category is not a question and is not counted as skipped. Its test stays in m_test for
        // the questions that follow, until the next category; one without a path is passed on as
        // an empty text.
        if (m_top.attribute("type") == QLatin1String("category")) {
            const Node* category = m_top.child("category");
            m_test = detail::testOfCategory(category ? category->rawText() : QString());
            return;
        }
        readQuestion(m_top, m_topLine, m_test, m_result);
    }

    XML_Parser m_parser;
    ReadResult& m_result;
    std::vector<Open> m_open;
    // The tree of the current child of <quiz>. It is reused, so only one question is held as nodes
    // at a time, not the whole file.
    Node m_top;
    qint64 m_topLine = 0;
    int m_depth = 0;
    bool m_inQuiz = false;
    QString m_test;
    std::optional<Refused> m_refused;
    std::exception_ptr m_failure;
    QByteArray m_unknownEncoding;
};

} // namespace

ReadOutcome readMoodleXml(const QByteArray& bytes) {
    ReadOutcome outcome;
    // Must come first: the parser takes the length as an int and relies on this limit.
    outcome.refusal = detail::sizeRefusal(bytes);
    if (outcome.refusal)
        return outcome;
    ReadResult result;
    std::optional<Refused> refused;
    QByteArray encoding;
    {
        QuizParser parser(result);
        refused = parser.parse(bytes);
        encoding = parser.unknownEncoding();
    }
    // Tried only when the parser met an encoding it does not know. Other refusals would come out
    // the same a second time.
    if (refused && !encoding.isEmpty()) {
        // The parser reads UTF-8, UTF-16 and Latin-1 itself; a file in
        // another encoding that Qt knows (windows-1252, KOI8-R, ...) is
        // decoded first and read as UTF-8.
        QStringDecoder decoder(encoding.constData());
        if (decoder.isValid()) {
            const QString text = decoder.decode(bytes);
            // If the bytes do not fit the declared encoding, the first refusal stands and the file
            // is not read with replacement characters in it.
            if (!decoder.hasError()) {
                result = ReadResult();
                // The decoded text still declares its old encoding in the XML header. Naming UTF-8
                // here overrides that; otherwise the second parser would stop at the same point.
                QuizParser again(result, "UTF-8");
                refused = again.parse(text.toUtf8());
            }
        }
    }
    // The questions read before the error are dropped with `result`: a file that breaks after
    // forty good questions gives none, only the reason.
    if (refused) {
        outcome.refusal = Refusal{refused->line, refused->reason};
        return outcome;
    }
    outcome.result = std::move(result);
    return outcome;
}

namespace {

// With the default format, textOf gives the text back unchanged, so "<" or a double blank in it
// survives a round trip.
void writeText(QXmlStreamWriter& xml, const QString& element, const QString& text,
               const QString& format = QStringLiteral("plain_text")) {
    xml.writeStartElement(element);
    xml.writeAttribute(QStringLiteral("format"), format);
    xml.writeTextElement(QStringLiteral("text"), text);
    xml.writeEndElement();
}

void writeAnswer(QXmlStreamWriter& xml, const QString& text, bool right) {
    xml.writeStartElement(QStringLiteral("answer"));
    // These are the two values that isHundred and isZero accept when the file is read again.
    xml.writeAttribute(QStringLiteral("fraction"),
                       right ? QStringLiteral("100") : QStringLiteral("0"));
    xml.writeAttribute(QStringLiteral("format"), QStringLiteral("plain_text"));
    xml.writeTextElement(QStringLiteral("text"), text);
    xml.writeEndElement();
}

QString pictureFileName(const QString& path) {
    // Takes the later of both kinds of separator, so "C:\\pics/map.png" gives "map.png". With
    // neither, the result is -1 and mid(0) keeps the whole text; a path that ends in a separator
    // gives "picture".
    const qsizetype slash = qMax(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    const QString name = path.mid(slash + 1);
    return name.isEmpty() ? QStringLiteral("picture") : name;
}

} // namespace

QByteArray writeMoodleXml(const QList<Entry>& entries, const QList<QByteArray>& pictures) {
    // Written as text and encoded once: far quicker than many small writes
    // to a device.
    QString text;
    QXmlStreamWriter xml(&text);
    // The indentation puts blanks between elements only, and the reader drops those.
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("quiz"));
    // Starts empty, which matches a reader that has met no category: entries without a test at the
    // start need no category element.
    QString test;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries.at(i);
        const Item& item = *entry.item;
        // A category holds for all questions after it, so it is written only when the test
        // changes. Going from "Unit 2" back to no test needs one too, the top of the course, or
        // the question would count under "Unit 2".
        if (entry.test != test) {
            test = entry.test;
            xml.writeStartElement(QStringLiteral("question"));
            xml.writeAttribute(QStringLiteral("type"), QStringLiteral("category"));
            xml.writeStartElement(QStringLiteral("category"));
            xml.writeTextElement(QStringLiteral("text"), test.isEmpty()
                                                             ? QStringLiteral("$course$/top")
                                                             : detail::categoryOfTest(test));
            xml.writeEndElement();
            xml.writeEndElement();
        }
        const bool tf = item.qType == QLatin1String("tf");
        const bool mc = item.qType == QLatin1String("mc");
        const bool accepted = detail::isShortAnswerWithAccepted(item);
        xml.writeStartElement(QStringLiteral("question"));
        // The order decides: "mc" and "tf" go by qType, then bracketed answers make a short
        // answer, and whatever is left is written as an essay.
        xml.writeAttribute(QStringLiteral("type"), mc         ? QStringLiteral("multichoice")
                                                   : tf       ? QStringLiteral("truefalse")
                                                   : accepted ? QStringLiteral("shortanswer")
                                                              : QStringLiteral("essay"));
        xml.writeStartElement(QStringLiteral("name"));
        xml.writeTextElement(QStringLiteral("text"), item.refCode);
        xml.writeEndElement();
        // value() gives an empty array past the end of the list, so a shorter `pictures` means no
        // picture and not a bad index. The two lists go by the same position.
        const QByteArray picture = pictures.value(i);
        if (picture.isEmpty()) {
            writeText(xml, QStringLiteral("questiontext"), item.question);
        } else {
            const QString file = pictureFileName(item.picName);
            xml.writeStartElement(QStringLiteral("questiontext"));
            xml.writeAttribute(QStringLiteral("format"), QStringLiteral("html"));
            // Both values go into one arg() call, so a "%2" in the question's own text is not
            // taken for the place of the file name. The writer then escapes the HTML, which stands
            // in <text> as characters, not as elements.
            xml.writeTextElement(
                QStringLiteral("text"),
                QStringLiteral("<div>%1</div><div><img src=\"@@PLUGINFILE@@/%2\" alt=\"\"></div>")
                    .arg(plainTextToHtml(item.question),
                         QString::fromLatin1(QUrl::toPercentEncoding(file))));
            xml.writeStartElement(QStringLiteral("file"));
            // The plain name, while the src above has it percent-encoded; takePicture undoes the
            // encoding before it compares them.
            xml.writeAttribute(QStringLiteral("name"), file);
            xml.writeAttribute(QStringLiteral("path"), QStringLiteral("/"));
            xml.writeAttribute(QStringLiteral("encoding"), QStringLiteral("base64"));
            xml.writeCharacters(QString::fromLatin1(picture.toBase64()));
            xml.writeEndElement();
            xml.writeEndElement();
        }
        writeText(xml, QStringLiteral("generalfeedback"), item.notes);
        xml.writeTextElement(QStringLiteral("defaultgrade"), QStringLiteral("1"));
        xml.writeTextElement(QStringLiteral("penalty"), QStringLiteral("0"));
        if (mc) {
            // Empty answers are left out and the key moves along: "x", nothing and "y" with the
            // key C are written as two answers, the second one right.
            const detail::Choices c = detail::choicesOf(item);
            xml.writeTextElement(QStringLiteral("single"), QStringLiteral("true"));
            xml.writeTextElement(QStringLiteral("shuffleanswers"), QStringLiteral("false"));
            xml.writeTextElement(QStringLiteral("answernumbering"), QStringLiteral("ABCD"));
            for (int k = 0; k < c.texts.size(); ++k)
                writeAnswer(xml, c.texts.at(k), k == c.right);
        } else if (tf) {
            // The key is compared in any letter case. A key other than "A" makes "false" the right
            // answer.
            const bool truth = item.correct.compare(QLatin1String("A"), Qt::CaseInsensitive) == 0;
            writeAnswer(xml, QStringLiteral("true"), truth);
            writeAnswer(xml, QStringLiteral("false"), !truth);
        } else if (accepted) {
            xml.writeTextElement(QStringLiteral("usecase"), QStringLiteral("0"));
            // Each accepted answer is written with the fraction 100; the reader skips a short
            // answer that has any other value.
            for (const QString& a : detail::acceptedAnswers(item.reqComp))
                writeAnswer(xml, a, true);
        } else {
            xml.writeTextElement(QStringLiteral("responseformat"), QStringLiteral("editor"));
            xml.writeTextElement(QStringLiteral("responserequired"), QStringLiteral("1"));
            xml.writeTextElement(QStringLiteral("responsefieldlines"), QStringLiteral("15"));
            xml.writeTextElement(QStringLiteral("attachments"), QStringLiteral("0"));
            // The reader takes this text back into reqComp, the field that holds an essay's
            // concepts.
            writeText(xml, QStringLiteral("graderinfo"), item.reqComp);
            writeText(xml, QStringLiteral("responsetemplate"), QString(), QStringLiteral("html"));
        }
        // The entry's own test is passed so that it is not repeated, as the category already says
        // it. The print size goes along only if a picture was really written, since the reader
        // clears the size of a question without one.
        const QStringList carried = detail::carriedFields(item, entry.test, !picture.isEmpty());
        if (!carried.isEmpty()) {
            xml.writeStartElement(QStringLiteral("tags"));
            for (const QString& field : carried) {
                xml.writeStartElement(QStringLiteral("tag"));
                xml.writeTextElement(QStringLiteral("text"), field);
                xml.writeEndElement();
            }
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return text.toUtf8();
}

} // namespace tobrin::interchange
