#pragma once

#include "authoring/EditorWidgets.h"
#include "authoring/QuestionSet.h"
#include "data/ProgramState.h"
#include "interaction/UserInteraction.h"

#include <QDialog>

#include <functional>

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace tobrin {

// The picture window: the picture file of the current question and its print
// size in inches. A fixed, modal tool window; show it with show() or open().
class FrmPicedit : public QDialog {
    Q_OBJECT
public:
    FrmPicedit(QuestionSet& set, ProgramState& state, UserInteraction& ui,
               QWidget* parent = nullptr);

    static constexpr const char* kCaption = "Tobrin [picture]";
    static constexpr const char* kBrowseTitle = "Open File";
    static constexpr const char* kBitmapFilter = "bitmap files (*.bmp)";
    static constexpr const char* kPictureFilter = "Pictures (*.png *.jpg *.jpeg *.gif)";
    static constexpr const char* kPreviewRefused =
        "Picture file, Print Height & Width must be specified";
    static constexpr int kNameMax = 4096;
    static constexpr int kSizeMax = 30;

    QLineEdit* txtPicName = nullptr;
    QPushButton* cmdBrowse = nullptr;
    QGroupBox* fraPrint = nullptr;
    NumberBox* txtpicheight = nullptr;
    NumberBox* txtpicwidth = nullptr;
    QPushButton* cmdView = nullptr;
    QPushButton* cmdPreview = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdSave = nullptr;

    // "&Browse": the chosen picture file goes into the name box.
    void browse();
    // "View &Actual File Size": the picture of the name box at its natural size.
    void viewActualSize();
    // "Preview &Print Size": the picture of the name box at the print size.
    void previewPrintSize();
    // "&Delete Pic": clears the picture name and both sizes at once, emits
    // saved(); the window stays open.
    void deletePicture();
    // "&Save ": stores the boxes by the picture rules, emits saved() and closes.
    // For both: a failure is shown and the boxes keep what was typed. When another
    // station changed these fields since they were read, the user chooses to save
    // over them, to take their values into the boxes, or to go on editing. When
    // the question was deleted, both are disabled and questionGone() emitted.
    void save();

signals:
    // The question's picture fields were written ("&Save " or "&Delete Pic").
    void saved();
    // Saving found the question deleted; `failure` carries the other edits that
    // were pending on it in the question set.
    void questionGone(const tobrin::QuestionGone& failure);

private:
    // Runs a write of the picture fields with the handling described at save().
    bool store(const std::function<void()>& write);

    QuestionSet& m_set;
    ProgramState& m_state;
    UserInteraction& m_ui;
};

} // namespace tobrin
