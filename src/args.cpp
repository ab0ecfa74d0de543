#include "args.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "quote.h"
#include "values.h"

namespace {

// What an option does.
enum class does : unsigned char {
  pass,    // smartctl's reading option: checked, then passed on
  always,  // -A, which smartctl always gets first
  ata,     // tolvane's view
  help,    // print the help
  version, // print the version
  ignore,  // smartctl's other options, left out with the value they take
};

// What an option takes.
enum argkind : unsigned char {
  knone, // no value
  kreq,  // a value: after '=', in the same argument, or the next argument
  kopt,  // in its long form, a value after '=' only; its short form none
};

// What a check makes of an option's value.
enum class taken : unsigned char {
  pass,  // it goes on to smartctl
  leave, // it stays out, as smartctl's options that tolvane does not pass
  wrong, // the command line is wrong, for the reason it told
};

// The checks of the values that pass on, one for each kind of value.
enum class value : unsigned char {
  none,      // the option takes no value that passes on
  devtype,   // -d: a device type with which smartctl only reads
  logtype,   // -l: a log type
  powermode, // -n: MODE[,STATUS[,STATUS2]]
  vendor,    // -v: ID,FORMAT[:BYTEORDER][,NAME]
  fwbug,     // -F: a firmware bug's name
  tolerance, // -T: a tolerance
};

// An option of tolvane's or smartctl's, in its long form, its short form,
// or both: aliases share a letter.
struct option {
  std::string_view name; // the long name, or empty for none
  char letter;           // the short option, or 0 for none
  argkind arg;
  does what;
  value check;            // for one that passes on with a value, its check
  int place;              // for one that reaches smartctl, its place in the
                          // help, from 1
  std::string_view usage; // for one that passes on with a value, the
                          // value's name in the usage
};

// Keep the first fault: later ones follow from it.
template <typename... T> void tell(cmdline *c, const char *fmt, T... a) {
  if (c->why[0] == '\0')
    std::snprintf(c->why, sizeof c->why, fmt, a...);
}

// Tells that the value v of the option opt is not what it must be.
void refuse(cmdline *c, const char *opt, std::string_view v, const char *why) {
  char q[kquotelen];
  tell(c, "%s: %.*s %s", opt, static_cast<int>(fmtquote(q, v)), q, why);
}

// Where the options are read, and what they hold so far.
struct parser {
  cmdline *c;
  bool help, version;
  std::size_t dslot; // where in c->opts the device type's value stands, or 0
};

taken devtype(cmdline *c, const char *opt, std::string_view v) {
  typecheck t = checktype(v);
  if (t.ok)
    return taken::pass;
  if (t.writes == nullptr) {
    refuse(c, opt, v, "is not a device type that tolvane takes");
    return taken::wrong;
  }
  char q[kquotelen];
  tell(c,
       "%s: with %.*s smartctl %s; smartctl run by your own rights can "
       "still give tolvane a report: smartctl -A -d TYPE DEVICE | tolvane -",
       opt, static_cast<int>(fmtquote(q, v)), q, t.writes);
  return taken::wrong;
}

// A log that writes to the drive, or that prints raw pages, is left out.
taken logtype(cmdline *c, const char *opt, std::string_view v) {
  logcheck l = checklog(v);
  if (l == logcheck::none) {
    refuse(c, opt, v, "is not a log type");
    return taken::wrong;
  }
  return l == logcheck::reads ? taken::pass : taken::leave;
}

taken powermode(cmdline *c, const char *opt, std::string_view v) {
  fault f = checkmode(v);
  if (f.why == nullptr)
    return taken::pass;
  refuse(c, opt, f.part, f.why);
  return taken::wrong;
}

// Checks v with is, and where it fails tells why.
taken word(cmdline *c, const char *opt, std::string_view v,
           bool (*is)(std::string_view), const char *why) {
  if (is(v))
    return taken::pass;
  refuse(c, opt, v, why);
  return taken::wrong;
}

taken check(cmdline *c, value k, const char *opt, std::string_view v) {
  switch (k) {
  case value::devtype:
    return devtype(c, opt, v);
  case value::logtype:
    return logtype(c, opt, v);
  case value::powermode:
    return powermode(c, opt, v);
  case value::vendor:
    return word(c, opt, v, isvendorattr, "is not ID,FORMAT[:BYTEORDER][,NAME]");
  case value::fwbug:
    return word(c, opt, v, isfwbug, "is not a firmware bug type");
  case value::tolerance:
    return word(c, opt, v, istolerance, "is not a tolerance");
  case value::none:
    break;
  }
  return taken::pass;
}

// Every option that tolvane reads, its own and smartctl's, the long ones in
// order of their names: getopt_long lets a caller shorten a long name to
// any prefix that is no other's, and an ambiguous one is told in this
// order.
constexpr option kopts[] = {
    {"abort", 'X', knone, does::ignore, value::none, 0, ""},
    {"all", 'a', knone, does::pass, value::none, 1, ""},
    {"ata", 0, knone, does::ata, value::none, 0, ""},
    {"attributes", 'A', knone, does::always, value::none, 7, ""},
    {"badsum", 'b', kreq, does::ignore, value::none, 0, ""},
    {"capabilities", 'c', knone, does::pass, value::none, 2, ""},
    {"captive", 'C', knone, does::ignore, value::none, 0, ""},
    {"copyright", 0, knone, does::ignore, value::none, 0, ""},
    {"device", 'd', kreq, does::pass, value::devtype, 3, "TYPE"},
    {"drivedb", 'B', kreq, does::ignore, value::none, 0, ""},
    {"firmwarebug", 'F', kreq, does::pass, value::fwbug, 10, "TYPE"},
    {"format", 'f', kreq, does::ignore, value::none, 0, ""},
    {"get", 'g', kreq, does::ignore, value::none, 0, ""},
    {"health", 'H', knone, does::pass, value::none, 4, ""},
    {"help", 'h', knone, does::help, value::none, 0, ""},
    {"identify", 0, kopt, does::ignore, value::none, 0, ""},
    {"info", 'i', knone, does::pass, value::none, 5, ""},
    {"json", 'j', kopt, does::ignore, value::none, 0, ""},
    {"license", 0, knone, does::ignore, value::none, 0, ""},
    {"log", 'l', kreq, does::pass, value::logtype, 6, "TYPE"},
    {"nocheck", 'n', kreq, does::pass, value::powermode, 8, "MODE"},
    {"offlineauto", 'o', kreq, does::ignore, value::none, 0, ""},
    {"presets", 'P', kreq, does::ignore, value::none, 0, ""},
    {"quietmode", 'q', kreq, does::ignore, value::none, 0, ""},
    {"report", 'r', kreq, does::ignore, value::none, 0, ""},
    {"saveauto", 'S', kreq, does::ignore, value::none, 0, ""},
    {"scan", 0, knone, does::ignore, value::none, 0, ""},
    {"scan-open", 0, knone, does::ignore, value::none, 0, ""},
    {"set", 0, kreq, does::ignore, value::none, 0, ""},
    {"smart", 's', kreq, does::ignore, value::none, 0, ""},
    {"test", 't', kreq, does::ignore, value::none, 0, ""},
    {"tolerance", 'T', kreq, does::pass, value::tolerance, 11, "TYPE"},
    {"usage", 'h', knone, does::help, value::none, 0, ""},
    {"vendorattribute", 'v', kreq, does::pass, value::vendor, 9, "ID,FORMAT"},
    {"version", 'V', knone, does::version, value::none, 0, ""},
    {"xall", 'x', knone, does::ignore, value::none, 0, ""},
    {"", '?', knone, does::help, value::none, 0, ""},
};

// What the short form of o takes: kopt is for the long form alone.
constexpr argkind shortarg(const option &o) {
  return o.arg == kreq ? kreq : knone;
}

// Whether a row holds together: it has a name or a letter; it is checked,
// with its value named in the usage, where it passes on with a value, and
// only then; it has a letter and a name, and a place in the help, where it
// reaches smartctl, and only then.
constexpr bool rowok(const option &o, int nplaces) {
  bool reaches = o.what == does::pass || o.what == does::always;
  bool valued = o.what == does::pass && o.arg != knone;
  return (!o.name.empty() || o.letter != 0) &&
         valued == (o.check != value::none) && valued == !o.usage.empty() &&
         reaches == (o.place > 0) && o.place <= nplaces &&
         (!reaches || (o.letter != 0 && !o.name.empty()));
}

// Whether two rows, a before b, agree: their long names in order, their
// places apart, and a letter they share with one meaning.
constexpr bool pairok(const option &a, const option &b) {
  return (a.name.empty() || b.name.empty() || a.name < b.name) &&
         (a.place == 0 || a.place != b.place) &&
         (a.letter == 0 || a.letter != b.letter ||
          (a.what == b.what && shortarg(a) == shortarg(b) &&
           a.check == b.check));
}

// The table holds together: each long name once, in order; each letter
// with one meaning, whichever of its rows gives it; each option that
// passes on with a value checked and named in the usage; each that
// reaches smartctl in a place of its own in the help.
constexpr bool consistent() {
  auto nplaces = static_cast<int>(
      std::count_if(std::begin(kopts), std::end(kopts),
                    [](const option &o) { return o.place > 0; }));
  for (std::size_t i = 0; i < std::size(kopts); i++) {
    if (!rowok(kopts[i], nplaces))
      return false;
    for (std::size_t j = i + 1; j < std::size(kopts); j++)
      if (!pairok(kopts[i], kopts[j]))
        return false;
  }
  return true;
}
static_assert(consistent(), "the option table disagrees with itself");

// The option that name, the text after "--" up to any '=', means: the one
// it spells, or else the only one it begins; null for none, or for several,
// with *several set.
const option *findlong(std::string_view name, bool *several) {
  const option *found = nullptr;
  *several = false;
  for (const option &o : kopts) {
    if (o.name.empty())
      continue;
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

const option *findshort(char letter) {
  const option *o =
      std::find_if(std::begin(kopts), std::end(kopts),
                   [letter](const option &e) { return e.letter == letter; });
  return letter != 0 && o != std::end(kopts) ? o : nullptr;
}

// "-a", "-b" and on: the short options as smartctl is given them.
struct dashes {
  char s[128][3];
};
constexpr dashes mkdashes() {
  dashes d{};
  for (std::size_t c = 0; c < std::size(d.s); c++) {
    d.s[c][0] = '-';
    d.s[c][1] = static_cast<char>(c);
  }
  return d;
}
constexpr dashes kdashed = mkdashes();

const char *dashed(char letter) {
  return kdashed.s[static_cast<unsigned char>(letter) & 0x7f];
}

bool push(parser *p, const char *a) {
  cmdline *c = p->c;
  if (c->nopts == koptmax) {
    tell(c, "more options than smartctl is given: %zu at most", koptmax);
    return false;
  }
  c->opts[c->nopts++] = a;
  return true;
}

// The option o, as the caller wrote it opt, with its value v if it takes
// one (null where none was left for it).
void take(parser *p, const option &o, const char *opt, const char *v) {
  switch (o.what) {
  case does::ata:
    p->c->v = view::ata;
    return;
  case does::help:
    p->help = true;
    return;
  case does::version:
    p->version = true;
    return;
  case does::always:
  case does::ignore:
    return;
  case does::pass:
    break;
  }
  if (o.arg == knone) {
    push(p, dashed(o.letter));
    return;
  }
  if (v == nullptr) {
    tell(p->c, "%s needs a value", opt);
    return;
  }
  if (check(p->c, o.check, opt, v) != taken::pass)
    return;
  if (o.letter != 'd') {
    if (push(p, dashed(o.letter)))
      push(p, v);
    return;
  }
  // A second device type replaces the first, where it stood: smartctl
  // takes one alone.
  p->c->type = v;
  if (p->dslot != 0)
    p->c->opts[p->dslot] = v;
  else if (push(p, dashed(o.letter)) && push(p, v))
    p->dslot = p->c->nopts - 1;
}

// Tells that the long option a, "--" and all, is ambiguous, naming the
// options that the name before any '=' begins.
void ambiguous(cmdline *c, std::string_view a) {
  std::string_view name = a.substr(2, a.find('=') - 2);
  auto begins = [name](const option &o) {
    return !o.name.empty() && o.name.starts_with(name);
  };
  char list[192] = "";
  std::size_t n = 0;
  auto left = std::count_if(std::begin(kopts), std::end(kopts), begins);
  for (const option &o : kopts) {
    if (!begins(o))
      continue;
    left--;
    const char *sep = n == 0 ? "" : left == 0 ? " or " : ", ";
    // Leave room for this one and for the mark that more were left out.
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
  const option *o = findlong(body.substr(0, eq), &several);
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
      take(p, *o, opt, nullptr);
    return 0;
  }
  if (eq != std::string_view::npos) {
    take(p, *o, opt, a + 2 + eq + 1);
    return 0;
  }
  if (o->arg == kopt)
    return 0;
  take(p, *o, opt, n > 0 ? next[0] : nullptr);
  return n > 0 ? 1 : 0;
}

// Reads the cluster of short options at a ("-Hi", "-dsat", "-Hd"), the
// value of its last perhaps the next of the n arguments at next; returns
// how many of those it took.
int readshort(parser *p, const char *a, char *const *next, int n) {
  for (const char *s = a + 1; *s != '\0'; s++) {
    char opt[3] = {'-', *s, '\0'};
    const option *o = findshort(*s);
    if (o == nullptr) {
      unknown(p->c, opt);
      continue;
    }
    if (shortarg(*o) == knone) {
      take(p, *o, opt, nullptr);
      continue;
    }
    if (s[1] != '\0') {
      take(p, *o, opt, s + 1);
      return 0;
    }
    take(p, *o, opt, n > 0 ? next[0] : nullptr);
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
void checklast(cmdline *c, const char *dev) {
  if (dev[0] == '\0') {
    tell(c, "%s", "the device is empty");
  } else if (dev[0] == '-' && dev[1] != '\0') {
    char q[kquotelen];
    tell(c, "no device: the last argument, %.*s, begins with '-'",
         static_cast<int>(fmtquote(q, dev)), q);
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

// Text written into a buffer of n bytes, cut to fit, always NUL-terminated.
struct text {
  char *dst;
  std::size_t n, len;
};

void add(text *t, std::string_view s) {
  std::size_t k = std::min(s.size(), t->n - 1 - t->len);
  std::memcpy(t->dst + t->len, s.data(), k);
  t->len += k;
  t->dst[t->len] = '\0';
}

// The options that reach smartctl, in their places in the help.
template <typename F> void inplace(F f) {
  for (int at = 1;; at++) {
    const option *o =
        std::find_if(std::begin(kopts), std::end(kopts),
                     [at](const option &e) { return e.place == at; });
    if (o == std::end(kopts))
      return;
    f(*o);
  }
}

// Adds w, one word whatever it holds, to the paragraph t, a line at most
// width bytes, its current line of *col bytes so far; a new line starts
// indent bytes in.
void addword(text *t, std::size_t *col, std::string_view w, std::size_t width,
             std::size_t indent) {
  if (*col != 0 && *col + 1 + w.size() > width) {
    add(t, "\n");
    add(t, std::string_view("                ", indent));
    *col = indent;
  } else if (*col != 0 && *col != indent) {
    add(t, " ");
    (*col)++;
  }
  add(t, w);
  *col += w.size();
}

// Adds the words of s, split at its blanks, as addword adds one.
void fill(text *t, std::size_t *col, std::string_view s, std::size_t width,
          std::size_t indent) {
  while (!s.empty()) {
    std::size_t sp = s.find(' ');
    addword(t, col, s.substr(0, sp), width, indent);
    s.remove_prefix(sp == std::string_view::npos ? s.size() : sp + 1);
  }
}

} // namespace

void parseargs(int argc, char *const argv[], const char *table, cmdline *c) {
  c->what = ask::run;
  c->v = view::table;
  c->dev = nullptr;
  c->type = nullptr;
  c->why[0] = '\0';
  c->nopts = 0;
  parser p{c, false, false, 0};
  if (argc < 2) {
    tell(c, "%s", "no device given");
    c->what = ask::wrong;
    return;
  }
  const char *last = argv[argc - 1];
  checklast(c, last);
  readopts(&p, argv + 1, argc - 2);
  // Read as options too, the last argument may ask for the help or the
  // version; what else is wrong with it is that it is no device, told first.
  if (last[0] == '-' && last[1] != '\0') {
    parser q = p;
    readopts(&q, argv + argc - 1, 1);
    p.help = q.help;
    p.version = q.version;
  }
  if (std::strcmp(last, "-") != 0)
    c->dev = last;
  else if (c->type != nullptr)
    tell(c, "%s", "-d does not go with -");
  settable(c, table);
  if (p.help)
    c->what = ask::help;
  else if (p.version)
    c->what = ask::version;
  else if (c->why[0] != '\0')
    c->what = ask::wrong;
}

std::size_t mkargv(const cmdline &c, const char *path, const char *argv[]) {
  std::size_t n = 0;
  argv[n++] = "smartctl";
  argv[n++] = "-A";
  for (std::size_t i = 0; i < c.nopts; i++)
    argv[n++] = c.opts[i];
  argv[n++] = path;
  argv[n] = nullptr;
  return n;
}

std::size_t fmtusage(char *dst, std::size_t n) {
  text t{dst, n, 0};
  dst[0] = '\0';
  constexpr std::size_t kwidth = 79;
  constexpr std::string_view kstart = "usage: tolvane ";
  // tolvane's own view, smartctl's flags in one cluster, as its manual
  // lists them, then each option with a value.
  char flags[64] = "[-";
  std::size_t nf = 2;
  for (char l :
       std::string_view("aAbBcCdDeEfFgGhHiIjJkKlLmMnNoOpPqQrRsStTuUvVwWxXyYzZ"))
    for (const option &o : kopts)
      if (o.letter == l && o.place > 0 && shortarg(o) == knone &&
          nf + 2 < sizeof flags)
        flags[nf++] = l;
  flags[nf++] = ']';
  add(&t, kstart);
  std::size_t col = kstart.size();
  for (const option &o : kopts)
    if (o.what == does::ata)
      fill(&t, &col, "[--" + std::string(o.name) + "]", kwidth, kstart.size());
  fill(&t, &col, {flags, nf}, kwidth, kstart.size());
  inplace([&](const option &o) {
    if (shortarg(o) == knone)
      return;
    char item[80];
    int k = std::snprintf(item, sizeof item, "[-%c %.*s]", o.letter,
                          static_cast<int>(o.usage.size()), o.usage.data());
    addword(&t, &col, {item, static_cast<std::size_t>(k)}, kwidth,
            kstart.size());
  });
  fill(&t, &col, "DEVICE", kwidth, kstart.size());
  add(&t, "\n       tolvane");
  for (const option &o : kopts)
    if (o.what == does::ata)
      add(&t, " [--" + std::string(o.name) + "]");
  add(&t, " -\n");
  return t.len;
}

std::size_t fmthelp(char *dst, std::size_t n) {
  text t{dst, n, 0};
  dst[0] = '\0';
  constexpr std::size_t kwidth = 72;
  std::size_t col = 0;
  int total = 0;
  inplace([&total](const option &) { total++; });
  fill(&t, &col, "smartctl's reading options", kwidth, 0);
  int at = 0;
  inplace([&](const option &o) {
    at++;
    char w[8];
    const char *after = at + 1 == total ? "" : ",";
    std::snprintf(w, sizeof w, "-%c%s", o.letter, after);
    fill(&t, &col, w, kwidth, 0);
    if (at + 1 == total)
      fill(&t, &col, "and", kwidth, 0);
  });
  fill(&t, &col,
       "short or long, are checked and passed on to it, its other options "
       "ignored; the device is a drive under /dev. - reads a report from "
       "standard input. --ata, or TOLVANE_TABLE=ata in the environment, "
       "chooses the ATA view. The manual page, tolvane(1), tells the rest.",
       kwidth, 0);
  add(&t, "\n");
  return t.len;
}
