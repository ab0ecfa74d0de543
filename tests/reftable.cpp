// Prints the table that the independent reading in ref.h gives for the
// report in FILE: what tolvane must print for it.
//
// usage: reftable FILE

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "ref.h"

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fputs("usage: reftable FILE\n", stderr);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::string report((std::istreambuf_iterator<char>(in)),
                     std::istreambuf_iterator<char>());
  if (in.bad() || !in.is_open()) {
    std::perror((std::string("reftable: ") + argv[1]).c_str());
    return 1;
  }
  std::string t = ref::table(report);
  return std::fwrite(t.data(), 1, t.size(), stdout) == t.size() &&
                 std::fflush(stdout) == 0
             ? 0
             : 1;
}
