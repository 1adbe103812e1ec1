#pragma once

#include "interaction/UserInteraction.h"

#include <QPointer>
#include <QWidget>

namespace tobrin {

// The questions of UserInteraction as Qt dialogs. Each dialog is parented to
// the window that is active when it is asked (or to `fallbackParent`), so that
// it stays on top of the window it belongs to.
class QtInteraction : public UserInteraction {
public:
    explicit QtInteraction(QWidget* fallbackParent = nullptr);

    static constexpr const char* kDefaultTitle = "Tobrin";

    Answer message(const QString& text, Buttons buttons = Buttons::Ok, Icon icon = Icon::None,
                   const QString& title = {}) override;
    std::optional<QString> input(const QString& prompt, const QString& title = {},
                                 const QString& defaultText = {}, bool password = false) override;
    QString openFile(const QString& title, const QString& dir, const QStringList& filters) override;
    QString saveFile(const QString& title, const QString& dir, const QStringList& filters) override;
    std::optional<PrintChoice> print(const QString& title) override;
    std::optional<FontChoice> font(const FontChoice& initial, const QString& title = {}) override;

private:
    QWidget* parentWidget() const;
    static QString titleOr(const QString& title);

    QPointer<QWidget> m_fallbackParent;
};

} // namespace tobrin
