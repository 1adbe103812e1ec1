#pragma once

#include "formats/Interchange.h"
#include "interaction/UserInteraction.h"

#include <QDialog>
#include <QStringList>

class QComboBox;
class QPushButton;
class QRadioButton;

namespace tobrin {

// Writes the questions of the open bank, all of them or one test's, in the
// format of another tool. Modal; it asks for the file to write when "Export"
// is pressed, then shows what was written and left out, and closes.
class FrmExport : public QDialog {
    Q_OBJECT
public:
    // `tests` are the bank's tests; `test` is chosen at first when it is one
    // of them (the test the editor shows).
    FrmExport(UserInteraction& ui, QString bankPath, const QStringList& tests, const QString& test,
              QWidget* parent = nullptr);

    static constexpr const char* kCaption = "Tobrin: Export Questions";
    static constexpr const char* kSaveTitle = "Export Questions";
    static constexpr const char* kAllFiles = "All files (*)";
    // Followed by the path.
    static constexpr const char* kBankItself =
        "A question bank cannot be replaced by an export of its questions. Choose another "
        "file:\n";
    static constexpr const char* kReplace = "%1 already exists.\n\nDo you want to replace it?";

    // ---- Controls; each one's objectName is its member name ---------------------------
    QComboBox* cmbFormat = nullptr; // the formats that can be written
    QRadioButton* optWhole = nullptr;
    QRadioButton* optTest = nullptr;
    QComboBox* cmbTest = nullptr;
    QPushButton* cmdExport = nullptr;
    QPushButton* cmdCancel = nullptr;

    interchange::Format format() const;
    void setFormat(interchange::Format format);
    // The test to write; empty for the whole file.
    QString chosenTest() const;

    // "Export": asks for the file, writes it and shows the summary.
    void exportCommand();

private:
    // Asks for the file to write; empty when the command ends.
    QString askForTarget(interchange::Format format);

    UserInteraction& m_ui;
    QString m_bank;
};

} // namespace tobrin
