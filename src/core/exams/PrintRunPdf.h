#pragma once

#include "exams/PageSurfacePainter.h"
#include "exams/PrintRun.h"

#include <QStringList>

#include <memory>
#include <vector>

class QPdfWriter;

namespace tobrin {

class AtomicFile;

// The documents of a run as PDF files, one per set. Each file is written under
// a temporary name and appears under its own name only at commit(): a run
// that is cancelled or fails leaves no half-written file behind.
class PdfDocuments final : public PrintDocuments {
public:
    // `paths[i]` receives set i + 1. `title` goes into the files' properties.
    PdfDocuments(const QStringList& paths, const QString& title);
    ~PdfDocuments() override;

    PageSurface& begin(int set) override;
    void finish(int set, bool complete) override;

    // Puts every complete file in place and returns their paths; a set that
    // printed nothing or stopped writes no file. Throws DbError with the
    // system's text when a file cannot be written.
    QStringList commit();
    // Drops every file of the run.
    void discard();

private:
    struct Document;
    QStringList m_paths;
    QString m_title;
    std::shared_ptr<PageMetricsCache> m_metrics;
    std::vector<std::unique_ptr<Document>> m_documents;
};

// Every set of a run in one PDF file, as a printer writing to that file would
// get them: each set begins on a new page and is numbered from page 1; a set
// that stopped keeps the pages it laid out. The file is written under a
// temporary name and appears under its own only at commit().
class PdfFileDocuments final : public PrintDocuments {
public:
    PdfFileDocuments(const QString& path, const QString& title);
    ~PdfFileDocuments() override;

    PageSurface& begin(int set) override;
    void finish(int set, bool complete) override;

    // Puts the file in place and returns its path; a run that printed no page
    // writes no file and returns nothing. Throws DbError with the system's
    // text when the file cannot be written.
    QString commit();
    // Drops the file.
    void discard();

private:
    QString m_path;
    QString m_title;
    std::unique_ptr<AtomicFile> m_file;
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<PainterPageSurface> m_surface;
};

} // namespace tobrin
