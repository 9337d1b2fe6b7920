// A 64 KiB tmpfs on a folder for as long as the guard lives: a disk that fills up after a few
// writes. Mounting needs root; Mounted() tells whether it worked, so that a test can skip.
#pragma once

#include <QString>

namespace korvalen::test {

class SmallDisk
{
public:
    // Makes the folder if need be and mounts the tmpfs on it.
    explicit SmallDisk(const QString &folder);
    // Detaches the tmpfs (it goes once nothing holds a file open on it).
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool Mounted() const { return mounted_; }
    QString Path() const { return folder_; }

private:
    QString folder_;
    bool mounted_ = false;
};

} // namespace korvalen::test
