// Moodle XML: <quiz> holding <question type="..."> elements; a question of
// type "category" sets the category of the questions after it.
#include "formats/Interchange.h"
#include "formats/InterchangeText.h"

#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <utility>

namespace tobrin::interchange {

namespace {

// No text element keeps more characters than this; longer ones are cut and
// the question is skipped as too long (an embedded picture may be larger).
constexpr qsizetype kMaxTextChars = 1024 * 1024;
constexpr qsizetype kMaxFileChars = (kMaxPictureBytes / 3 + 1) * 4 + 4096;

// One element of a question, read whole.
struct Node {
    QString name;
    QXmlStreamAttributes attributes;
    QString text;
    bool cut = false; // the text was longer than the bound
    QList<Node> children;

    const Node* child(QLatin1String n) const {
        for (const Node& c : children)
            if (c.name == n)
                return &c;
        return nullptr;
    }
    QList<const Node*> all(QLatin1String n) const {
        QList<const Node*> list;
        for (const Node& c : children)
            if (c.name == n)
                list << &c;
        return list;
    }
    QString attribute(QLatin1String n) const { return attributes.value(n).toString(); }
    // The text of the <text> child, as plain text when its format is HTML.
    QString textOf(QStringList* pictures = nullptr) const {
        const Node* t = child(QLatin1String("text"));
        const QString raw = t ? t->text : QString();
        const QString format = attribute(QLatin1String("format"));
        if (format.isEmpty() || format == QLatin1String("html"))
            return htmlToPlainText(raw, pictures).trimmed();
        return raw;
    }
    // The text of the <text> child as it stands (names and categories).
    QString rawText() const {
        const Node* t = child(QLatin1String("text"));
        return t ? t->text : QString();
    }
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

// Reads the element the reader stands on (a StartElement) into a node.
void readNode(QXmlStreamReader& xml, Node& node, int depth) {
    node.name = xml.name().toString();
    node.attributes = xml.attributes();
    const qsizetype bound = node.name == QLatin1String("file") ? kMaxFileChars : kMaxTextChars;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (depth + 1 > kMaxXmlDepth)
                throw Refused{xml.lineNumber(),
                              QStringLiteral("The elements are nested too deeply.")};
            node.children.append(Node());
            readNode(xml, node.children.last(), depth + 1);
            break;
        case QXmlStreamReader::Characters:
            // Only texts and files keep blanks between their elements.
            if (xml.isWhitespace() && node.name != QLatin1String("text"))
                break;
            if (node.text.size() + xml.text().size() > bound) {
                node.cut = true;
            } else {
                node.text += xml.text();
            }
            break;
        case QXmlStreamReader::EndElement:
            return;
        case QXmlStreamReader::DTD:
            throw Refused{xml.lineNumber(),
                          QStringLiteral("The file declares a document type, which is not read.")};
        case QXmlStreamReader::EntityReference:
            throw Refused{xml.lineNumber(), QStringLiteral("The file uses an unknown entity.")};
        default:
            break;
        }
    }
}

bool isHundred(const QString& fraction) {
    bool ok = false;
    const double v = fraction.toDouble(&ok);
    return ok && v == 100;
}
bool isZero(const QString& fraction) {
    bool ok = false;
    const double v = fraction.trimmed().isEmpty() ? 0 : fraction.toDouble(&ok);
    return (ok || fraction.trimmed().isEmpty()) && v == 0;
}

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
    const QList<const Node*> files = questionText.all(QLatin1String("file"));
    QStringList names;
    for (const QString& src : sources) {
        const QString prefix = QStringLiteral("@@PLUGINFILE@@/");
        if (src.startsWith(prefix))
            names << QUrl::fromPercentEncoding(src.mid(prefix.size()).toUtf8());
    }
    const qsizetype external = sources.size() - names.size();
    const Node* chosen = nullptr;
    for (const QString& name : names) {
        for (const Node* f : files)
            if (f->attribute(QLatin1String("name")) == name) {
                chosen = f;
                break;
            }
        if (chosen)
            break;
    }
    if (!chosen && !files.isEmpty())
        chosen = files.first();
    int skipped = int(external) + int(files.size()) - (chosen ? 1 : 0);
    if (chosen) {
        QByteArray data;
        if (!chosen->cut &&
            chosen->attribute(QLatin1String("encoding")) == QLatin1String("base64")) {
            // Line breaks and blanks inside the data are allowed; anything
            // else that is not base64 makes the picture unreadable.
            QByteArray text = chosen->text.toLatin1();
            text.removeIf([](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; });
            const auto decoded =
                QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
            if (decoded)
                data = *decoded;
        }
        if (data.isEmpty() || data.size() > kMaxPictureBytes) {
            ++skipped;
        } else {
            item.picture = data;
            item.picName = chosen->attribute(QLatin1String("name"));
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
    const QString type = q.attribute(QLatin1String("type"));
    auto skip = [&](const QString& reason) { result.skipped.append({line, reason}); };
    if (type != QLatin1String("multichoice") && type != QLatin1String("truefalse") &&
        type != QLatin1String("shortanswer") && type != QLatin1String("essay")) {
        skip(typeReason(type));
        return;
    }
    if (q.anyCut()) {
        skip(QStringLiteral("A text is longer than a question bank can hold."));
        return;
    }
    Item item;
    item.line = line;
    if (const Node* name = q.child(QLatin1String("name")))
        item.refCode = name->rawText().trimmed();
    QStringList sources;
    const Node* questionText = q.child(QLatin1String("questiontext"));
    if (questionText)
        item.question = questionText->textOf(&sources);
    if (const Node* feedback = q.child(QLatin1String("generalfeedback")))
        item.notes = feedback->textOf();
    if (!test.isEmpty())
        item.tests << test;

    struct Choice {
        QString text;
        QString fraction;
        bool feedback;
    };
    QList<Choice> choices;
    for (const Node* a : q.all(QLatin1String("answer"))) {
        const Node* fb = a->child(QLatin1String("feedback"));
        choices.append({a->textOf(), a->attribute(QLatin1String("fraction")),
                        fb && !fb->textOf().trimmed().isEmpty()});
    }
    bool feedback = false;
    for (const Choice& c : choices)
        feedback = feedback || c.feedback;

    if (type == QLatin1String("multichoice")) {
        const Node* single = q.child(QLatin1String("single"));
        const QString s = single ? single->text.trimmed().toLower() : QStringLiteral("true");
        int right = -1;
        int rights = 0;
        for (int k = 0; k < choices.size(); ++k) {
            if (isHundred(choices.at(k).fraction)) {
                right = k;
                ++rights;
            } else if (!isZero(choices.at(k).fraction)) {
                skip(QStringLiteral("Partial credit cannot be held."));
                return;
            }
        }
        if (s == QLatin1String("false") || s == QLatin1String("0")) {
            if (rights != 1) {
                skip(QStringLiteral("Several right answers cannot be held."));
                return;
            }
        }
        if (choices.size() > 5) {
            skip(QStringLiteral("More than five answers cannot be held."));
            return;
        }
        if (rights > 1) {
            skip(QStringLiteral("Several right answers cannot be held."));
            return;
        }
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
        item.correct = QString(QChar(u'A' + right));
    } else if (type == QLatin1String("truefalse")) {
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
        item.answers[0] = QStringLiteral("True");
        item.answers[1] = QStringLiteral("False");
        item.correct = truth == 1 ? QStringLiteral("A") : QStringLiteral("B");
    } else if (type == QLatin1String("shortanswer")) {
        QStringList accepted;
        for (const Choice& c : choices) {
            if (!isHundred(c.fraction)) {
                skip(QStringLiteral("Partial credit cannot be held."));
                return;
            }
            if (c.text.isEmpty()) {
                skip(QStringLiteral("An answer is empty."));
                return;
            }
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
        const Node* usecase = q.child(QLatin1String("usecase"));
        if (usecase && usecase->text.trimmed() == QLatin1String("1"))
            result.notes.append({line, QStringLiteral("Answers are graded without regard to "
                                                      "letter case.")});
        item.qType = QStringLiteral("sa");
        item.correct = QStringLiteral("s");
        item.reqComp = detail::joinAccepted(accepted);
    } else { // essay
        if (const Node* info = q.child(QLatin1String("graderinfo")))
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
    if (questionText)
        takePicture(*questionText, sources, item, result);
    detail::accept(result, std::move(item));
}

} // namespace

ReadOutcome readMoodleXml(const QByteArray& bytes) {
    ReadOutcome outcome;
    outcome.refusal = detail::sizeRefusal(bytes);
    if (outcome.refusal)
        return outcome;
    ReadResult result;
    QXmlStreamReader xml(bytes);
    QString test;
    bool inQuiz = false;
    try {
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            if (token == QXmlStreamReader::DTD)
                throw Refused{xml.lineNumber(), QStringLiteral("The file declares a document "
                                                               "type, which is not read.")};
            if (token == QXmlStreamReader::EntityReference)
                throw Refused{xml.lineNumber(), QStringLiteral("The file uses an unknown entity.")};
            if (token == QXmlStreamReader::StartElement) {
                if (!inQuiz) {
                    if (xml.name() != QLatin1String("quiz"))
                        throw Refused{xml.lineNumber(),
                                      QStringLiteral("The file is not a Moodle XML quiz.")};
                    inQuiz = true;
                    continue;
                }
                const qint64 line = xml.lineNumber();
                Node node;
                readNode(xml, node, 2);
                if (node.name != QLatin1String("question"))
                    continue;
                if (node.attribute(QLatin1String("type")) == QLatin1String("category")) {
                    const Node* category = node.child(QLatin1String("category"));
                    test = detail::testOfCategory(category ? category->rawText() : QString());
                    continue;
                }
                readQuestion(node, line, test, result);
            }
        }
        if (xml.hasError())
            throw Refused{xml.lineNumber(), xml.errorString()};
        if (!inQuiz)
            throw Refused{0, QStringLiteral("The file is not a Moodle XML quiz.")};
    } catch (const Refused& r) {
        outcome.refusal = Refusal{r.line, r.reason};
        return outcome;
    }
    outcome.result = std::move(result);
    return outcome;
}

namespace {

void writeText(QXmlStreamWriter& xml, const QString& element, const QString& text,
               const QString& format = QStringLiteral("plain_text")) {
    xml.writeStartElement(element);
    xml.writeAttribute(QStringLiteral("format"), format);
    xml.writeTextElement(QStringLiteral("text"), text);
    xml.writeEndElement();
}

void writeAnswer(QXmlStreamWriter& xml, const QString& text, bool right) {
    xml.writeStartElement(QStringLiteral("answer"));
    xml.writeAttribute(QStringLiteral("fraction"),
                       right ? QStringLiteral("100") : QStringLiteral("0"));
    xml.writeAttribute(QStringLiteral("format"), QStringLiteral("plain_text"));
    xml.writeTextElement(QStringLiteral("text"), text);
    xml.writeEndElement();
}

QString pictureFileName(const QString& path) {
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
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("quiz"));
    QString test;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries.at(i);
        const Item& item = *entry.item;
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
        xml.writeAttribute(QStringLiteral("type"), mc         ? QStringLiteral("multichoice")
                                                   : tf       ? QStringLiteral("truefalse")
                                                   : accepted ? QStringLiteral("shortanswer")
                                                              : QStringLiteral("essay"));
        xml.writeStartElement(QStringLiteral("name"));
        xml.writeTextElement(QStringLiteral("text"), item.refCode);
        xml.writeEndElement();
        const QByteArray picture = pictures.value(i);
        if (picture.isEmpty()) {
            writeText(xml, QStringLiteral("questiontext"), item.question);
        } else {
            const QString file = pictureFileName(item.picName);
            xml.writeStartElement(QStringLiteral("questiontext"));
            xml.writeAttribute(QStringLiteral("format"), QStringLiteral("html"));
            xml.writeTextElement(
                QStringLiteral("text"),
                QStringLiteral("<div>%1</div><div><img src=\"@@PLUGINFILE@@/%2\" alt=\"\"></div>")
                    .arg(plainTextToHtml(item.question),
                         QString::fromLatin1(QUrl::toPercentEncoding(file))));
            xml.writeStartElement(QStringLiteral("file"));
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
            const detail::Choices c = detail::choicesOf(item);
            xml.writeTextElement(QStringLiteral("single"), QStringLiteral("true"));
            xml.writeTextElement(QStringLiteral("shuffleanswers"), QStringLiteral("false"));
            xml.writeTextElement(QStringLiteral("answernumbering"), QStringLiteral("ABCD"));
            for (int k = 0; k < c.texts.size(); ++k)
                writeAnswer(xml, c.texts.at(k), k == c.right);
        } else if (tf) {
            const bool truth = item.correct.compare(QLatin1String("A"), Qt::CaseInsensitive) == 0;
            writeAnswer(xml, QStringLiteral("true"), truth);
            writeAnswer(xml, QStringLiteral("false"), !truth);
        } else if (accepted) {
            xml.writeTextElement(QStringLiteral("usecase"), QStringLiteral("0"));
            for (const QString& a : detail::acceptedAnswers(item.reqComp))
                writeAnswer(xml, a, true);
        } else {
            xml.writeTextElement(QStringLiteral("responseformat"), QStringLiteral("editor"));
            xml.writeTextElement(QStringLiteral("responserequired"), QStringLiteral("1"));
            xml.writeTextElement(QStringLiteral("responsefieldlines"), QStringLiteral("15"));
            xml.writeTextElement(QStringLiteral("attachments"), QStringLiteral("0"));
            writeText(xml, QStringLiteral("graderinfo"), item.reqComp);
            writeText(xml, QStringLiteral("responsetemplate"), QString(), QStringLiteral("html"));
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return text.toUtf8();
}

} // namespace tobrin::interchange
