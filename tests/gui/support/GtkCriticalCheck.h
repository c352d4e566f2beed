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
