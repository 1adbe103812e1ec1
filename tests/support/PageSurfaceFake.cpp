/*
 * Turns drawing calls into a list a test can read back. Text and pictures both go through
 * record(), which stamps them with the current document, page and font. Finishing a document
 * stores its page count and moves later records on to the next document number.
 */
#include "support/PageSurfaceFake.h"

namespace tobrin {

void FakePageSurface::record(Item::Kind kind, double x, double y, double width, double height,
                             const QString& text) {
    // With two documents ended, a new item belongs to document 3.
    items << Item{kind, documentsEnded + 1, pageNumber(), x, y, width, height, text, font()};
}

void FakePageSurface::drawText(double x, double y, const QString& text) {
    // Runs before the record is made, so a text whose hook throws leaves no item.
    if (beforeText)
        beforeText(text);
    record(Item::Kind::Text, x, y, textWidth(text), textHeight(text), text);
}

void FakePageSurface::paintPicture(const QImage&, double x, double y, double width, double height) {
    record(Item::Kind::Picture, x, y, width, height, QString());
}

void FakePageSurface::finishDocument() {
    pagesPerDocument << pageNumber();
    ++documentsEnded;
}

QStringList FakePageSurface::texts(int document, int page) const {
    QStringList out;
    for (const Item& i : items)
        if (i.kind == Item::Kind::Text && i.document == document && (page == 0 || i.page == page))
            out << i.text;
    return out;
}

PageSurface& FakePrintDocuments::begin(int set) {
    surfaces.push_back(std::make_unique<FakePageSurface>());
    sets << set;
    return *surfaces.back();
}

void FakePrintDocuments::finish(int, bool done) {
    complete << done;
}

} // namespace tobrin
