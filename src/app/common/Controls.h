#pragma once

#include <QLabel>
#include <QPushButton>
#include <QString>

// Small builders shared by the windows: named, spoken controls.
namespace tobrin::controls {

// The program's own texts are kept as `const char*`.
inline QString text(const char* s) {
    return QString::fromLatin1(s);
}

// A caption without its mnemonic marker, for screen readers.
inline QString spoken(const QString& caption) {
    QString s = caption;
    return s.remove(QLatin1Char('&')).simplified();
}

// A command button named `name`, spoken as its caption; Enter in a box of the
// window does not press it.
inline QPushButton* button(const QString& name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAccessibleName(spoken(caption));
    b->setAutoDefault(false);
    return b;
}

// A label that shows its text as it stands.
inline QLabel* label(const QString& caption, QWidget* parent) {
    auto* l = new QLabel(caption, parent);
    l->setTextFormat(Qt::PlainText);
    return l;
}

// A caption that names the box after it and gives it the keyboard on its
// mnemonic; the box is spoken as the caption, without a closing colon.
inline QLabel* buddyLabel(const QString& caption, QWidget* box, QWidget* parent) {
    QLabel* l = label(caption, parent);
    l->setBuddy(box);
    QString name = spoken(caption);
    if (name.endsWith(u':'))
        name.chop(1);
    box->setAccessibleName(name);
    return l;
}

} // namespace tobrin::controls
