#pragma once

#include "fileutil/FileJobs.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include <functional>

class QProgressDialog;
class QWidget;

namespace tobrin {

class UserInteraction;

// Progress of one long file job (an import, a test copy) for a window: after
// the job has run for a second a progress box with Cancel appears over
// `parent`; a shorter job shows nothing. The box tells the job to stop when
// Cancel is pressed. It is no question to the user, only a way to stop.
class JobProgress {
public:
    static constexpr int kShowAfterMs = 1000;

    JobProgress(QWidget* parent, QString label);
    ~JobProgress();
    JobProgress(const JobProgress&) = delete;
    JobProgress& operator=(const JobProgress&) = delete;

    // The callback to hand the job; valid while this object lives.
    fileutil::Progress callback();

private:
    bool report(qint64 done, qint64 total);

    QWidget* m_parent;
    QString m_label;
    QElapsedTimer m_clock;
    qint64 m_lastUpdate = 0;
    QPointer<QProgressDialog> m_box;
};

// Runs one file job of a window with the busy pointer and a JobProgress
// labelled `label`. A cancel ends it quietly (the job left nothing made); a
// refusal is told, any other failure shows its text. True when the job ran to
// its end; the pointer and the progress box are gone again when this returns.
bool runFileJob(QWidget* window, UserInteraction& ui, const QString& label,
                const std::function<void(const fileutil::Progress&)>& job);

} // namespace tobrin
