#pragma once

#include <QByteArray>
#include <QString>

namespace tobrin {

// The preferences record (tbopt.dat): one packed record at the start of the
// file; 2-byte little-endian lengths and integers, each text a length n and n
// bytes. Bytes after the record are left as they are and the file is never
// shortened. Yes/no flags use -1 for yes and 0 for no.
struct PrefsRecord {
    QString reserved; // never set by a window; written back unchanged
    QString instructorName;
    QString fontName;
    qint16 fontSize = 0;
    QString mcInstructions;
    QString tfInstructions;
    QString saInstructions;
    qint16 noThumbnail = 0;
    qint16 noTestList = 0;

    bool hideThumbnail() const { return noThumbnail != 0; }
    bool hideTestList() const { return noTestList != 0; }

    // Decodes a record from the start of `bytes`. Texts are read as UTF-8 when
    // valid, else as Windows-1252. A short or damaged record yields what could be
    // read; missing fields are empty texts and zeros. Never throws.
    static PrefsRecord decode(const QByteArray& bytes);
    // The record's own bytes. Texts unchanged since they were read keep their
    // original bytes; new texts are UTF-8. Throws DbError for a text too long to store.
    QByteArray encode() const;

    // The most bytes a record can take: seven texts of at most 0xFFFF bytes
    // each, their lengths and three integers. Nothing past it is ever read.
    static constexpr qint64 kMaxBytes = 7 * (2 + 0xFFFF) + 3 * 2;

    // File access. A missing or empty file reads as an empty record; only the
    // record's bytes are read, however large the file. Saving puts the record
    // over the start of the file, so the bytes past it stay as they are; the
    // new file is written whole beside the old one and renamed into place (a
    // link is followed). A missing file is created. Anything that is not an ordinary file
    // (a FIFO, a device, a folder) is refused without waiting on it. Failures
    // throw DbError naming the file, with the system's text.
    static PrefsRecord load(const QString& path);
    void save(const QString& path) const;

    bool sameFields(const PrefsRecord& o) const;

private:
    // Original bytes of each text as read, to write untouched texts back exactly.
    struct Raw {
        QByteArray reserved, instructorName, fontName, mc, tf, sa;
    } m_raw;
    friend struct PrefsRecordCodec;
};

} // namespace tobrin
