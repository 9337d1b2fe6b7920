// A clock the test sets and moves.
#pragma once

#include "common/Seams.h"

namespace korvalen::test {

class FakeClock final : public Clock
{
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 3, 5), QTime(9, 7, 3)))
        : now_(std::move(start))
    {
    }
    QDateTime Now() const override { return now_; }
    void Set(const QDateTime &t) { now_ = t; }
    void Advance(int seconds) { now_ = now_.addSecs(seconds); }

private:
    QDateTime now_;
};

} // namespace korvalen::test
