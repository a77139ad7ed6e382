// What the command line asks of the program at start-up. Options are read
// the way Linux programs read theirs ("--name", "--name=value", "-h"); every
// option is also taken in the single-dash and slash forms users know from
// other systems ("-nosplash", "/nosplash"), in any case. Plain arguments are
// the files to open.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <span>

namespace ui {

// An option of the program on top of the shell's own (help, version,
// nosplash).
struct CommandLineOption {
  QString name;         // "simulate-camera"
  QString description;  // one line for --help
  QString value_name;   // "model"; empty for a switch
};

struct CommandLineInfo {
  enum class Shell { kFileNew, kFileOpen, kNothing };
  Shell shell_command = Shell::kFileNew;
  QString file_name;          // the first file named (kFileOpen)
  QStringList file_names;     // every file named, in order
  bool show_splash = true;    // "--nosplash" turns the splash off
  bool show_help = false;     // "--help", "-h", "-?"
  bool show_version = false;  // "--version", "-v"
  // What was wrong ("Unknown option 'x'."); empty when nothing was.
  QString error;
  // The usage with every option, as --help prints it.
  QString help_text;
  // The program's own options that were given, by name; a switch has "".
  QMap<QString, QString> values;
};

// Reads the arguments after the program name. "--" ends the options: what
// follows is a file even when it starts with a dash. A slash form names an
// option only when no file of that name exists ("/nosplash" may be a file).
CommandLineInfo ParseCommandLine(const QStringList& arguments,
                                 std::span<const CommandLineOption> program_options = {},
                                 const QString& description = {});

}  // namespace ui
