// lunker_moon_table FILE: the build's own program, which writes the table of
// the moon's quarter instants (tools/query/moon_instants.h) to FILE as C++,
// every value in hexadecimal, exactly as ComputeQuarterInstant gives it.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/query/moon_instants.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: lunker_moon_table FILE\n");
    return 2;
  }
  // Written beside FILE and put in its place whole: a build stopped half-way
  // leaves no half a table.
  const std::string path = argv[1], partial = path + ".partial";
  std::FILE* out = std::fopen(partial.c_str(), "w");
  if (out == nullptr) {
    std::fprintf(stderr, "lunker_moon_table: %s: %s\n", partial.c_str(), std::strerror(errno));
    return 1;
  }
  std::fprintf(out,
               "// Written at build time by lunker_moon_table; not to be edited.\n"
               "#include \"tools/query/moon_instants.h\"\n\n"
               "namespace lunker {\n\n"
               "const double kQuarterInstants[2 * kTabledQuarters] = {\n");
  for (long q = -lunker::kTabledQuarters; q < lunker::kTabledQuarters; ++q)
    std::fprintf(out, "    %a,\n", lunker::ComputeQuarterInstant(q));
  std::fprintf(out, "};\n\n}  // namespace lunker\n");
  if (std::fclose(out) != 0 || std::rename(partial.c_str(), path.c_str()) != 0) {
    std::fprintf(stderr, "lunker_moon_table: %s: %s\n", path.c_str(), std::strerror(errno));
    return 1;
  }
  return 0;
}
