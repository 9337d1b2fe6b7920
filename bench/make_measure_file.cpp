// Writes a made-up measurement file of N records (bench/GeneratedFile.h), for measuring whole
// commands on files of a chosen size (bench/measure_csv_export.sh).
//
//   korvalen_make_measure_file RECORDS OUT [--channels 8]
#include "GeneratedFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc != 3 && !(argc == 5 && std::strcmp(argv[3], "--channels") == 0)) {
        std::fprintf(stderr, "usage: %s RECORDS OUT [--channels 8]\n", argv[0]);
        return 2;
    }
    korvalen::generated::FileOptions options;
    options.Records = std::atoi(argv[1]);
    if (argc == 5)
        options.Channels = std::atoi(argv[4]) == 8 ? 8 : 4;
    if (options.Records < 0 ||
        !korvalen::generated::WriteFile(QString::fromLocal8Bit(argv[2]), options)) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
