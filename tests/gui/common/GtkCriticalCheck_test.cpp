// A critical message of the toolkit fails the test that caused it, in the
// test's own process and in a program it runs; messages of the desktop
// environment do not.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <gtk/gtk.h>

#include "ChildProcess.h"
#include "GtkCriticalCheck.h"
#include "GuiTest.h"
#include "support/FileText.h"

namespace {

// Standard error goes to a file while in scope (the provoked messages stay
// out of the test log); text() is what was written.
class StderrToFile {
 public:
  // The process id in the name keeps test processes running side by side apart, but two objects
  // alive in one process would share the file. Flushing first sends text already buffered to the
  // old destination.
  StderrToFile() : path_(std::filesystem::temp_directory_path() /
                         ("norix-stderr-" + std::to_string(::getpid()))) {
    std::fflush(stderr);
    saved_ = dup(2);
    const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Descriptor 2 now refers to the file by itself, so the extra descriptor can be closed.
    dup2(fd, 2);
    close(fd);
  }
  ~StderrToFile() {
    Restore();
    std::remove(path_.c_str());
  }
  // Ends the redirection before reading, so anything printed afterwards goes to the real standard
  // error.
  std::string text() {
    Restore();
    return ReadText(path_.string());
  }

 private:
  // Runs from both text() and the destructor; saved_ at -1 marks the work as done and makes the
  // second call harmless.
  void Restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
    saved_ = -1;
  }
  std::filesystem::path path_;
  int saved_ = -1;
};

// GTK checks its argument, logs a critical and returns, so the null pointer does not crash the
// test.
void MisuseAWidget() { gtk_widget_show(nullptr); }

// Same severity as a toolkit critical; what differs is the log domain and the text.
void EnvironmentNoise() {
  g_log("GLib-GIO", G_LOG_LEVEL_CRITICAL, "Error creating proxy: no session bus");
  g_log("GLib", G_LOG_LEVEL_CRITICAL, "unable to connect to dconf");
}

void ChildPrintsACritical() {
  // The shell only echoes a line in GLib's format to its standard error; no toolkit runs in the
  // child. The single quotes keep the parentheses and asterisks from the shell.
  RunChild({"/bin/sh", "-c",
            "echo '(NORIX-gui:12): Gtk-CRITICAL **: 01:02:03.456: "
            "gtk_tree_view_get_selection: assertion failed' >&2"},
           {}, std::filesystem::temp_directory_path().string());
}

}  // namespace

TEST(GtkCriticalCheck, ToolkitCriticalFailsTheTestAndIsStillPrinted) {
  StderrToFile err;
  // Passes only if exactly one non-fatal failure containing this text is reported.
  EXPECT_NONFATAL_FAILURE(MisuseAWidget(), "Gtk-CRITICAL: gtk_widget_show");
  EXPECT_NE(err.text().find("Gtk-CRITICAL"), std::string::npos);
}

TEST(GtkCriticalCheck, EnvironmentMessagesPass) {
  StderrToFile err;
  ::testing::TestPartResultArray failures;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
    // The reporter's scope ends before the count is checked; otherwise a failure of that check
    // would itself land in the array.
    EnvironmentNoise();
  }
  EXPECT_EQ(failures.size(), 0);
}

TEST(GtkCriticalCheck, CriticalOfAChildProgramFailsTheTest) {
  EXPECT_NONFATAL_FAILURE(ChildPrintsACritical(),
                          "Gtk-CRITICAL: gtk_tree_view_get_selection: assertion failed");
  // Of four lines, the Gtk and Gdk ones are kept in order, stripped of program, process number and
  // time. The last line has no newline and must still be found.
  const std::string text =
      "(NORIX-gui:7): Gtk-CRITICAL **: 10:11:12.131: gtk_widget_show: assertion failed\n"
      "(NORIX-gui:7): GLib-GIO-CRITICAL **: 10:11:12.132: no session bus\n"
      "(NORIX-gui:7): dconf-CRITICAL **: 10:11:12.133: unable to create folder\n"
      "(NORIX-gui:7): Gdk-CRITICAL **: 10:11:12.134: gdk_window_get_width: assertion failed";
  EXPECT_EQ(GtkCriticalsIn(text),
            (std::vector<std::string>{"Gtk-CRITICAL: gtk_widget_show: assertion failed",
                                      "Gdk-CRITICAL: gdk_window_get_width: assertion failed"}));
}
