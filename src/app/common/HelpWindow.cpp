/*
 * Builds a window that shows Markdown help pages in a text browser, with buttons for moving
 * between them. The browser keeps the page history: its signals switch Back and Forward on and
 * off, and a change of page renews the window title. The half chosen at construction stays fixed
 * and decides both the contents page and the first part of the title.
 */
#include "common/HelpWindow.h"

#include "common/Accessibility.h"
#include "common/Centring.h"
#include "common/EscapeKey.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

namespace tobrin {

QUrl HelpWindow::contentsUrl(Half half) {
    return QUrl(half == Half::Authoring ? QStringLiteral("qrc:/help/authoring/index.md")
                                        : QStringLiteral("qrc:/help/testing/index.md"));
}

// Qt::Window makes this a window of its own although it has a parent, which still owns it.
HelpWindow::HelpWindow(Half half, QWidget* parent) : QWidget(parent, Qt::Window), m_half(half) {
    setObjectName(QStringLiteral("frmHelp"));
    reportAsWindow(this);
    // Closing destroys the window, so a pointer kept to it elsewhere does not outlast the close.
    setAttribute(Qt::WA_DeleteOnClose);
    centreOnFirstShow(this, parent);

    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("txtHelp"));
    m_browser->setOpenExternalLinks(true);
    m_browser->setAccessibleName(tr("Help page"));

    auto makeButton = [this](QStyle::StandardPixmap icon, const QString& text) {
        auto* b = new QToolButton(this);
        // "&Back" gives the name cmdBack; as the caption is translated, the name changes with the
        // language.
        b->setObjectName(QStringLiteral("cmd") + QString(text).remove(u'&'));
        b->setIcon(style()->standardIcon(icon));
        b->setText(text);
        b->setToolTip(text);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        return b;
    };
    m_back = makeButton(QStyle::SP_ArrowBack, tr("&Back"));
    m_forward = makeButton(QStyle::SP_ArrowForward, tr("&Forward"));
    // Alt+C is Close's.
    QToolButton* contents = makeButton(QStyle::SP_DirHomeIcon, tr("C&ontents"));
    // There is no history yet; the browser's signals below enable the two when there is.
    m_back->setEnabled(false);
    m_forward->setEnabled(false);

    connect(m_back, &QToolButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QToolButton::clicked, m_browser, &QTextBrowser::forward);
    connect(contents, &QToolButton::clicked, this, &HelpWindow::showContents);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QToolButton::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QToolButton::setEnabled);
    connect(m_browser, &QTextBrowser::sourceChanged, this, &HelpWindow::updateTitle);

    m_close = new QPushButton(tr("&Close"), this);
    m_close->setObjectName(QStringLiteral("cmdClose"));
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    closeOnEscape(this, m_close);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_back);
    buttons->addWidget(m_forward);
    buttons->addWidget(contents);
    buttons->addStretch();

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(m_close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_browser);
    layout->addLayout(bottom);

    resize(720, 640);
    // The type is stated, so the browser need not work it out from the address.
    m_browser->setSource(contentsUrl(half), QTextDocument::MarkdownResource);
    updateTitle();
}

// This is an ordinary page change, so Back leads to the page just left.
void HelpWindow::showContents() {
    m_browser->setSource(contentsUrl(m_half), QTextDocument::MarkdownResource);
}

void HelpWindow::updateTitle() {
    const QString base =
        m_half == Half::Authoring ? tr("Tobrin Help - Authoring") : tr("Tobrin Help - Testing");
    const QString page = m_browser->documentTitle();
    // A page titled "Marks" gives "Tobrin Help - Testing: Marks"; one without a title leaves the
    // base alone, with no colon.
    setWindowTitle(page.isEmpty() ? base : base + QStringLiteral(": ") + page);
}

} // namespace tobrin
