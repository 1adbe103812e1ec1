#pragma once

#include "authoring/EditorWidgets.h"
#include "authoring/QuestionSet.h"
#include "data/ProgramState.h"
#include "interaction/UserInteraction.h"

#include <QDialog>

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace tobrin {

// The picture window: the picture file of the editor's current question and
// its print size in inches. A fixed, modal tool window; show it with show() or
// open().
//
// Its boxes are bound to the question set's current record: what is typed is
// a pending edit of that question (an empty box leaves its field as stored),
// saved by "&Save " or when the set moves. After any move the window shows the
// question the set moved to (showRecord()).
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

    // Shows the set's current question, its pending edits included. Without a
    // current question the boxes are empty and nothing can be saved.
    void showRecord();
    // "&Browse": the chosen picture file goes into the name box.
    void browse();
    // "View &Actual File Size": the picture of the name box at its natural size.
    void viewActualSize();
    // "Preview &Print Size": the picture of the name box at the print size. A
    // size that is no number greater than 0 is refused, naming its box.
    void previewPrintSize();
    // "&Delete Pic": clears the picture name and both sizes at once, emits
    // recordChanged(); the window stays open.
    void deletePicture();
    // "&Save ": saves the pending edits, emits recordChanged() and closes. A
    // size that is no number greater than 0 is refused, naming its box.
    // Failures are handled as the editor handles its own
    // (saving::handleFailedSave); the window then stays open.
    void save();
    // "&Cancel" and Escape: drops the picture edits not saved yet, and closes.
    void reject() override;

signals:
    // The set's record was saved or read again: the editor shows it again.
    void recordChanged();

private:
    // Saves the current record's pending edits; true when they got saved.
    bool store();
    void bind(QLineEdit* box, QField field);

    QuestionSet& m_set;
    ProgramState& m_state;
    UserInteraction& m_ui;
    bool m_filling = false; // the window itself is filling the boxes
};

} // namespace tobrin
