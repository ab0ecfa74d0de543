#include "args.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string_view>

#include "quote.h"
#include "values.h"

namespace {

// tolvane's own options, beside the letters of smartctl's.
constexpr char kata = 1;

enum argkind : unsigned char {
  knone, // takes no value
  kreq,  // takes one: after '=', or the next argument
  kopt,  // takes one only after '='
};

struct longopt {
  std::string_view name;
  char letter; // the short option it means, kata, or 0 for one ignored
  argkind arg;
};

// smartctl's long options, and tolvane's --ata, which getopt_long lets a
// caller shorten to any prefix that is no other's.
constexpr longopt klong[] = {
    {"abort", 0, knone},        {"all", 'a', knone},
    {"ata", kata, knone},       {"attributes", 'A', knone},
    {"badsum", 0, kreq},        {"capabilities", 'c', knone},
    {"captive", 0, knone},      {"copyright", 0, knone},
    {"device", 'd', kreq},      {"drivedb", 0, kreq},
    {"firmwarebug", 'F', kreq}, {"format", 0, kreq},
    {"get", 0, kreq},           {"health", 'H', knone},
    {"help", 'h', knone},       {"identify", 0, kopt},
    {"info", 'i', knone},       {"json", 0, kopt},
    {"license", 0, knone},      {"log", 'l', kreq},
    {"nocheck", 'n', kreq},     {"offlineauto", 0, kreq},
    {"presets", 0, kreq},       {"quietmode", 0, kreq},
    {"report", 0, kreq},        {"saveauto", 0, kreq},
    {"scan", 0, knone},         {"scan-open", 0, knone},
    {"set", 0, kreq},           {"smart", 0, kreq},
    {"test", 0, kreq},          {"tolerance", 'T', kreq},
    {"usage", 'h', knone},      {"vendorattribute", 'v', kreq},
    {"version", 'V', knone},    {"xall", 0, knone},
};

// smartctl's short options that take a value, and those that take none.
constexpr std::string_view kshortval = "bBdfFglnoPqrsStTv";
constexpr std::string_view kshort = "aAcChHijVxX?";

// The option that name, the text after "--" up to any '=', means: the one
// it spells, or else the only one it begins; null for none, or for several,
// with *several set.
const longopt *findlong(std::string_view name, bool *several) {
  const longopt *found = nullptr;
  *several = false;
  for (const longopt &o : klong) {
    if (o.name == name) {
      *several = false;
      return &o;
    }
    if (o.name.starts_with(name)) {
      *several = found != nullptr;
      found = &o;
    }
  }
  return *several ? nullptr : found;
}

// Tells the fault that fmt and a say, as printf would, unless one was
// found before: the first is the one told.
template <typename... T> void tell(cmdline *c, const char *fmt, T... a) {
  if (c->why[0] == '\0')
    std::snprintf(c->why, sizeof c->why, fmt, a...);
}

// Tells that the value v of the option opt is not what it must be.
void fault(cmdline *c, const char *opt, std::string_view v, const char *why) {
  char q[kquotelen];
  tell(c, "%s: %.*s %s", opt, static_cast<int>(fmtquote(q, v)), q, why);
}

bool isalnumc(char ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
         (ch >= '0' && ch <= '9');
}

// A value that smartctl cannot take for an option, that no shell or
// terminal would make more of, and that is made of alnum and the bytes of
// punct.
bool isword(std::string_view v, std::string_view punct) {
  return !v.empty() && v.size() <= kvalmax && v[0] != '-' &&
         std::all_of(v.begin(), v.end(), [punct](char ch) {
           return isalnumc(ch) || punct.find(ch) != std::string_view::npos;
         });
}

bool isoneof(std::string_view v, std::initializer_list<std::string_view> l) {
  return std::find(l.begin(), l.end(), v) != l.end();
}

// An exit status as smartctl takes one: 0 to 255, in at most three digits.
bool isstatus(std::string_view s) {
  unsigned n = 0;
  const char *end = s.data() + s.size();
  auto r = std::from_chars(s.data(), end, n);
  return s.size() <= 3 && r.ec == std::errc{} && r.ptr == end && n <= 255;
}

// MODE[,STATUS[,STATUS2]], as smartctl's -n takes it; never takes no
// status.
bool checkmode(cmdline *c, const char *opt, std::string_view v) {
  std::size_t comma = v.find(',');
  std::string_view mode = v.substr(0, comma);
  if (!isoneof(mode, {"never", "sleep", "standby", "idle"})) {
    fault(c, opt, mode, "is not a power mode");
    return false;
  }
  if (comma == std::string_view::npos)
    return true;
  if (mode == "never") {
    fault(c, opt, v, "has a status, which never does not take");
    return false;
  }
  std::string_view rest = v.substr(comma + 1);
  for (int n = 0;; n++) {
    std::size_t next = rest.find(',');
    if (n == 2) {
      fault(c, opt, v, "has more than two statuses");
      return false;
    }
    std::string_view s = rest.substr(0, next);
    if (!isstatus(s)) {
      fault(c, opt, s, "is not an exit status of 0 to 255");
      return false;
    }
    if (next == std::string_view::npos)
      return true;
    rest = rest.substr(next + 1);
  }
}

// ID,FORMAT[:BYTEORDER][,NAME], as smartctl's -v takes it: ID is 1 to 255,
// or N for all.
bool isvendorattr(std::string_view v) {
  if (!isword(v, ",:_()/"))
    return false;
  std::size_t comma = v.find(',');
  if (comma == std::string_view::npos || comma + 1 == v.size())
    return false;
  std::string_view id = v.substr(0, comma);
  return id == "N" || (isstatus(id) && id != "0" && id[0] != '0');
}

bool check(cmdline *c, char letter, const char *opt, std::string_view v) {
  switch (letter) {
  case 'd': {
    typecheck t = checktype(v);
    if (t.ok)
      return true;
    if (t.writes == nullptr) {
      fault(c, opt, v, "is not a device type that tolvane takes");
      return false;
    }
    char q[kquotelen];
    tell(c,
         "%s: with %.*s smartctl %s; smartctl run by your own rights can "
         "still give tolvane a report: smartctl -A -d TYPE DEVICE | tolvane -",
         opt, static_cast<int>(fmtquote(q, v)), q, t.writes);
    return false;
  }
  case 'n':
    return checkmode(c, opt, v);
  case 'v':
    if (isvendorattr(v))
      return true;
    fault(c, opt, v, "is not ID,FORMAT[:BYTEORDER][,NAME]");
    return false;
  case 'F':
    if (isword(v, ""))
      return true;
    fault(c, opt, v, "is not a firmware bug type");
    return false;
  case 'T':
    if (isoneof(v, {"normal", "conservative", "permissive", "verypermissive"}))
      return true;
    fault(c, opt, v, "is not a tolerance");
    return false;
  default: // 'l'
    if (checklog(v) != logcheck::none)
      return true;
    fault(c, opt, v, "is not a log type");
    return false;
  }
}

// Where the options are read, and what they hold so far.
struct parser {
  cmdline *c;
  bool help, version;
  std::size_t dslot; // where in c->argv the device type stands, or 0
};

bool push(parser *p, const char *a) {
  cmdline *c = p->c;
  // Room for the device and the null.
  if (c->argc + 2 >= kargmax) {
    tell(c, "more options than smartctl is given: %zu at most", kargmax - 4);
    return false;
  }
  c->argv[c->argc++] = a;
  return true;
}

// The option letter, as the caller wrote it opt, with its value v if it
// takes one (null where none was left for it).
void option(parser *p, char letter, const char *opt, const char *v) {
  switch (letter) {
  case kata:
    p->c->v = view::ata;
    return;
  case 'h':
  case '?':
    p->help = true;
    return;
  case 'V':
    p->version = true;
    return;
  case 'a':
    push(p, "-a");
    return;
  case 'c':
    push(p, "-c");
    return;
  case 'H':
    push(p, "-H");
    return;
  case 'i':
    push(p, "-i");
    return;
  case 'l':
  case 'd':
  case 'n':
  case 'v':
  case 'F':
  case 'T':
    break;
  default: // -A is always given; the rest never
    return;
  }
  if (v == nullptr) {
    tell(p->c, "%s needs a value", opt);
    return;
  }
  if (!check(p->c, letter, opt, v))
    return;
  // A log that writes to the drive, or that prints raw pages, is left out.
  if (letter == 'l' && checklog(v) != logcheck::reads)
    return;
  if (letter == 'd')
    p->c->type = v;
  // A second device type replaces the first, where it stood: smartctl
  // takes one alone.
  if (letter == 'd' && p->dslot != 0) {
    p->c->argv[p->dslot] = v;
    return;
  }
  static constexpr const char *kflag[] = {"-d", "-n", "-v", "-F", "-T", "-l"};
  const char *flag = kflag[std::string_view("dnvFTl").find(letter)];
  if (push(p, flag) && push(p, v) && letter == 'd')
    p->dslot = p->c->argc - 1;
}

// Tells that the long option a, "--" and all, is ambiguous, naming the
// options that the name before any '=' begins.
void ambiguous(cmdline *c, std::string_view a) {
  std::string_view name = a.substr(2, a.find('=') - 2);
  char list[192] = "";
  std::size_t n = 0;
  auto left = std::count_if(
      std::begin(klong), std::end(klong),
      [name](const longopt &o) { return o.name.starts_with(name); });
  for (const longopt &o : klong) {
    if (!o.name.starts_with(name))
      continue;
    left--;
    const char *sep = n == 0 ? "" : left == 0 ? " or " : ", ";
    // Room for this one and for what says that more were left out.
    if (n + std::strlen(sep) + 2 + o.name.size() + 5 >= sizeof list) {
      std::strcpy(list + n, ", ...");
      break;
    }
    n += static_cast<std::size_t>(
        std::snprintf(list + n, sizeof list - n, "%s--%.*s", sep,
                      static_cast<int>(o.name.size()), o.name.data()));
  }
  char q[kquotelen];
  tell(c, "%.*s could be %s",
       static_cast<int>(fmtquote(q, a.substr(0, a.find('=')))), q, list);
}

// Tells that the argument a is no option of tolvane's or smartctl's; a
// short option is shown by its letter.
void unknown(cmdline *c, std::string_view a) {
  char q[kquotelen];
  tell(c, "%.*s is not an option", static_cast<int>(fmtquote(q, a)), q);
}

// Reads the long option at a, "--" and all, its value perhaps the next of
// the n arguments at next; returns how many of those it took.
int readlong(parser *p, const char *a, char *const *next, int n) {
  std::string_view body(a + 2);
  std::size_t eq = body.find('=');
  bool several = false;
  const longopt *o = findlong(body.substr(0, eq), &several);
  if (o == nullptr) {
    if (several)
      ambiguous(p->c, a);
    else
      unknown(p->c, std::string_view(a, 2 + body.substr(0, eq).size()));
    return 0;
  }
  char opt[24];
  std::snprintf(opt, sizeof opt, "--%.*s", static_cast<int>(o->name.size()),
                o->name.data());
  if (o->arg == knone) {
    if (eq != std::string_view::npos)
      tell(p->c, "%s takes no value", opt);
    else
      option(p, o->letter, opt, nullptr);
    return 0;
  }
  if (eq != std::string_view::npos) {
    option(p, o->letter, opt, a + 2 + eq + 1);
    return 0;
  }
  if (o->arg == kopt)
    return 0;
  option(p, o->letter, opt, n > 0 ? next[0] : nullptr);
  return n > 0 ? 1 : 0;
}

// Reads the cluster of short options at a ("-Hi", "-dsat", "-Hd"), the
// value of its last perhaps the next of the n arguments at next; returns
// how many of those it took.
int readshort(parser *p, const char *a, char *const *next, int n) {
  for (const char *s = a + 1; *s != '\0'; s++) {
    char opt[3] = {'-', *s, '\0'};
    if (kshortval.find(*s) == std::string_view::npos) {
      if (kshort.find(*s) == std::string_view::npos)
        unknown(p->c, opt);
      else
        option(p, *s, opt, nullptr);
      continue;
    }
    if (s[1] != '\0') {
      option(p, *s, opt, s + 1);
      return 0;
    }
    option(p, *s, opt, n > 0 ? next[0] : nullptr);
    return n > 0 ? 1 : 0;
  }
  return 0;
}

// Tells that the argument a, which comes before the device, is neither an
// option nor an option's value: smartctl reads one device, and so does
// tolvane.
void stray(cmdline *c, std::string_view a) {
  char q[kquotelen];
  tell(c, "%.*s is a second device: tolvane reads one, the last argument",
       static_cast<int>(fmtquote(q, a)), q);
}

// Reads the n arguments at args as options, as getopt_long would; none
// after "--" is one.
void readopts(parser *p, char *const *args, int n) {
  bool opts = true;
  for (int i = 0; i < n; i++) {
    const char *a = args[i];
    if (opts && std::strcmp(a, "--") == 0) {
      opts = false;
      continue;
    }
    if (!opts || a[0] != '-' || a[1] == '\0')
      stray(p->c, a);
    else if (a[1] == '-')
      i += readlong(p, a, args + i + 1, n - i - 1);
    else
      i += readshort(p, a, args + i + 1, n - i - 1);
  }
}

// Tells what is wrong with dev, the last argument, as a device: that
// smartctl would take it for an option, before any fault of the options
// before it.
void checkdev(cmdline *c, const char *dev) {
  if (dev[0] == '\0') {
    tell(c, "%s", "the device is empty");
  } else if (dev[0] == '-' && dev[1] != '\0') {
    char q[kquotelen];
    tell(c, "no device: the last argument, %.*s, begins with '-'",
         static_cast<int>(fmtquote(q, dev)), q);
  }
}

// Sets the device dev, or "-" for standard input.
void setdev(cmdline *c, const char *dev) {
  if (std::strcmp(dev, "-") != 0) {
    // push left room for it.
    c->dev = dev;
    c->argv[c->argc++] = dev;
  } else if (c->type != nullptr) {
    tell(c, "%s", "-d does not go with -");
  }
}

// Sets the view that table, TOLVANE_TABLE's value or null, names.
void settable(cmdline *c, const char *table) {
  if (table == nullptr || *table == '\0')
    return;
  if (std::strcmp(table, "ata") == 0) {
    c->v = view::ata;
    return;
  }
  char q[kquotelen];
  tell(c, "TOLVANE_TABLE: no table named %.*s (only 'ata')",
       static_cast<int>(fmtquote(q, table)), q);
}

} // namespace

void parseargs(int argc, char *const argv[], const char *table, cmdline *c) {
  c->what = ask::run;
  c->v = view::table;
  c->dev = nullptr;
  c->type = nullptr;
  c->why[0] = '\0';
  c->argc = 0;
  c->argv[c->argc++] = "smartctl";
  c->argv[c->argc++] = "-A";
  parser p{c, false, false, 0};
  if (argc < 2) {
    tell(c, "%s", "no device given");
    c->what = ask::usage;
    return;
  }
  const char *last = argv[argc - 1];
  checkdev(c, last);
  readopts(&p, argv + 1, argc - 2);
  // Read as options too, the last argument may ask for the help or the
  // version; what else is wrong with it is that it is no device, told first.
  if (last[0] == '-' && last[1] != '\0') {
    parser q = p;
    readopts(&q, argv + argc - 1, 1);
    p.help = q.help;
    p.version = q.version;
  }
  setdev(c, last);
  settable(c, table);
  c->argv[c->argc] = nullptr;
  if (p.help)
    c->what = ask::help;
  else if (p.version)
    c->what = ask::version;
  else if (c->why[0] != '\0')
    c->what = ask::usage;
}
