#include "GtkCriticalCheck.h"

#include <cstring>

#include <glib.h>
#include <gtest/gtest.h>

namespace {

// The domains whose critical messages are the program's own faults.
bool Checked(const char *domain) {
  static const char *const kDomains[] = {"Gtk", "Gdk", "GLib-GObject", "GLib", "Pango",
                                         "GdkPixbuf"};
  for (const char *d : kDomains)
    if (domain && std::strcmp(domain, d) == 0) return true;
  return false;
}

// Environment noise that may come through those domains on a machine
// without a desktop session.
bool FromEnvironment(const char *message) {
  static const char *const kNoise[] = {"dconf", "session bus", "DBus", "at-spi", "AT-SPI"};
  for (const char *noise : kNoise)
    if (message && std::strstr(message, noise)) return true;
  return false;
}

// Every message of the process passes here, whether it was logged with the
// old calls or as structured fields; it is written out as usual.
GLogWriterOutput Writer(GLogLevelFlags level, const GLogField *fields, gsize count,
                        gpointer data) {
  if (level & G_LOG_LEVEL_CRITICAL) {
    const char *domain = nullptr, *message = nullptr;
    for (gsize i = 0; i < count; i++) {
      if (std::strcmp(fields[i].key, "GLIB_DOMAIN") == 0)
        domain = static_cast<const char *>(fields[i].value);
      else if (std::strcmp(fields[i].key, "MESSAGE") == 0)
        message = static_cast<const char *>(fields[i].value);
    }
    if (Checked(domain) && !FromEnvironment(message))
      ADD_FAILURE() << domain << "-CRITICAL: " << (message ? message : "");
  }
  return g_log_writer_default(level, fields, count, data);
}

}  // namespace

std::vector<std::string> GtkCriticalsIn(const std::string &errorOutput) {
  // The default writer prints "(program:pid): <domain>-CRITICAL **: <time>:
  // <message>" on one line.
  static const std::string kMark = "-CRITICAL **: ";
  std::vector<std::string> found;
  for (size_t at = errorOutput.find(kMark); at != std::string::npos;
       at = errorOutput.find(kMark, at + kMark.size())) {
    const size_t lineStart = errorOutput.rfind('\n', at);
    const size_t from = lineStart == std::string::npos ? 0 : lineStart + 1;
    const size_t open = errorOutput.find("): ", from);
    const size_t domainStart = open != std::string::npos && open < at ? open + 3 : from;
    const std::string domain = errorOutput.substr(domainStart, at - domainStart);
    size_t end = errorOutput.find('\n', at);
    if (end == std::string::npos) end = errorOutput.size();
    std::string message = errorOutput.substr(at + kMark.size(), end - at - kMark.size());
    // Past the time stamp "hh:mm:ss.mmm: ".
    const size_t stamp = message.find(": ");
    if (stamp != std::string::npos && stamp <= 12) message.erase(0, stamp + 2);
    if (Checked(domain.c_str()) && !FromEnvironment(message.c_str()))
      found.push_back(domain + "-CRITICAL: " + message);
  }
  return found;
}

void FailTestsOnGtkCriticals() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  // The toolkit installs a writer of its own only when the program allows
  // it to filter GTK's diagnostics, which the tests never do.
  g_log_set_writer_func(Writer, nullptr, nullptr);
}
