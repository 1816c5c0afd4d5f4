#pragma once
// A batch job on a worker thread, so that the window stays usable while it
// runs: progress while it runs, Cancel that stops it after the blocks in
// progress, and the result or the reason it failed when it ends.
//
// The worker writes its result (or its failure) and then posts its
// completion with the job's generation. A completion that arrives after the
// job was already collected (by stop(), which waits for it) finds a newer
// generation and does nothing; one posted to a runner that is gone is
// dropped by Qt.

#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "batch/batch.h"

class QTimer;

namespace zq::batchui {

class JobRunner : public QObject {
    Q_OBJECT

  public:
    explicit JobRunner(QObject* parent);
    // Cancels a running job and waits for its blocks in progress (a few
    // milliseconds); emits nothing.
    ~JobRunner() override;

    bool running() const { return worker_.joinable(); }

    // Starts `job` (not while running()). progressed() follows every 50 ms,
    // finished() once at the end.
    void start(const batch::Job& job);
    // Asks the running job to stop after its blocks in progress; finished()
    // follows when they are done.
    void cancel();
    bool cancelRequested() const;
    // Cancels a running job and waits for it; finished() is emitted before
    // this returns. Nothing happens when no job runs.
    void stop();

    // Stays done so far over all pairs of the last job.
    std::uint64_t staysDone() const;

    // After finished(): the result, whole or cancelled, or null when the job
    // failed; failure() then says why, in words for the window.
    std::unique_ptr<batch::BatchResult> takeResult() { return std::move(result_); }
    const QString& failure() const { return failure_; }

  signals:
    void progressed(std::uint64_t staysDone);
    void finished();

  private:
    void collect(std::uint64_t generation);
    void joinAndFinish();

    std::thread worker_;
    std::uint64_t generation_ = 0;
    std::unique_ptr<batch::Control> control_;
    // Written by the worker before it posts its completion, read after the join.
    std::unique_ptr<batch::BatchResult> result_;
    std::string error_;
    QString failure_;
    QTimer* progressTimer_;
};

}  // namespace zq::batchui
