// Sets a re-entry flag for the length of a scope and clears it however the scope ends (also
// when a yield in the middle throws).
#pragma once

namespace korvalen {

class FlagGuard
{
public:
    explicit FlagGuard(bool &flag)
        : flag_(flag)
    {
        flag_ = true;
    }
    ~FlagGuard() { flag_ = false; }
    FlagGuard(const FlagGuard &) = delete;
    FlagGuard &operator=(const FlagGuard &) = delete;

private:
    bool &flag_;
};

} // namespace korvalen
