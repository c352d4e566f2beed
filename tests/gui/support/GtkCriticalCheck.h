// Makes a critical message of the toolkit's lower layers (GTK, GDK, GLib's
// object system) a failure of the test that caused it. Such a message means
// the program misused a widget: sized it before it had room, called it after
// it was gone. Messages of the desktop environment (settings store, session
// bus, accessibility) are left alone: the test server has none of those.
#pragma once

#include <string>
#include <vector>

// Installs the check; call once, after the toolkit has started. Each
// critical message is still printed as usual.
void FailTestsOnGtkCriticals();

// The same rule for a program run as a child: the critical messages of
// those layers among the lines it wrote to its standard error, each as
// "<domain>-CRITICAL: <message>".
std::vector<std::string> GtkCriticalsIn(const std::string &errorOutput);

// While one lives, the warnings of those layers (G_LOG_LEVEL_WARNING, such
// as "Negative content width ... while allocating gadget") are kept as
// "<domain>-WARNING: <message>", besides being printed; they fail nothing
// by themselves. Needs the check installed.
class GtkWarningRecord {
 public:
  GtkWarningRecord();
  ~GtkWarningRecord();
  GtkWarningRecord(const GtkWarningRecord &) = delete;
  GtkWarningRecord &operator=(const GtkWarningRecord &) = delete;
  const std::vector<std::string> &messages() const { return messages_; }

 private:
  friend struct GtkWarningSink;
  std::vector<std::string> messages_;
};

// The warnings and critical messages of those layers among the lines a
// program run as a child wrote to its standard error, each as
// "<domain>-WARNING: <message>" or "<domain>-CRITICAL: <message>".
std::vector<std::string> GtkWarningsIn(const std::string &errorOutput);
