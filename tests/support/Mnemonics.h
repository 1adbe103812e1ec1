#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QStringList>
#include <QTabBar>
#include <QWidget>

#include <algorithm>

namespace tobrin::test {

// The keys of one window that reach more than one control: Alt and a letter
// taken by two captions ("&False" and "&Finish"), or a shortcut given twice.
//
// Qt scopes them so: the controls of a window (labels count with their
// buddy), the titles of its menu bar and the shortcuts of its actions and
// QShortcuts share one scope; an inner document window (an MDI sub-window)
// has its own, active only while it has the focus, but the frame's keys reach
// into it; the entries of each menu are a scope of their own (a letter picks
// an entry while the menu is open). Only visible controls count: a hidden
// panel is checked in the state that shows it.
class MnemonicClashes {
public:
    // One line per clash: "Alt+F: optTF(1) "&False", cmdFinish "&Finish"", or
    // "menu &File: Alt+O: ..." for entries of one menu.
    static QStringList in(QWidget* window) {
        MnemonicClashes c;
        c.walkWindow(window);
        QStringList out = c.clashes(QString(), c.m_windowKeys);
        for (QMenu* m : c.m_menus) {
            QList<Key> keys;
            for (QAction* a : m->actions())
                if (a->isVisible() && !a->isSeparator())
                    add(keys, QKeySequence::mnemonic(a->text()), describe(a), nullptr);
            out << c.clashes(QStringLiteral("menu %1: ").arg(m->title()), keys);
        }
        return out;
    }

private:
    struct Key {
        QKeySequence key;
        QString owner;
        const QWidget* document; // the inner document window it lives in; null for the frame
    };

    static QString describe(const QObject* o, const QString& caption) {
        const QString name = o->objectName().isEmpty()
                                 ? QString::fromLatin1(o->metaObject()->className())
                                 : o->objectName();
        return caption.isEmpty() ? name : QStringLiteral("%1 \"%2\"").arg(name, caption);
    }
    static QString describe(const QAction* a) {
        return describe(a, a->text().isEmpty() ? a->shortcut().toString() : a->text());
    }

    static void add(QList<Key>& keys, const QKeySequence& key, const QString& owner,
                    const QWidget* document) {
        if (!key.isEmpty())
            keys << Key{key, owner, document};
    }

    static const QWidget* documentOf(const QWidget* w, const QWidget* window) {
        for (; w && w != window; w = w->parentWidget())
            if (w->windowType() == Qt::SubWindow)
                return w;
        return nullptr;
    }

    // A menu of the menu bar; its entries' shortcuts work in the whole window.
    void addMenu(QMenu* menu) {
        if (!menu || m_menus.contains(menu))
            return;
        m_menus << menu;
        for (QAction* a : menu->actions()) {
            if (!a->isVisible())
                continue;
            addActionShortcuts(a, nullptr);
            addMenu(a->menu());
        }
    }

    void addActionShortcuts(QAction* a, const QWidget* document) {
        if (m_actions.contains(a) || a->shortcutContext() == Qt::WidgetShortcut)
            return;
        m_actions << a;
        for (const QKeySequence& k : a->shortcuts())
            add(m_windowKeys, k, describe(a), document);
    }

    void walkWindow(QWidget* window) {
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (w->window() != window || !w->isVisibleTo(window))
                continue;
            const QWidget* doc = documentOf(w, window);
            if (auto* b = qobject_cast<QAbstractButton*>(w))
                add(m_windowKeys, QKeySequence::mnemonic(b->text()), describe(b, b->text()), doc);
            else if (auto* l = qobject_cast<QLabel*>(w); l && l->buddy())
                add(m_windowKeys, QKeySequence::mnemonic(l->text()),
                    describe(l, l->text()) +
                        QStringLiteral(" (for %1)").arg(describe(l->buddy(), {})),
                    doc);
            else if (auto* g = qobject_cast<QGroupBox*>(w))
                add(m_windowKeys, QKeySequence::mnemonic(g->title()), describe(g, g->title()), doc);
            else if (auto* t = qobject_cast<QTabBar*>(w)) {
                for (int i = 0; i < t->count(); ++i)
                    if (t->isTabVisible(i))
                        add(m_windowKeys, QKeySequence::mnemonic(t->tabText(i)),
                            describe(t, t->tabText(i)), doc);
            } else if (auto* bar = qobject_cast<QMenuBar*>(w)) {
                for (QAction* a : bar->actions()) {
                    if (!a->isVisible())
                        continue;
                    add(m_windowKeys, QKeySequence::mnemonic(a->text()), describe(a), doc);
                    addMenu(a->menu());
                }
            }
            for (QAction* a : w->actions())
                if (a->isVisible())
                    addActionShortcuts(a, doc);
        }
        for (QAction* a : window->actions())
            if (a->isVisible())
                addActionShortcuts(a, nullptr);
        for (QShortcut* s : window->findChildren<QShortcut*>()) {
            auto* owner = qobject_cast<QWidget*>(s->parent());
            if (!s->isEnabled() || !owner || s->context() == Qt::WidgetShortcut ||
                (owner != window && (owner->window() != window || !owner->isVisibleTo(window))))
                continue;
            for (const QKeySequence& k : s->keys())
                add(m_windowKeys, k, describe(s, k.toString()), documentOf(owner, window));
        }
        // Other menus (pop-ups, a button's menu) only while they are open.
        for (QMenu* m : window->findChildren<QMenu*>())
            if (!m_menus.contains(m))
                m_menus << m;
    }

    // Keys that reach two owners: the same key in one document window, or in
    // the frame and anywhere.
    static QStringList clashes(const QString& scope, const QList<Key>& keys) {
        QStringList out;
        QList<qsizetype> reported;
        for (qsizetype i = 0; i < keys.size(); ++i) {
            if (reported.contains(i))
                continue;
            QStringList owners{keys[i].owner};
            for (qsizetype j = i + 1; j < keys.size(); ++j) {
                const bool meet =
                    !keys[i].document || !keys[j].document || keys[i].document == keys[j].document;
                if (keys[j].key == keys[i].key && meet && !reported.contains(j)) {
                    owners << keys[j].owner;
                    reported << j;
                }
            }
            if (owners.size() > 1)
                out << scope + keys[i].key.toString() + QStringLiteral(": ") +
                           owners.join(QStringLiteral(", "));
        }
        return out;
    }

    QList<Key> m_windowKeys;
    QList<QMenu*> m_menus;
    QList<QAction*> m_actions;
};

} // namespace tobrin::test
