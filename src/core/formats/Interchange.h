#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class QIODevice;

namespace tobrin::interchange {

// The question formats of other tools that a question bank is exchanged with,
// besides the program's own comma-separated layout.
enum class Format { Csv, Gift, MoodleXml, Aiken };

struct FormatInfo {
    Format format;
    const char* key;       // on the command line: "csv", "gift", "moodle-xml", "aiken"
    const char* name;      // shown to the user: "CSV", "GIFT", "Moodle XML", "Aiken"
    const char* extension; // of a file written in it, without the dot
    bool canExport;        // CSV is only read
};
inline constexpr std::array<FormatInfo, 4> kFormats = {{
    {Format::Csv, "csv", "CSV", "csv", false},
    {Format::Gift, "gift", "GIFT", "gift", true},
    {Format::MoodleXml, "moodle-xml", "Moodle XML", "xml", true},
    {Format::Aiken, "aiken", "Aiken", "aiken", true},
}};

const FormatInfo& info(Format format);
// The format of a command-line key ("gift"), exactly; nothing for another text.
std::optional<Format> formatFromKey(const QString& key);
// The format a file's name says, by its extension in any letter case: .csv,
// .gift, .xml, .aiken. Nothing for any other (".txt" is written by GIFT and
// Aiken tools alike, so such a file's format must be named).
std::optional<Format> formatOfPath(const QString& path);
// A filter for file dialogs, e.g. "GIFT files (*.gift *.txt)".
QString fileFilter(Format format);

// One question as the formats carry it, in the fields of a question-bank
// record. Texts are plain text; an empty text stands for no value.
struct Item {
    QString question;
    std::array<QString, 5> answers; // A to E
    QString correct;                // "A" to "E", or "s" for a short answer or essay
    QString qType;                  // "mc", "tf" or "sa"
    QString reqComp;                // "[a][b]": accepted answers; other text: an essay's concepts
    QString notes;
    QString refCode;
    // Writing: the picture file's path (PicName). Reading: the name that the
    // file gave the embedded picture, and its bytes in `picture`.
    QString picName;
    QByteArray picture;
    // Printing: inches of blank space for the answer (SpaceAns), and the
    // picture's printed height and width in inches; 0 when not set.
    double spaceAns = 0;
    double picHeight = 0;
    double picWidth = 0;
    // Writing: every test that holds the question. Reading: the test of its
    // category, then the tests the file carried for it, each once.
    QStringList tests;
    qint64 line = 0; // reading: the line where the question starts, from 1
};

// What a reader left out or could not carry over, at a line of the file.
struct Finding {
    qint64 line = 0;
    QString text;
};

struct ReadResult {
    QList<Item> items;
    QList<Finding> skipped; // questions that a question bank cannot hold, with the reason
    QList<Finding> notes;   // parts of imported questions that were left out, and why
    int picturesSkipped = 0;
};

// Inputs larger than this are refused whole.
inline constexpr qsizetype kMaxInputBytes = 256 * 1024 * 1024;
// An embedded picture larger than this (decoded) is skipped and counted.
inline constexpr qsizetype kMaxPictureBytes = 32 * 1024 * 1024;
// Elements of an XML file nested deeper than this refuse the file.
inline constexpr int kMaxXmlDepth = 64;

// An input the reader refuses as a whole (an XML document type or entity
// declaration, too deep a nesting, a file too large, XML that is not well
// formed), with the reason.
struct Refusal {
    qint64 line = 0;
    QString reason;
};

// Readers. Text input is decoded as UTF-8 when valid (a byte-order mark is
// skipped), else Windows-1252. They never throw; a refused file gives its
// reason in `refusal` and no items.
struct ReadOutcome {
    ReadResult result;
    std::optional<Refusal> refusal;
};
ReadOutcome readGift(const QByteArray& bytes);
ReadOutcome readMoodleXml(const QByteArray& bytes);
ReadOutcome readAiken(const QByteArray& bytes);
ReadOutcome read(Format format, const QByteArray& bytes); // not Csv

// HTML as questions carry it, turned into plain text: tags dropped, breaks
// and blocks become line ends, runs of blanks one blank, entities decoded.
// `pictureSources` receives the src of each <img>.
QString htmlToPlainText(const QString& html, QStringList* pictureSources = nullptr);
// Plain text as HTML that htmlToPlainText turns back into the same text.
QString plainTextToHtml(const QString& text);

// Writers. Each entry is a question, given once, with the test whose
// category it is written under (empty: none). GIFT and Moodle XML carry what
// they have no element for as texts "tobrin-KEY:VALUE" (GIFT in comment lines
// before the question, Moodle XML in its tags), and their readers take them
// back: each of `item.tests` other than that test ("tobrin-test:Unit 2"), the
// answer space ("tobrin-spaceans:2.5") and, in Moodle XML beside a written
// picture, its print size ("tobrin-picheight:1.5", "tobrin-picwidth:2").
// `pictures` receives, for Moodle XML, the file bytes of each entry's picture
// (empty when the picture could not be read).
struct Entry {
    const Item* item;
    QString test;
};
// Why an item cannot be written in a format at all; empty when it can.
QString cannotWrite(Format format, const Item& item);
// Parts of an item that the format has no place for and that are not written
// (e.g. "the picture", "the required concepts of an essay"); empty when none.
QStringList partsNotWritten(Format format, const Item& item);

QByteArray writeGift(const QList<Entry>& entries);
QByteArray writeMoodleXml(const QList<Entry>& entries, const QList<QByteArray>& pictures);
QByteArray writeAiken(const QList<Entry>& entries);

} // namespace tobrin::interchange
