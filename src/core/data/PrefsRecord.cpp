/*
 * Converts the preferences between their packed bytes and a PrefsRecord, and moves them to and
 * from disk. Loading reads the head of the file and decodes it; saving encodes first and then
 * writes a replacement file. The fields carry no tags, so decode and encode must go through them
 * in the same order. The bytes of the texts as read are kept in m_raw, where encoding compares
 * them with the current texts.
 */
#include "data/PrefsRecord.h"

#include "data/AtomicFile.h"
#include "data/DbError.h"
#include "data/RegularFile.h"
#include "formats/TextCodec.h"

#include <QDir>
#include <QFileInfo>
#include <QtEndian>

namespace tobrin {

// Reads and writes the packed fields. Reading stops at the first field that
// runs past the end of the bytes; what was read stands, the rest stays empty.
struct PrefsRecordCodec {
    const QByteArray& bytes;
    qsizetype pos = 0;
    // Once false it stays false, so no later field is read from a wrong offset and decode can
    // ignore the results of the single reads.
    bool ok = true;

    bool readInt(qint16& out) {
        if (!ok || pos + 2 > bytes.size()) {
            ok = false;
            return false;
        }
        out = qFromLittleEndian<qint16>(bytes.constData() + pos);
        pos += 2;
        return true;
    }
    bool readText(QString& out, QByteArray& raw) {
        qint16 len = 0;
        if (!readInt(len))
            return false;
        // Lengths above 32767 come out of readInt negative; the unsigned view restores them, as
        // -25536 becomes 40000.
        const auto n = static_cast<quint16>(len);
        if (pos + n > bytes.size()) {
            ok = false;
            return false;
        }
        raw = bytes.mid(pos, n);
        out = text::decodeLegacy(raw);
        pos += n;
        return true;
    }

    static void writeInt(QByteArray& out, qint16 v) {
        char buf[2];
        qToLittleEndian<qint16>(v, buf);
        out.append(buf, 2);
    }
    static void writeText(QByteArray& out, const QString& value, const QByteArray& raw) {
        // A text unchanged since it was read keeps its bytes exactly.
        const QByteArray bytes = (text::decodeLegacy(raw) == value) ? raw : value.toUtf8();
        // Counts bytes, not characters. A larger size would wrap in the cast below: 65536 would be
        // stored as length 0 and shift the fields after it.
        if (bytes.size() > 0xFFFF)
            throw DbError(QStringLiteral("A preferences text is too long to store."));
        writeInt(out, static_cast<qint16>(static_cast<quint16>(bytes.size())));
        out += bytes;
    }
};

PrefsRecord PrefsRecord::decode(const QByteArray& bytes) {
    PrefsRecord r;
    PrefsRecordCodec c{bytes};
    c.readText(r.reserved, r.m_raw.reserved);
    c.readText(r.instructorName, r.m_raw.instructorName);
    c.readText(r.fontName, r.m_raw.fontName);
    c.readInt(r.fontSize);
    c.readText(r.mcInstructions, r.m_raw.mc);
    c.readText(r.tfInstructions, r.m_raw.tf);
    c.readText(r.saInstructions, r.m_raw.sa);
    c.readInt(r.noThumbnail);
    c.readInt(r.noTestList);
    return r;
}

QByteArray PrefsRecord::encode() const {
    using C = PrefsRecordCodec;
    QByteArray rec;
    C::writeText(rec, reserved, m_raw.reserved);
    C::writeText(rec, instructorName, m_raw.instructorName);
    C::writeText(rec, fontName, m_raw.fontName);
    C::writeInt(rec, fontSize);
    C::writeText(rec, mcInstructions, m_raw.mc);
    C::writeText(rec, tfInstructions, m_raw.tf);
    C::writeText(rec, saInstructions, m_raw.sa);
    C::writeInt(rec, noThumbnail);
    C::writeInt(rec, noTestList);
    return rec;
}

PrefsRecord PrefsRecord::load(const QString& path) {
    const auto file = RegularFile::open(path, RegularFile::Mode::Read);
    if (!file)
        return {};
    return decode(file->readHead(kMaxBytes));
}

void PrefsRecord::save(const QString& path) const {
    // Encoding comes first, so a text that is too long throws before the disk is touched.
    const QByteArray rec = encode();
    const auto existing = RegularFile::open(path, RegularFile::Mode::Read);
    if (!existing) {
        const QString folder = QFileInfo(path).absolutePath();
        if (!QDir().mkpath(folder))
            throw DbError(QStringLiteral("Cannot create the folder \"%1\".").arg(folder));
    }
    // The new record, then the old file's bytes past it as they are: the file
    // is never shortened, and it changes as a whole or not at all.
    AtomicFile out(path, AtomicFile::Target::ProgramFile);
    QByteArray piece = rec;
    // The old bytes are taken from the new record's length on. With a 100-byte record over a
    // 250-byte file, 100 bytes are written, then the 150 from offset 100; the read at 250 is empty
    // and ends the loop. The step adds the piece just read, not the one just written.
    for (qint64 at = rec.size(); !piece.isEmpty(); at += piece.size()) {
        if (out.write(piece) != piece.size())
            throw DbError(out.errorString());
        piece = existing ? existing->readAt(at, 64 * 1024) : QByteArray();
    }
    out.commit();
}

// Compares the decoded values only: two records whose kept bytes differ but read alike are the
// same.
bool PrefsRecord::sameFields(const PrefsRecord& o) const {
    return reserved == o.reserved && instructorName == o.instructorName && fontName == o.fontName &&
           fontSize == o.fontSize && mcInstructions == o.mcInstructions &&
           tfInstructions == o.tfInstructions && saInstructions == o.saInstructions &&
           noThumbnail == o.noThumbnail && noTestList == o.noTestList;
}

} // namespace tobrin
