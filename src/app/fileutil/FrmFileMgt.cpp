/*
 * Copies tests between question-bank files, copies whole files and deletes tests, using a source
 * and a destination pane built alike. In each pane a place leads to a folder, setDirectory() lists
 * its files, and choosing a file lists its tests through fillTests(). The commands act on
 * m_listed, the file whose tests are shown, which can lie outside the folder now displayed.
 * m_moving mutes the selection signals while the code itself updates the widgets. New files go to
 * the destination pane's folder, m_dir[Destination].
 */
#include "fileutil/FrmFileMgt.h"

#include "common/Accessibility.h"
#include "common/BusyCursor.h"
#include "common/Centring.h"
#include "common/Controls.h"
#include "common/HelpWindow.h"
#include "common/ProgramIcon.h"
#include "fileutil/JobProgress.h"
#include "fileutil/TestCopy.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTextBrowser>
#include <QTreeView>
#include <QVBoxLayout>

namespace tobrin {

using namespace controls;

namespace {

bool readableFolder(const QString& path) {
    const QFileInfo info(path);
    // On Unix a folder also needs the execute permission before its entries can be reached, so
    // being readable is not enough.
    return info.isDir() && info.isReadable() && info.isExecutable();
}

// Whether `dir` is `place` or lies inside it.
bool inside(const QString& dir, const QString& place) {
    // The root needs its own case: adding a slash to it would give "//", which no cleaned path
    // below it starts with.
    if (place == QLatin1String("/"))
        return dir.startsWith(u'/');
    // The slash keeps siblings apart: "/data/bank2" is not inside "/data/bank", but
    // "/data/bank/old" is.
    return dir == place || dir.startsWith(place + u'/');
}

const QUrl kHelpPage(QStringLiteral("qrc:/help/authoring/fileutil.md"));

} // namespace

FrmFileMgt::FrmFileMgt(ProgramState& state, UserInteraction& ui, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_state(state),
      m_ui(ui) {
    setObjectName(QStringLiteral("frmFileMgt"));
    setWindowTitle(text(kCaption));
    setAccessibleName(windowTitle());
    setWindowIcon(programIcon());
    setModal(true);
    centreOnFirstShow(this);
    // Must come before buildPane(), which copies m_places into each drive box; from then on an
    // index in the box is also an index in m_places.
    fillPlaces();

    // The two panes.
    auto* source = new QGroupBox(QStringLiteral("Select Test to Copy:"), this);
    source->setObjectName(QStringLiteral("fraSource"));
    source->setAccessibleName(spoken(source->title()));
    auto* destination = new QGroupBox(QStringLiteral("Select Destination Path\\File:"), this);
    destination->setObjectName(QStringLiteral("fraDestination"));
    destination->setAccessibleName(spoken(destination->title()));
    // Fills the per-pane widget arrays, so it has to run before the named members below are taken
    // from them and before setDirectory() is called.
    buildPane(Source, source);
    buildPane(Destination, destination);
    Drive1 = m_drive[Source];
    Dir1 = m_tree[Source];
    File1 = m_files[Source];
    List1 = m_tests[Source];
    Drive2 = m_drive[Destination];
    Dir2 = m_tree[Destination];
    File2 = m_files[Destination];
    List2 = m_tests[Destination];

    // Copy options and commands.
    fraCopy = new QGroupBox(QStringLiteral("Copy Options"), this);
    fraCopy->setObjectName(QStringLiteral("fraCopy"));
    fraCopy->setAccessibleName(QStringLiteral("Copy Options"));
    auto* options = new QVBoxLayout(fraCopy);
    for (int i = 0; i < 3; ++i) {
        optcopy[i] = new QRadioButton(text(kCopyCaptions[i]), fraCopy);
        optcopy[i]->setObjectName(QStringLiteral("optcopy(%1)").arg(i));
        optcopy[i]->setAccessibleName(spoken(optcopy[i]->text()));
        options->addWidget(optcopy[i]);
        // Switching options toggles two buttons, one off and one on; the one going on makes the
        // choice.
        connect(optcopy[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                chooseOption(i);
        });
    }
    txtNewFile = new QLineEdit(fraCopy);
    txtNewFile->setObjectName(QStringLiteral("txtNewFile"));
    txtNewFile->setAccessibleName(QStringLiteral("New File Name (no extension)"));
    lblNewFile = label(QStringLiteral("New File Name (no extension)"), fraCopy);
    lblNewFile->setObjectName(QStringLiteral("lblNewFile"));
    lblNewFile->setBuddy(txtNewFile);
    options->addSpacing(6);
    options->addWidget(lblNewFile);
    options->addWidget(txtNewFile);
    options->addStretch();

    cmdCopy = button(QStringLiteral("cmdCopy"), QStringLiteral("&Copy"), this);
    cmdDelTest = button(QStringLiteral("cmdDelTest"), QStringLiteral("&Delete Test"), this);
    cmdQuit = button(QStringLiteral("cmdQuit"), QStringLiteral("&Quit"), this);
    connect(cmdCopy, &QPushButton::clicked, this, &FrmFileMgt::copyCommand);
    connect(cmdDelTest, &QPushButton::clicked, this, &FrmFileMgt::deleteCommand);
    // Escape is the dialog's own reject, as Quit.
    connect(cmdQuit, &QPushButton::clicked, this, &QDialog::reject);

    menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    mnuHelp = menuBar->addAction(QStringLiteral("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuHelp->setShortcut(QKeySequence(Qt::Key_F1));
    mnuHelp->setShortcutContext(Qt::WindowShortcut);
    addAction(mnuHelp); // F1 works wherever the focus is in the window
    connect(mnuHelp, &QAction::triggered, this, &FrmFileMgt::helpCommand);

    auto* commands = new QVBoxLayout;
    commands->addWidget(fraCopy);
    commands->addWidget(cmdCopy);
    commands->addWidget(cmdDelTest);
    commands->addStretch();
    commands->addWidget(cmdQuit);

    auto* panes = new QVBoxLayout;
    panes->addWidget(source);
    panes->addWidget(destination);

    auto* layout = new QHBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addLayout(panes, 1);
    layout->addLayout(commands);

    optcopy[0]->setChecked(true);
    chooseOption(0);

    // Both panes start in the application directory.
    for (Pane pane : {Source, Destination})
        setDirectory(pane, m_state.paths.dataDir);
    resize(960, 640);
}

// Builds the list of places as clean absolute paths without duplicates, in the order home,
// application directory, root, then other volumes. If home and the application directory are the
// same folder, it appears once.
void FrmFileMgt::fillPlaces() {
    auto add = [this](const QString& path) {
        const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
        if (!clean.isEmpty() && !m_places.contains(clean))
            m_places << clean;
    };
    add(QDir::homePath());
    add(m_state.paths.dataDir);
    add(QDir::rootPath());
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        // Only volumes a user keeps files on: skip the system's own mounts.
        if (!volume.isValid() || !volume.isReady())
            continue;
        // The root was added above. The other tests compare plain prefixes, so a volume mounted at
        // "/boot/efi" is skipped along with "/boot".
        const QString root = volume.rootPath();
        if (root == QLatin1String("/") || root.startsWith(QLatin1String("/proc")) ||
            root.startsWith(QLatin1String("/sys")) || root.startsWith(QLatin1String("/dev")) ||
            root.startsWith(QLatin1String("/run")) || root.startsWith(QLatin1String("/boot")) ||
            root.startsWith(QLatin1String("/snap")))
            continue;
        add(root);
    }
}

// Creates one pane's widgets and stores them under the pane's index, which is how the other
// methods reach them. The object names end in the pane's value plus one.
void FrmFileMgt::buildPane(Pane pane, QWidget* box) {
    const QString n = QString::number(pane + 1);
    auto* drive = new NamedComboBox(box);
    drive->setObjectName(QStringLiteral("Drive") + n);
    drive->setAccessibleName(pane == Source ? QStringLiteral("Source place")
                                            : QStringLiteral("Destination place"));
    for (const QString& place : m_places)
        drive->addItem(QDir::toNativeSeparators(place), place);

    auto* model = new QFileSystemModel(box);
    model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    // Rooted at the top of the file system so that index() can find any place; setDirectory() then
    // narrows the view to the chosen place.
    model->setRootPath(QDir::rootPath());
    auto* tree = new QTreeView(box);
    tree->setObjectName(QStringLiteral("Dir") + n);
    tree->setAccessibleName(pane == Source ? QStringLiteral("Source folder")
                                           : QStringLiteral("Destination folder"));
    tree->setModel(model);
    // Column 0 holds the folder name; the size, type and date columns are not needed for choosing
    // a folder.
    for (int c = 1; c < model->columnCount(); ++c)
        tree->hideColumn(c);
    tree->header()->hide();
    tree->setSelectionMode(QAbstractItemView::SingleSelection);

    auto* files = new QListWidget(box);
    files->setObjectName(QStringLiteral("File") + n);
    files->setAccessibleName(pane == Source ? QStringLiteral("Source files")
                                            : QStringLiteral("Destination files"));
    auto* tests = new QListWidget(box);
    tests->setObjectName(QStringLiteral("List") + n);
    tests->setAccessibleName(pane == Source ? QStringLiteral("Source tests")
                                            : QStringLiteral("Destination tests"));
    auto* testsCaption = label(QStringLiteral("Tests"), box);
    testsCaption->setBuddy(tests);

    m_drive[pane] = drive;
    m_tree[pane] = tree;
    m_model[pane] = model;
    m_files[pane] = files;
    m_tests[pane] = tests;

    auto* layout = new QGridLayout(box);
    layout->addWidget(drive, 0, 0);
    layout->addWidget(tree, 1, 0, 2, 1);
    layout->addWidget(files, 1, 1, 2, 1);
    layout->addWidget(testsCaption, 0, 2);
    layout->addWidget(tests, 1, 2, 2, 1);
    // The file names get the widest column: they are what is chosen here.
    // The columns share the pane's width by these shares alone, whatever
    // width each list would ask for.
    layout->setColumnStretch(0, 2);
    layout->setColumnStretch(1, 3);
    layout->setColumnStretch(2, 2);
    for (QWidget* w : std::initializer_list<QWidget*>{drive, tree, files, tests})
        w->setSizePolicy(QSizePolicy::Ignored, w->sizePolicy().verticalPolicy());
    // The minimum widths are multiples of a letter's width, so they grow with the font: with an
    // "x" 7 pixels wide they are 98, 168 and 98. They are needed because the Ignored policy above
    // disregards the lists' size hints.
    const int letter = files->fontMetrics().horizontalAdvance(QLatin1Char('x'));
    tree->setMinimumWidth(letter * 14);
    files->setMinimumWidth(letter * 24);
    tests->setMinimumWidth(letter * 14);

    // activated is sent for a user's choice and not for setCurrentIndex(), so setDirectory() can
    // update the box without coming back here. The tree and file signals below do fire for changes
    // made by code, which is why their handlers test m_moving.
    connect(drive, &QComboBox::activated, this,
            [this, pane](int index) { chooseDrive(pane, index); });
    connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this, pane] { treeMoved(pane); });
    connect(files, &QListWidget::currentRowChanged, this,
            [this, pane](int row) { fileChosen(pane, row); });
}

// Picks the longest place that contains the folder. With "/" and "/home/ann" in the list,
// "/home/ann/tests" matches both and gets "/home/ann", 9 characters against 1. Gives -1 when no
// place contains it.
int FrmFileMgt::placeOf(const QString& dir) const {
    int best = -1;
    for (int i = 0; i < m_places.size(); ++i)
        if (inside(dir, m_places.at(i)) &&
            (best < 0 || m_places.at(i).size() > m_places.at(best).size()))
            best = i;
    return best;
}

void FrmFileMgt::chooseDrive(Pane pane, int index) {
    if (index < 0 || index >= m_places.size())
        return;
    const QString place = m_places.at(index);
    if (!readableFolder(place)) {
        m_ui.message(text(kDriveNotAvailable), UserInteraction::Buttons::Ok,
                     UserInteraction::Icon::Warning);
        // The box already shows the refused place by now, so it is set back to the one
        // setDirectory() last recorded.
        m_drive[pane]->setCurrentIndex(m_placeIndex[pane]);
        return;
    }
    setDirectory(pane, place);
}

// Moves a pane to a folder and brings the drive box, the tree and the file list into line with it.
// The test list and m_listed are left alone, so a file opened earlier stays the one the commands
// use.
void FrmFileMgt::setDirectory(Pane pane, const QString& dir) {
    const QString clean = QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
    m_dir[pane] = clean;

    const int place = placeOf(clean);
    m_placeIndex[pane] = place;
    QTreeView* tree = m_tree[pane];
    QFileSystemModel* model = m_model[pane];
    // Setting the tree's current index would otherwise call treeMoved(), which would enter this
    // method again for the same pane.
    m_moving = true;
    m_drive[pane]->setCurrentIndex(place);
    // The tree shows just the folders below the place; with no matching place the invalid index
    // makes it show the model from its top.
    tree->setRootIndex(place >= 0 ? model->index(m_places.at(place)) : QModelIndex());
    const QModelIndex at = model->index(clean);
    tree->setCurrentIndex(at);
    tree->expand(at);
    tree->scrollTo(at);
    m_moving = false;
    // Called after the flag is cleared because fillFiles() sets and clears the same flag; inside
    // the guarded part it would end the guard early.
    fillFiles(pane);
}

void FrmFileMgt::treeMoved(Pane pane) {
    if (m_moving)
        return;
    const QModelIndex at = m_tree[pane]->currentIndex();
    if (at.isValid())
        setDirectory(pane, m_model[pane]->filePath(at));
}

void FrmFileMgt::fillFiles(Pane pane) {
    QListWidget* files = m_files[pane];
    const QStringList names =
        QDir(m_dir[pane]).entryList({text(kFilePattern)}, QDir::Files | QDir::Readable, QDir::Name);
    // Clearing and refilling can change the current row, which would open a file nobody chose.
    // Ending at row -1 means that a later choice of any file, even the first, counts as a change.
    m_moving = true;
    files->clear();
    files->addItems(names);
    files->setCurrentRow(-1);
    m_moving = false;
}

// True means that the name is in the list, not that its tests could be read; fillTests() reports a
// failed read itself.
bool FrmFileMgt::chooseFile(Pane pane, const QString& name) {
    const auto found = m_files[pane]->findItems(name, Qt::MatchExactly);
    if (found.isEmpty())
        return false;
    const int row = m_files[pane]->row(found.first());
    // Setting the row that is already current sends no signal, so the handler is called directly
    // in that case.
    if (m_files[pane]->currentRow() == row)
        fileChosen(pane, row); // chosen again: read anew
    else
        m_files[pane]->setCurrentRow(row);
    return true;
}

void FrmFileMgt::fileChosen(Pane pane, int row) {
    // Row -1 means no current file, and there would be no item to take a name from.
    if (m_moving || row < 0)
        return;
    fillTests(pane, QDir(m_dir[pane]).filePath(m_files[pane]->item(row)->text()));
}

void FrmFileMgt::fillTests(Pane pane, const QString& path) {
    QListWidget* tests = m_tests[pane];
    tests->clear();
    // Cleared before the read and set again only after it succeeds, so a non-empty m_listed goes
    // with a test list that was really read from that file. A failed read leaves both empty.
    m_listed[pane].clear();
    QStringList names;
    try {
        BusyCursor busy;
        names = fileutil::listTests(path);
    } catch (const DbError&) {
        m_ui.message(text(fileutil::kNotTbFile), UserInteraction::Buttons::Ok,
                     UserInteraction::Icon::Warning);
        return;
    }
    m_listed[pane] = path;
    tests->addItems(names);
}

QString FrmFileMgt::selectedTest(Pane pane) const {
    const auto selected = m_tests[pane]->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

// Entered from the option buttons and from code. When the button is not yet checked, checking it
// calls this method a second time through the toggled signal; that inner call finds it checked, so
// the recursion stops there.
void FrmFileMgt::chooseOption(int index) {
    m_option = index;
    if (!optcopy[index]->isChecked())
        optcopy[index]->setChecked(true);
    // Option 1 copies into the file listed in the destination pane, so it needs no new name;
    // options 0 and 2 create a file.
    const bool named = index != 1;
    lblNewFile->setVisible(named);
    txtNewFile->setVisible(named);
}

void FrmFileMgt::copyCommand() {
    const QString name = txtNewFile->text();
    if (m_option != 1 && name.isEmpty()) {
        m_ui.inform(text(kEnterName));
        return;
    }
    if (m_option == 1 && m_listed[Destination].isEmpty()) {
        m_ui.inform(text(kSelectDestination));
        return;
    }
    const QString source = m_listed[Source];
    const QString test = selectedTest(Source);
    // Built while the destination pane still shows the user's folder, since the end of this method
    // moves the pane elsewhere. Option 1 does not use it.
    const QString newPath = fileutil::newBankPath(m_dir[Destination], name);
    if (m_option != 1) {
        // A name already in use is the user's to change, said before any copy.
        const QFileInfo existing(newPath);
        // The link test also catches a link whose target is gone, which exists() reports as absent
        // although the name is taken.
        if (existing.exists() || existing.isSymLink()) {
            m_ui.inform(
                text(kNewFileExists)
                    .arg(existing.fileName(), QDir::toNativeSeparators(existing.absolutePath())));
            return;
        }
    }
    // Filled once a copy has succeeded. It is declared outside the block so that the message
    // appears after the progress and cursor objects are gone.
    QString done;
    {
        BusyCursor busy;
        JobProgress progress(this, QStringLiteral("Copying questions..."));
        try {
            switch (m_option) {
            case 0: {
                const auto copied = fileutil::copyTestToNewFile(
                    source, test, m_state.paths.templateShell(), newPath, progress.callback());
                done = text(kTestCopied)
                           .arg(test)
                           .arg(copied.questions)
                           .arg(QDir::toNativeSeparators(newPath));
                break;
            }
            case 1: {
                const auto copied =
                    fileutil::copyTest(source, test, m_listed[Destination], progress.callback());
                done = text(kTestCopied)
                           .arg(test)
                           .arg(copied.questions)
                           .arg(QDir::toNativeSeparators(m_listed[Destination]));
                break;
            }
            default:
                // Unlike the two test copies, this one takes no progress callback and returns no
                // question count for the message.
                fileutil::copyWholeFile(source, newPath);
                done =
                    text(kFileCopied)
                        .arg(QDir::toNativeSeparators(source), QDir::toNativeSeparators(newPath));
                break;
            }
        } catch (const fileutil::Cancelled&) {
            // Nothing was written.
        } catch (const fileutil::TestExists& e) {
            // A test of that name in the destination ends the command here.
            busy.restore();
            m_ui.inform(e.message());
            // Returning here skips the move below, so the destination pane stays in the user's
            // folder; the other handlers fall through to it.
            return;
        } catch (const fileutil::Refused& e) {
            // The cursor object outlives the handler, so the normal cursor is put back by hand
            // before the message is shown.
            busy.restore();
            m_ui.inform(e.message());
        } catch (const DbError& e) {
            busy.restore();
            m_ui.error(e.message());
        }
    }
    // The destination pane goes back to the application directory, where a
    // new file is listed; its test list keeps what it showed.
    setDirectory(Destination, m_state.paths.dataDir);
    // Still empty after a cancelled or failed copy, so no success is announced then.
    if (!done.isEmpty())
        m_ui.inform(done);
}

// Deletes from the destination pane's file and leaves the source pane alone. A selected test
// implies a listed file, because fillTests() clears both together.
void FrmFileMgt::deleteCommand() {
    const QString test = selectedTest(Destination);
    if (test.isEmpty()) {
        m_ui.inform(text(kNoDestinationTest));
        return;
    }
    if (!m_ui.confirm(text(kDeleteQuestion) + test))
        return;
    // The copy matters: fillTests() takes its path by reference and clears m_listed first, so
    // passing the member itself would empty the path before it is read.
    const QString file = m_listed[Destination];
    try {
        BusyCursor busy;
        fileutil::deleteTest(file, test);
    } catch (const DbError& e) {
        m_ui.error(e.message());
        return;
    }
    m_ui.inform(QStringLiteral("Test ") + test + QStringLiteral(" Deleted"));
    // Reads the file again so that the list shows what it now holds and the deleted test can't be
    // chosen again.
    fillTests(Destination, file);
}

void FrmFileMgt::helpCommand() {
    // Created at the first request and reused afterwards, so the page is loaded once. As a child
    // of this modal dialog it stays usable while the dialog is open.
    if (!m_help) {
        m_help = new HelpWindow(HelpWindow::Half::Testing, this);
        m_help->browser()->setSource(kHelpPage, QTextDocument::MarkdownResource);
    }
    m_help->show();
    m_help->raise();
    m_help->activateWindow();
}

} // namespace tobrin
