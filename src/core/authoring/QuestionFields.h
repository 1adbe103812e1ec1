#pragma once

namespace tobrin {

// The fields of table Question, in the order of questionbank::kQuestionFields.
enum class QField {
    DBQ = 0,
    Question,
    A,
    B,
    C,
    D,
    E,
    Correct,
    Class,
    RefCode,
    Notes,
    PicName,
    Action,
    DateUpd,
    DateLoad,
    QType,
    SpaceAns,
    ReqComp,
    R1,
    R2,
    picheight,
    picwidth,
};

inline constexpr int kQFieldCount = 22;

inline constexpr int index(QField f) { return static_cast<int>(f); }

} // namespace tobrin
