#include "exams/PrintRunPdf.h"

#include "data/AtomicFile.h"
#include "data/DbError.h"

#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>

namespace tobrin {

namespace {

std::unique_ptr<QPdfWriter> pdfWriter(AtomicFile& file, const QString& title) {
    auto writer = std::make_unique<QPdfWriter>(&file);
    writer->setCreator(QStringLiteral("Tobrin"));
    writer->setTitle(title);
    // Letter paper where the measurement system is the US one, A4 elsewhere;
    // a quarter inch all round stands for a printer's unprintable edge.
    const bool us = QLocale().measurementSystem() == QLocale::ImperialUSSystem;
    writer->setPageLayout(QPageLayout(QPageSize(us ? QPageSize::Letter : QPageSize::A4),
                                      QPageLayout::Portrait, QMarginsF(18, 18, 18, 18),
                                      QPageLayout::Point));
    return writer;
}

} // namespace

struct PdfDocuments::Document {
    int set = 0;
    bool complete = false;
    std::unique_ptr<AtomicFile> file;
    std::unique_ptr<QPdfWriter> writer;
    std::unique_ptr<PainterPageSurface> surface;
};

PdfDocuments::PdfDocuments(const QStringList& paths, const QString& title)
    : m_paths(paths), m_title(title), m_metrics(std::make_shared<PageMetricsCache>()) {}

PdfDocuments::~PdfDocuments() {
    discard();
}

PageSurface& PdfDocuments::begin(int set) {
    if (set < 1 || set > m_paths.size())
        throw DbError(QStringLiteral("No file was chosen for set %1.").arg(set));
    auto doc = std::make_unique<Document>();
    doc->set = set;
    doc->file = std::make_unique<AtomicFile>(m_paths.at(set - 1), AtomicFile::Target::Document);
    doc->writer = pdfWriter(*doc->file, m_title);
    doc->surface = std::make_unique<PainterPageSurface>(*doc->writer, m_metrics);
    m_documents.push_back(std::move(doc));
    return *m_documents.back()->surface;
}

void PdfDocuments::finish(int set, bool complete) {
    for (auto& doc : m_documents) {
        if (doc->set != set || !doc->surface)
            continue;
        // A stopped set's painting is ended too; its file is then dropped.
        doc->surface.reset();
        doc->writer.reset();
        doc->complete = complete;
        if (!complete)
            doc->file.reset();
    }
}

QStringList PdfDocuments::commit() {
    QStringList written;
    QString failure;
    for (auto& doc : m_documents) {
        if (!doc->complete || !doc->file)
            continue;
        try {
            doc->file->commit();
            written << m_paths.at(doc->set - 1);
        } catch (const DbError& e) {
            if (failure.isEmpty())
                failure = e.message();
        }
        doc->file.reset();
    }
    m_documents.clear();
    if (!failure.isEmpty())
        throw DbError(failure);
    return written;
}

void PdfDocuments::discard() {
    for (auto& doc : m_documents) {
        doc->surface.reset();
        doc->writer.reset();
        doc->file.reset(); // its temporary file goes with it
    }
    m_documents.clear();
}

// ---- One file for every set -------------------------------------------------------

PdfFileDocuments::PdfFileDocuments(const QString& path, const QString& title)
    : m_path(path), m_title(title) {}

PdfFileDocuments::~PdfFileDocuments() {
    discard();
}

PageSurface& PdfFileDocuments::begin(int) {
    if (!m_surface) {
        m_file = std::make_unique<AtomicFile>(m_path, AtomicFile::Target::Document);
        m_writer = pdfWriter(*m_file, m_title);
        // One painting; each set that ends goes on from a new page.
        m_surface =
            std::make_unique<PainterPageSurface>(*m_writer, std::make_shared<PageMetricsCache>(),
                                                 PainterPageSurface::DocumentEnd::NextPage);
    }
    return *m_surface;
}

void PdfFileDocuments::finish(int, bool complete) {
    // A complete set has ended its document itself; one that stopped is ended
    // here, so that the next set still begins on a page of its own.
    if (complete || !m_surface)
        return;
    try {
        m_surface->endDocument();
    } catch (const DbError&) {
        // The next set still begins a document of its own.
    }
}

QString PdfFileDocuments::commit() {
    if (!m_file)
        return {};
    const bool printed = m_surface && m_surface->isPainting();
    m_surface.reset();
    m_writer.reset();
    if (!printed) {
        discard();
        return {};
    }
    const std::unique_ptr<AtomicFile> file = std::move(m_file);
    file->commit();
    return m_path;
}

void PdfFileDocuments::discard() {
    m_surface.reset();
    m_writer.reset();
    m_file.reset(); // its temporary file goes with it
}

} // namespace tobrin
