// A fault injector for the file seam: counts every call of the file layer, makes the Nth one
// fail with a chosen error, and remembers what it saw. Installed for its lifetime.
#pragma once

#include "common/FileOps.h"

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <functional>
#include <map>
#include <string>
#include <utility>

namespace korvalen::test {

class FaultPlan final : public fileops::FaultInjector
{
public:
    // `failAt` 0 fails nothing.
    explicit FaultPlan(int failAt = 0, int error = ENOSPC)
        : failAt_(failAt)
        , error_(error)
        , previous_(fileops::SetFaultInjector(this))
    {
    }
    ~FaultPlan() override { fileops::SetFaultInjector(previous_); }
    FaultPlan(const FaultPlan &) = delete;
    FaultPlan &operator=(const FaultPlan &) = delete;

    int Before(fileops::Call call, const QByteArray &path) override
    {
        ++calls_;
        ++byCall_[fileops::CallName(call)];
        if (BeforeEach)
            BeforeEach();
        if (calls_ != failAt_)
            return 0;
        fired_ = std::string(fileops::CallName(call)) + " " + path.toStdString();
        return error_;
    }
    void Uncovered(const char *what) override { ++uncovered_[what]; }
    bool SkipSync() const override { return true; }

    // Stops failing (the calls are still counted).
    void Disarm() { failAt_ = 0; }

    int Calls() const { return calls_; }
    bool Fired() const { return !fired_.empty(); }
    // "write /tmp/.../4chAbc123.tmp": the call that was made to fail.
    const std::string &FiredAt() const { return fired_; }
    const std::map<std::string, int> &ByCall() const { return byCall_; }
    const std::map<std::string, int> &UncoveredCalls() const { return uncovered_; }

    // Runs before every call, before it is counted as failed or not.
    std::function<void()> BeforeEach;

private:
    int failAt_;
    int error_;
    fileops::FaultInjector *previous_;
    int calls_ = 0;
    std::string fired_;
    std::map<std::string, int> byCall_;
    std::map<std::string, int> uncovered_;
};

// The end of a run at a boundary between two calls of the file layer, as a kill leaves the
// files: from the `at`th counted call on nothing reaches the disk any more (every call fails and
// does nothing), so the program's own reactions after that point change nothing either. The
// write at that boundary can instead be torn: its first half arrives. NextStart() lets the
// program's next start run without faults.
class CrashPlan final : public fileops::FaultInjector
{
public:
    using Filter = std::function<bool(fileops::Call call, const QByteArray &path)>;

    // `counted` chooses the calls that count (all when empty); `tear` the writes torn rather
    // than not made (none when empty).
    explicit CrashPlan(int at, Filter tear = {}, Filter counted = {})
        : at_(at)
        , tear_(std::move(tear))
        , counted_(std::move(counted))
        , previous_(fileops::SetFaultInjector(this))
    {
    }
    ~CrashPlan() override { fileops::SetFaultInjector(previous_); }
    CrashPlan(const CrashPlan &) = delete;
    CrashPlan &operator=(const CrashPlan &) = delete;

    int Before(fileops::Call call, const QByteArray &path) override
    {
        if (ended_)
            return EIO;
        if (counted_ && !counted_(call, path))
            return 0;
        if (++calls_ != at_)
            return 0;
        ended_ = true;
        at_ = 0;
        tearing_ = call == fileops::Call::Write && tear_ && tear_(call, path);
        endedAt_ = std::string(tearing_ ? "in the middle of " : "before ") +
                   fileops::CallName(call) + " " + path.toStdString();
        return EIO;
    }
    size_t BytesBeforeFailing(size_t size) override
    {
        const bool tear = std::exchange(tearing_, false);
        return tear ? size / 2 : 0;
    }
    bool SkipSync() const override { return true; }

    void NextStart() { ended_ = false; }

    bool Ended() const { return !endedAt_.empty(); }
    // "in the middle of write /tmp/.../run1.4ch": where the run ended.
    const std::string &EndedAt() const { return endedAt_; }
    bool Torn() const { return Ended() && endedAt_.starts_with("in the middle"); }
    int Calls() const { return calls_; }

private:
    int at_;
    Filter tear_;
    Filter counted_;
    fileops::FaultInjector *previous_;
    int calls_ = 0;
    bool ended_ = false;
    bool tearing_ = false;
    std::string endedAt_;
};

// A scratch folder for loops that make and remove thousands of small files: in memory when the
// machine offers a folder there, else in the temporary folder. Removed afterwards.
class ScratchDir
{
public:
    ScratchDir()
        : memory_(QStringLiteral("/dev/shm/korvalen-faults-XXXXXX"))
        , disk_(QDir::tempPath() + QStringLiteral("/korvalen-faults-XXXXXX"))
    {
    }
    QString Path() const { return memory_.isValid() ? memory_.path() : disk_.path(); }

private:
    QTemporaryDir memory_;
    QTemporaryDir disk_;
};

} // namespace korvalen::test
