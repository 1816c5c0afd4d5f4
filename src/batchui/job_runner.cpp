/*
 * Runs one batch job at a time on a std::thread and reports back on the runner's own thread.
 * start() creates a fresh Control shared with the worker. The worker stores a result or an error
 * message and then queues collect(). Either stop() or collect() joins the worker, stops the
 * progress timer and emits finished(). A generation counter ties each queued completion to its own
 * job.
 */
#include "batchui/job_runner.h"

#include <QTimer>
#include <new>
#include <system_error>

namespace zq::batchui {

JobRunner::JobRunner(QObject* parent) : QObject(parent), progressTimer_(new QTimer(this)) {
    progressTimer_->setInterval(50);
    // The running() check skips ticks when no worker is joinable.
    connect(progressTimer_, &QTimer::timeout, this, [this] {
        if (running()) emit progressed(staysDone());
    });
}

JobRunner::~JobRunner() {
    // Without a joinable worker there is nothing to cancel, and control_ may still be null.
    if (!worker_.joinable()) return;
    control_->cancel = true;
    worker_.join();
}

void JobRunner::start(const batch::Job& job) {
    if (running()) return;
    // A new Control per job keeps an old job's cancel flag and counter out of this one. The worker
    // holds a raw pointer to it, which stays valid because only the next start replaces control_,
    // and start returns early while running().
    control_ = std::make_unique<batch::Control>();
    result_.reset();
    error_.clear();
    failure_.clear();
    // Captured by value, so each completion names the job that posted it even after later starts.
    const std::uint64_t generation = ++generation_;
    worker_ = std::thread([this, job, control = control_.get(), generation] {
        try {
            result_ = std::make_unique<batch::BatchResult>(batch::RunBatch(job, control));
        } catch (const std::bad_alloc&) {
            error_ = "メモリが足りません。滞在数、設定の数またはスレッド数を減らしてください。";
        } catch (const std::system_error& e) {
            error_ = std::string("システムがスレッドを用意できません (") + e.what() +
                     ")。スレッド数を減らしてください。";
        } catch (const std::exception& e) {
            error_ = e.what();
        }
        // Runs on the runner's thread; dropped if the runner is gone by then.
        QMetaObject::invokeMethod(
            this, [this, generation] { collect(generation); }, Qt::QueuedConnection);
    });
    progressTimer_->start();
}

void JobRunner::cancel() {
    if (running()) control_->cancel = true;
}

bool JobRunner::cancelRequested() const {
    return control_ && control_->cancel;
}

std::uint64_t JobRunner::staysDone() const {
    return control_ ? control_->staysDone.load() : 0;
}

void JobRunner::stop() {
    if (!running()) return;
    control_->cancel = true;
    joinAndFinish();
}

void JobRunner::collect(std::uint64_t generation) {
    // A job already collected by stop() has an older generation: joining
    // here would wait for the job running now.
    if (generation != generation_ || !running()) return;
    joinAndFinish();
}

void JobRunner::joinAndFinish() {
    worker_.join();
    progressTimer_->stop();
    // A failed job leaves result_ null, so failure_ takes the worker's message; a job that
    // succeeds leaves failure_ empty, as cleared in start().
    if (!result_) failure_ = QString::fromStdString(error_);
    emit finished();
}

}  // namespace zq::batchui
