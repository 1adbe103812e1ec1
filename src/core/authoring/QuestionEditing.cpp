#include "authoring/QuestionEditing.h"

namespace tobrin::editing {

namespace {
// Text comparisons of the editor are in character-code order.
bool sortsAfter(const QString& text, const QString& than) { return text.compare(than) > 0; }
bool sortsBelow(const QString& text, const QString& than) { return text.compare(than) < 0; }
} // namespace

bool typeChangeNeedsConfirmation(const QVariant& storedType, const QString& chosen) {
    const QString stored = storedType.isNull() ? QString() : storedType.toString();
    return sortsAfter(stored, QStringLiteral("a")) && stored != chosen;
}

void applyType(QuestionSet& set, const QString& chosen, const QString& spaceBoxText) {
    QList<QPair<QField, QVariant>> fields{{QField::QType, chosen}};
    if (chosen == QLatin1String(kShortAnswer)) {
        fields << qMakePair(QField::Correct, QVariant(QStringLiteral("s")));
        for (QField f : {QField::A, QField::B, QField::C, QField::D, QField::E})
            fields << qMakePair(f, QVariant());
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

void savePicture(QuestionSet& set, const PictureBoxes& boxes) {
    QList<QPair<QField, QVariant>> fields;
    if (!boxes.name.isEmpty())
        fields << qMakePair(QField::PicName, QVariant(boxes.name));
    if (sortsAfter(boxes.height, QStringLiteral("0")))
        fields << qMakePair(QField::picheight, QVariant(boxes.height));
    if (sortsAfter(boxes.width, QStringLiteral("0")))
        fields << qMakePair(QField::picwidth, QVariant(boxes.width));
    set.saveFields(set.currentDbq(), fields);
}

void deletePicture(QuestionSet& set) {
    set.saveFields(set.currentDbq(),
                   {{QField::PicName, QVariant()}, {QField::picheight, QVariant()}, {QField::picwidth, QVariant()}});
}

bool canPreviewPrintSize(const PictureBoxes& boxes) {
    return sortsAfter(boxes.name, QStringLiteral(" ")) && sortsAfter(boxes.height, QStringLiteral("0")) &&
           sortsAfter(boxes.width, QStringLiteral("0"));
}

} // namespace tobrin::editing
