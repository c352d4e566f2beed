// Makes a critical message of the toolkit's lower layers (GTK, GDK, GLib's
// object system) a failure of the test that caused it. Such a message means
// the program misused a widget: sized it before it had room, called it after
// it was gone. Messages of the desktop environment (settings store, session
// bus, accessibility) are left alone: the test server has none of those.
#pragma once

// Installs the check; call once, after the toolkit has started. Each
// critical message is still printed as usual.
void FailTestsOnGtkCriticals();
