#include "logtype.h"

#include <charconv>
#include <cstdint>

namespace {

bool take(std::string_view *t, std::string_view p) {
  if (!t->starts_with(p))
    return false;
  t->remove_prefix(p.size());
  return true;
}

// Takes ",N", a decimal count of at least lo, from the front of *t, if it
// is there.
bool takecount(std::string_view *t, std::uint32_t lo) {
  if (t->size() < 2 || (*t)[0] != ',')
    return false;
  std::uint32_t n = 0;
  auto r = std::from_chars(t->data() + 1, t->data() + t->size(), n);
  auto len = static_cast<std::size_t>(r.ptr - t->data());
  if (r.ec != std::errc{} || len == 1 || n < lo)
    return false;
  t->remove_prefix(len);
  return true;
}

// A devstat page: 0 to 255, decimal or after 0x.
bool ispage(std::string_view t) {
  int base = take(&t, "0x") ? 16 : 10;
  unsigned n = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), n, base);
  return r.ec == std::errc{} && r.ptr == t.data() + t.size() && n <= 255;
}

bool isreading(std::string_view t) {
  for (std::string_view w :
       {"error", "selftest", "selective", "directory", "directory,g",
        "directory,s", "background", "scttemp", "scttempsts", "scttemphist",
        "scterc", "devstat", "defects", "sataphy", "sasphy", "ssd"})
    if (t == w)
      return true;
  if (take(&t, "error"))
    return takecount(&t, 1) && t.empty();
  if (take(&t, "defects"))
    return takecount(&t, 0) && t.empty();
  if (take(&t, "devstat,"))
    return ispage(t);
  if (take(&t, "xerror")) {
    takecount(&t, 1);
    return t.empty() || t == ",error";
  }
  if (take(&t, "xselftest")) {
    takecount(&t, 1);
    return t.empty() || t == ",selftest";
  }
  return false;
}

// The types that write to the drive or print raw pages: known, so that they
// are left out like smartctl's other options, not refused.
bool isnever(std::string_view t) {
  for (std::string_view w : {"sataphy,reset", "sasphy,reset", "tapealert",
                             "tapedevstat", "zdevstat"})
    if (t == w)
      return true;
  for (std::string_view p :
       {"scttempint,", "scterc,", "gplog,", "smartlog,", "nvmelog,"})
    if (t.starts_with(p) && t.size() > p.size())
      return true;
  return false;
}

} // namespace

logcheck checklog(std::string_view t) {
  if (isreading(t))
    return logcheck::reads;
  return isnever(t) ? logcheck::never : logcheck::none;
}
