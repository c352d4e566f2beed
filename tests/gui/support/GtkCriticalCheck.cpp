#include "GtkCriticalCheck.h"

#include <cstring>

#include <glib.h>
#include <gtest/gtest.h>

struct GtkWarningSink {
  static void Add(const std::string &line);
};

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

GtkWarningRecord *gRecord = nullptr;

// Every message of the process passes here, whether it was logged with the
// old calls or as structured fields; it is written out as usual.
GLogWriterOutput Writer(GLogLevelFlags level, const GLogField *fields, gsize count,
                        gpointer data) {
  const bool critical = (level & G_LOG_LEVEL_CRITICAL) != 0;
  if (critical || ((level & G_LOG_LEVEL_WARNING) && gRecord)) {
    const char *domain = nullptr, *message = nullptr;
    for (gsize i = 0; i < count; i++) {
      if (std::strcmp(fields[i].key, "GLIB_DOMAIN") == 0)
        domain = static_cast<const char *>(fields[i].value);
      else if (std::strcmp(fields[i].key, "MESSAGE") == 0)
        message = static_cast<const char *>(fields[i].value);
    }
    if (Checked(domain) && !FromEnvironment(message)) {
      const std::string text = message ? message : "";
      if (critical)
        ADD_FAILURE() << domain << "-CRITICAL: " << text;
      else
        GtkWarningSink::Add(std::string(domain) + "-WARNING: " + text);
    }
  }
  return g_log_writer_default(level, fields, count, data);
}

}  // namespace

void GtkWarningSink::Add(const std::string &line) {
  if (gRecord) gRecord->messages_.push_back(line);
}

GtkWarningRecord::GtkWarningRecord() { gRecord = this; }
GtkWarningRecord::~GtkWarningRecord() {
  if (gRecord == this) gRecord = nullptr;
}

namespace {

// The default writer prints "(program:pid): <domain>-<LEVEL> **: <time>:
// <message>" on one line; `level` is "CRITICAL" or "WARNING".
std::vector<std::string> MessagesIn(const std::string &errorOutput, const std::string &level) {
  const std::string kMark = "-" + level + " **: ";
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
      found.push_back(domain + "-" + level + ": " + message);
  }
  return found;
}

}  // namespace

std::vector<std::string> GtkCriticalsIn(const std::string &errorOutput) {
  return MessagesIn(errorOutput, "CRITICAL");
}

std::vector<std::string> GtkWarningsIn(const std::string &errorOutput) {
  std::vector<std::string> found = MessagesIn(errorOutput, "WARNING");
  const std::vector<std::string> critical = MessagesIn(errorOutput, "CRITICAL");
  found.insert(found.end(), critical.begin(), critical.end());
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
