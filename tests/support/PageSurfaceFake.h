#pragma once

#include "exams/PageSurface.h"
#include "exams/PrintRun.h"

#include <QList>

#include <functional>
#include <memory>
#include <vector>

namespace tobrin {

// A page printer with fixed metrics that records what was drawn where, for
// tests of the layout. Every character is `charWidth` wide in any font, every
// line `lineHeight` high.
class FakePageSurface final : public PageSurface {
public:
    struct Item {
        enum class Kind { Text, Picture };
        Kind kind = Kind::Text;
        int document = 1; // 1 for the first document
        int page = 1;
        double x = 0;
        double y = 0;
        double width = 0;
        double height = 0;
        QString text; // the text printed; empty for a picture
        PageFont font;
    };

    explicit FakePageSurface(double width = 10800, double height = 14400, double charWidth = 100,
                             double lineHeight = 200)
        : m_width(width), m_height(height), m_charWidth(charWidth), m_lineHeight(lineHeight) {}

    double scaleWidth() const override { return m_width; }
    double scaleHeight() const override { return m_height; }
    double textWidthIn(const PageFont&, const QString& text) override {
        return m_charWidth * static_cast<double>(text.size());
    }
    double lineHeightIn(const PageFont&) override { return m_lineHeight; }
    void paintPicture(const QImage& picture, double x, double y, double width,
                      double height) override;

    QList<Item> items;
    int documentsEnded = 0;
    QList<int> pagesPerDocument; // page count of each ended document

    // Called before each text is drawn; a test makes it throw to provoke a failure.
    std::function<void(const QString& text)> beforeText;

    // Texts of one document, or of one page of it, in the order printed.
    QStringList texts(int document = 1, int page = 0) const;

protected:
    void drawText(double x, double y, const QString& text) override;
    void startPage() override {}
    void finishDocument() override;

private:
    void record(Item::Kind kind, double x, double y, double width, double height,
                const QString& text);

    double m_width;
    double m_height;
    double m_charWidth;
    double m_lineHeight;
};

// The documents of a print run on fake page printers, one per set.
class FakePrintDocuments final : public PrintDocuments {
public:
    PageSurface& begin(int set) override;
    void finish(int set, bool complete) override;

    std::vector<std::unique_ptr<FakePageSurface>> surfaces; // in the order begun
    QList<int> sets;                                        // the set of each
    QList<bool> complete;                                   // as finished
};

} // namespace tobrin
