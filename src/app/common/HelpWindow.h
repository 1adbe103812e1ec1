#pragma once

#include <QUrl>
#include <QWidget>

class QPushButton;
class QTextBrowser;
class QToolButton;

namespace tobrin {

// The help pages of one half of the program, read from the built-in resources
// (help/<half>/*.md). Links between the pages work; links to the web open in
// the desktop's browser. It opens centred on the window it belongs to; "&Close"
// and Escape close it.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    enum class Half { Authoring, Testing };

    explicit HelpWindow(Half half, QWidget* parent = nullptr);

    // The contents page of a half, as a resource URL.
    static QUrl contentsUrl(Half half);

    Half half() const { return m_half; }
    QTextBrowser* browser() const { return m_browser; }
    QPushButton* closeButton() const { return m_close; }
    // Goes back to the contents page.
    void showContents();

private:
    void updateTitle();

    Half m_half;
    QTextBrowser* m_browser = nullptr;
    QToolButton* m_back = nullptr;
    QToolButton* m_forward = nullptr;
    QPushButton* m_close = nullptr;
};

} // namespace tobrin
