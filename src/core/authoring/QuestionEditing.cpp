/*
 * Turns choices made in the question editor into field values of the current question. Each
 * storing function makes a single saveFields() call, so its fields are written together, along
 * with edits already pending on that question.
 */
#include "authoring/QuestionEditing.h"

namespace tobrin::editing {

namespace {
// Text comparisons of the editor are in character-code order.
bool sortsAfter(const QString& text, const QString& than) { return text.compare(than) > 0; }
bool sortsBelow(const QString& text, const QString& than) { return text.compare(than) < 0; }
} // namespace

bool typeChangeNeedsConfirmation(const QVariant& storedType, const QString& chosen) {
    const QString stored = storedType.isNull() ? QString() : storedType.toString();
    // A null type reads as empty text, which does not sort after "a", so a first type needs no
    // confirmation. Going from "mc" to "tf" does.
    return sortsAfter(stored, QStringLiteral("a")) && stored != chosen;
}

void applyType(QuestionSet& set, const QString& chosen, const QString& spaceBoxText) {
    QList<QPair<QField, QVariant>> fields{{QField::QType, chosen}};
    if (chosen == QLatin1String(kShortAnswer)) {
        fields << qMakePair(QField::Correct, QVariant(QStringLiteral("s")));
        for (QField f : {QField::A, QField::B, QField::C, QField::D, QField::E})
            fields << qMakePair(f, QVariant());
        // Text is compared here, not numbers: "" and "-1" sort below "0" and give 1, while "0" and
        // "2" leave SpaceAns alone.
        if (sortsBelow(spaceBoxText, QStringLiteral("0")))
            fields << qMakePair(QField::SpaceAns, QVariant(1.0));
    }
    set.saveFields(set.currentDbq(), fields);
}

void setCorrectLetter(QuestionSet& set, QChar letter) {
    set.saveFields(set.currentDbq(), {{QField::Correct, QString(letter)}});
}

void setTrueFalse(QuestionSet& set, bool isTrue) {
    set.saveFields(set.currentDbq(), {{QField::Correct, isTrue ? QStringLiteral("A") : QStringLiteral("B")},
                                      {QField::A, QStringLiteral("True")},
                                      {QField::B, QStringLiteral("False")},
                                      {QField::C, QVariant()},
                                      {QField::D, QVariant()},
                                      {QField::E, QVariant()}});
}

} // namespace tobrin::editing
