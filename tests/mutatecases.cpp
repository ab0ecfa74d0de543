// The cases that tests/mutate must read right, with the edits it makes of
// them in mutatecases.out. Never built: only read.
#include <array>
#include <cassert>
#define INRANGE(x, lowest, highest)                                            \
  ((x) >= (lowest) && (x) <= (highest) && (x) != 1000 && (x) == (x) + 0)

namespace {

/* A comment over lines: a < b, f(x);
   c == 2, and 3 >= d. */
constexpr int kwidths[4] = {1, 2, 3, 4};
static_assert(kwidths[0] < 2);
static_assert(kwidths[1] > 0 && kwidths[2] > 0 && kwidths[3] > 0,
              "and its message, 7");
char grid[2][3];

template <typename T, std::size_t n> bool small(const std::array<T, n> &a) {
  return a.size() < n && n >= 2;
}

struct span {
  int *p;
  unsigned len;
  bool operator==(const span &) const = default;
};

int shifts(int v, span *s) {
  v <<= 2;
  v >>= 1;
  return (v << 3) + (v >> 1) + s->p[0] + (s->len > 1'000);
}

const char *words(char c) {
  if (c == '<' || c != '"')
    return "x < 10, f(y); // no comment";
  return R"(raw < 1
and "over" lines == 2)";
}

double notints(double x) {
  return x * 1.5 + 1e3 + .5 + 10.0f + 0x1p4;
}

unsigned long bases() {
  return 0xff + 0x00FF + 017 + 0b101 + 10u + 1ull + 0 + 0u + 0x0 + int64_t{7};
}

int calls(int v, span *s) {
  assert(v > 0);
  shifts(v, s);
  s->p[0] = shifts(v, s);
  if (v != 0)
    words('a'); // a body alone
  for (int i = -1; i < v; i++)
    std::printf("%d", i);
  std::printf("%d %d %d %d\n", shifts(v, s), shifts(v + 1, s), shifts(v + 2, s),
              v);
  return shifts(v, s);
}

} // namespace
