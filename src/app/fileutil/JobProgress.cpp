/*
 * Gives a long file job a progress box that can stop it. runFileJob hands the job a callback and
 * turns its exceptions into messages; the callback creates the box late, redraws it at intervals
 * and returns false once Cancel was pressed.
 */
#include "fileutil/JobProgress.h"

#include "common/BusyCursor.h"
#include "interaction/UserInteraction.h"

#include <QApplication>
#include <QProgressDialog>

#include <algorithm>
#include <limits>

namespace tobrin {

namespace {
// Steps are counted in whole numbers that fit the box's range.
int clampStep(qint64 n) {
    return static_cast<int>(std::clamp<qint64>(n, 0, std::numeric_limits<int>::max()));
}
// Calls that come sooner than this after the last redraw only read the cancel flag, so frequent
// reports cost little.
constexpr qint64 kRedrawMs = 50;
} // namespace

JobProgress::JobProgress(QWidget* parent, QString label)
    : m_parent(parent), m_label(std::move(label)) {
    m_clock.start();
}

JobProgress::~JobProgress() {
    // Null when the box never appeared or its parent deleted it first; the delete then does
    // nothing.
    delete m_box.data();
}

fileutil::Progress JobProgress::callback() {
    return [this](qint64 done, qint64 total) { return report(done, total); };
}

bool JobProgress::report(qint64 done, qint64 total) {
    const qint64 now = m_clock.elapsed();
    if (now < kShowAfterMs)
        return true;
    if (!m_box) {
        m_box =
            new QProgressDialog(m_label, QStringLiteral("Cancel"), 0, clampStep(total), m_parent);
        m_box->setObjectName(QStringLiteral("frmProgress"));
        m_box->setAccessibleName(m_label);
        m_box->setWindowModality(Qt::WindowModal);
        m_box->setMinimumDuration(0);
        m_box->setAutoClose(false);
        m_box->setAutoReset(false);
        m_box->show();
    } else if (now - m_lastUpdate < kRedrawMs) {
        return !m_box->wasCanceled();
    }
    m_lastUpdate = now;
    m_box->setMaximum(clampStep(total));
    m_box->setValue(clampStep(done));
    // The job holds up the event loop, so without this a click on Cancel would not be noticed.
    QApplication::processEvents();
    return !m_box->wasCanceled();
}

bool runFileJob(QWidget* window, UserInteraction& ui, const QString& label,
                const std::function<void(const fileutil::Progress&)>& job) {
    BusyCursor busy;
    JobProgress progress(window, label);
    try {
        job(progress.callback());
        return true;
    } catch (const fileutil::Cancelled&) {
        return false;
    } catch (const fileutil::Refused& e) {
        // The normal pointer returns before the message waits for the user.
        busy.restore();
        ui.inform(e.message());
    } catch (const DbError& e) {
        busy.restore();
        ui.error(e.message());
    }
    return false;
}

} // namespace tobrin
