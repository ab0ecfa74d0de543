// Writes random reports and the tables they must give, for the command-line
// tests to run the program on: DIR/N.txt is a report, DIR/N.out its table.
// Every tenth report is large, so that its section runs across many reads
// of the pipe.
//
// usage: randrep SEED COUNT DIR

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "randrep.h"
#include "ref.h"

namespace {

bool put(const std::string &path, const std::string &s) {
  std::FILE *f = std::fopen(path.c_str(), "wb");
  if (f == nullptr)
    return false;
  bool ok = std::fwrite(s.data(), 1, s.size(), f) == s.size();
  return std::fclose(f) == 0 && ok;
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 4) {
    std::fputs("usage: randrep SEED COUNT DIR\n", stderr);
    return 2;
  }
  std::mt19937 rng(static_cast<std::mt19937::result_type>(
      std::strtoul(argv[1], nullptr, 10)));
  long count = std::strtol(argv[2], nullptr, 10);
  std::string dir = argv[3];
  for (long i = 0; i < count; i++) {
    std::string report =
        i % 10 == 9 ? randreport(rng, 4000, false) : randreport(rng, 30);
    std::string base = dir + "/" + std::to_string(i);
    if (!put(base + ".txt", report) ||
        !put(base + ".out", ref::table(report))) {
      std::perror(("randrep: " + base).c_str());
      return 1;
    }
  }
  return 0;
}
