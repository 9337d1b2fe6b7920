// A fault injector for the file seam: counts every call of the file layer, makes the Nth one
// fail with a chosen error, and remembers what it saw. Installed for its lifetime.
#pragma once

#include "app/common/FileOps.h"

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <functional>
#include <map>
#include <string>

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
