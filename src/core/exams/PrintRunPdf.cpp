#include "exams/PrintRunPdf.h"

#include "data/DbError.h"

#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>

namespace tobrin {

struct PdfDocuments::Document {
    int set = 0;
    bool complete = false;
    std::unique_ptr<QSaveFile> file;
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
    doc->file = std::make_unique<QSaveFile>(m_paths.at(set - 1));
    if (!doc->file->open(QIODevice::WriteOnly))
        throw DbError(QStringLiteral("%1: %2").arg(m_paths.at(set - 1), doc->file->errorString()));
    doc->writer = std::make_unique<QPdfWriter>(doc->file.get());
    doc->writer->setCreator(QStringLiteral("Tobrin"));
    doc->writer->setTitle(m_title);
    // Letter paper where the measurement system is the US one, A4 elsewhere;
    // a quarter inch all round stands for a printer's unprintable edge.
    const bool us = QLocale().measurementSystem() == QLocale::ImperialUSSystem;
    doc->writer->setPageLayout(QPageLayout(QPageSize(us ? QPageSize::Letter : QPageSize::A4),
                                           QPageLayout::Portrait, QMarginsF(18, 18, 18, 18),
                                           QPageLayout::Point));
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
            doc->file->cancelWriting();
    }
}

QStringList PdfDocuments::commit() {
    QStringList written;
    QString failure;
    for (auto& doc : m_documents) {
        if (!doc->complete || !doc->file)
            continue;
        if (doc->file->commit())
            written << doc->file->fileName();
        else if (failure.isEmpty())
            failure = QStringLiteral("%1: %2").arg(doc->file->fileName(), doc->file->errorString());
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
        if (doc->file)
            doc->file->cancelWriting();
    }
    m_documents.clear();
}

} // namespace tobrin
