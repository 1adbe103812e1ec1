#pragma once

#include "common/HelpWindow.h"
#include "data/ProgramState.h"
#include "interaction/UserInteraction.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

class QComboBox;
class QFileSystemModel;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QTreeView;

namespace tobrin {

// File management: copies a test with its questions from one question-bank file
// into a new or an existing one, copies a whole file, and deletes a test of a
// file. The upper pane chooses the source file and test, the lower pane the
// destination folder, file and test. Each pane has a place (home, the data
// folder, mounted volumes), a folder tree, its "*.tbd" files and the tests of
// the file chosen last.
class FrmFileMgt : public QDialog {
    Q_OBJECT
public:
    FrmFileMgt(ProgramState& state, UserInteraction& ui, QWidget* parent = nullptr);

    static constexpr const char* kCaption = "Tobrin: File Management";
    static constexpr const char* kDriveNotAvailable =
        "Drive not available; make sure a disk is in the drive.";
    static constexpr const char* kEnterName = "Please enter name for new file";
    static constexpr const char* kSelectDestination = "Please select destination file";
    static constexpr const char* kNoDestinationTest = "No Test in Destination File List Selected";
    static constexpr const char* kDeleteQuestion = "Do you really want to delete the test? ";
    static constexpr const char* kFilePattern = "*.tbd";
    // %1 the new file's name, %2 its folder.
    static constexpr const char* kNewFileExists =
        "A file named \"%1\" already exists in \"%2\". Type another name for the new file.";
    // %1 the test, %2 the number of questions, %3 the file written.
    static constexpr const char* kTestCopied = "Test \"%1\" copied with %2 question(s) into "
                                               "\"%3\".";
    // %1 the source file, %2 the new file.
    static constexpr const char* kFileCopied = "\"%1\" copied to the new file \"%2\".";
    static constexpr const char* kCopyCaptions[3] = {
        "Copy Selected Test to New File (specify file name) >>",
        "Copy Selected Test to Destination File (selected below)",
        "Copy Entire File to New File (specify file name) >>",
    };

    enum Pane { Source = 0, Destination = 1 };

    // ---- Controls; each one's objectName is its member name ---------------------------
    QComboBox* Drive1 = nullptr;
    QTreeView* Dir1 = nullptr;
    QListWidget* File1 = nullptr;
    QListWidget* List1 = nullptr;
    QComboBox* Drive2 = nullptr;
    QTreeView* Dir2 = nullptr;
    QListWidget* File2 = nullptr;
    QListWidget* List2 = nullptr;

    QGroupBox* fraCopy = nullptr;  // "Copy Options"
    QRadioButton* optcopy[3] = {}; // "optcopy(0)" .. "optcopy(2)"
    QLabel* lblNewFile = nullptr;  // "New File Name (no extension)"
    QLineEdit* txtNewFile = nullptr;
    QPushButton* cmdCopy = nullptr;    // "&Copy"
    QPushButton* cmdDelTest = nullptr; // "&Delete Test"
    QPushButton* cmdQuit = nullptr;    // "&Quit"
    QMenuBar* menuBar = nullptr;
    QAction* mnuHelp = nullptr; // "&Help", F1 too

    // ---- Commands -------------------------------------------------------------------------
    // Moves a pane to a place of its drive list; an unreadable place says so
    // and the pane stays where it was.
    void chooseDrive(Pane pane, int index);
    // Moves a pane to a folder: its tree shows it and its file list lists the
    // folder's "*.tbd" files.
    void setDirectory(Pane pane, const QString& dir);
    // Chooses a file of a pane's file list by name: its tests fill the pane's
    // test list. Returns false when the list has no such file.
    bool chooseFile(Pane pane, const QString& name);
    void chooseOption(int index);
    void copyCommand();   // "&Copy"
    void deleteCommand(); // "&Delete Test"
    void helpCommand();   // "&Help", F1

    int option() const { return m_option; }
    const QString& directory(Pane pane) const { return m_dir[pane]; }
    // The file whose tests a pane's test list shows; empty when none.
    const QString& listedFile(Pane pane) const { return m_listed[pane]; }
    // The places of the drive lists, in their order.
    const QStringList& places() const { return m_places; }
    HelpWindow* helpWindow() const { return m_help.data(); }

private:
    void buildPane(Pane pane, QWidget* box);
    void fillPlaces();
    void fileChosen(Pane pane, int row);
    void treeMoved(Pane pane);
    void fillFiles(Pane pane);
    void fillTests(Pane pane, const QString& path);
    QString selectedTest(Pane pane) const;
    int placeOf(const QString& dir) const;

    ProgramState& m_state;
    UserInteraction& m_ui;
    QComboBox* m_drive[2] = {};
    QTreeView* m_tree[2] = {};
    QFileSystemModel* m_model[2] = {};
    QListWidget* m_files[2] = {};
    QListWidget* m_tests[2] = {};
    QString m_dir[2];
    QString m_listed[2];
    int m_placeIndex[2] = {-1, -1};
    QStringList m_places;
    int m_option = 0;
    bool m_moving = false; // the window itself moves a tree or a list
    QPointer<HelpWindow> m_help;
};

} // namespace tobrin
