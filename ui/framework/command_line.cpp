/*
 * Turns the arguments into a CommandLineInfo in two passes. Normalised rewrites the options it
 * recognises to their double-dash form, whatever prefix or case was typed, and QCommandLineParser
 * then reads the result. Both passes use the one list of options built in ParseCommandLine.
 * Arguments that match no option go through unchanged, for the parser to report or take as files.
 */
#include "ui/framework/command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <optional>
#include <vector>

namespace ui {
namespace {

const QLatin1String kEndOfOptions("--");

// The argument in the form the parser reads ("--nosplash", "--name=value")
// when its name, after the prefix, is one of an option's names in any case;
// nothing when no option has that name.
std::optional<QString> CanonicalForm(const QString& argument, qsizetype prefix,
                                     const std::vector<QCommandLineOption>& options) {
  const QString body = argument.mid(prefix);
  // The value keeps its equals sign so that it can be appended as it stands: for an option "name",
  // "/Name=5" splits into "Name" and "=5" and becomes "--name=5".
  const qsizetype equals = body.indexOf(QLatin1Char('='));
  const QString name = equals < 0 ? body : body.left(equals);
  const QString value = equals < 0 ? QString() : body.mid(equals);
  for (const QCommandLineOption& option : options) {
    for (const QString& known : option.names()) {
      if (name.compare(known, Qt::CaseInsensitive) == 0)
        return kEndOfOptions + option.names().constLast() + value;
    }
  }
  return std::nullopt;
}

// A slash form ("/nosplash") has no other slash and names no file that exists.
bool MayBeSlashForm(const QString& argument) {
  // A second slash, even inside a value, marks a path.
  return argument.size() > 1 && argument.startsWith(QLatin1Char('/')) &&
         !argument.mid(1).contains(QLatin1Char('/')) && !QFileInfo::exists(argument);
}

QStringList Normalised(const QStringList& arguments,
                       const std::vector<QCommandLineOption>& options) {
  QStringList result;
  bool options_ended = false;
  for (const QString& argument : arguments) {
    std::optional<QString> canonical;
    if (options_ended) {
      // Files only from here on.
    } else if (argument == kEndOfOptions) {
      // The marker itself still goes into the result, since the parser needs it too to take a
      // later "-a.bmp" as a file.
      options_ended = true;
    } else if (MayBeSlashForm(argument)) {
      canonical = CanonicalForm(argument, 1, options);
    } else if (argument.size() > 1 && argument.startsWith(QLatin1Char('-'))) {
      // Without the rewrite the parser would read "-nosplash" as a row of one-letter options.
      canonical = CanonicalForm(argument, argument.startsWith(kEndOfOptions) ? 2 : 1, options);
    }
    result << canonical.value_or(argument);
  }
  return result;
}

}  // namespace

CommandLineInfo ParseCommandLine(const QStringList& arguments,
                                 std::span<const CommandLineOption> program_options,
                                 const QString& description) {
  const QCommandLineOption help({QStringLiteral("?"), QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral("Shows this help and ends."));
  const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                   QStringLiteral("Shows the version and ends."));
  const QCommandLineOption no_splash(QStringLiteral("nosplash"),
                                     QStringLiteral("Starts without the splash picture."));
  std::vector<QCommandLineOption> options{help, version, no_splash};
  // Names must differ by more than case: the built-in options come first and CanonicalForm takes
  // the first match, so a program option "V" would turn into "--version".
  for (const CommandLineOption& option : program_options)
    options.emplace_back(option.name, option.description, option.value_name);

  QCommandLineParser parser;
  parser.setApplicationDescription(description);
  for (const QCommandLineOption& option : options)
    parser.addOption(option);
  parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("Pictures to open."),
                               QStringLiteral("[files...]"));

  CommandLineInfo info;
  // The parser skips the first argument, the program's name.
  const QString program = QCoreApplication::instance() != nullptr
                              ? QCoreApplication::applicationFilePath()
                              : QCoreApplication::applicationName();
  // Unlike process, parse does not end the program on an error, so the fields below are filled in
  // after a failure too.
  if (!parser.parse(QStringList{program} + Normalised(arguments, options)))
    info.error = parser.errorText();
  info.show_help = parser.isSet(help);
  info.show_version = parser.isSet(version);
  info.show_splash = !parser.isSet(no_splash);
  info.help_text = parser.helpText();
  for (const CommandLineOption& option : program_options) {
    if (!parser.isSet(option.name))
      continue;
    // An option that takes a value but got an empty one, as in "--name=", is left out and so reads
    // as not given.
    if (option.value_name.isEmpty())
      info.values.insert(option.name, QString());
    else if (const QString value = parser.value(option.name); !value.isEmpty())
      info.values.insert(option.name, value);
  }
  info.file_names = parser.positionalArguments();
  // Empty arguments go before the first file is picked, so kFileOpen comes with a name that is not
  // empty.
  info.file_names.removeAll(QString());
  if (!info.file_names.isEmpty()) {
    info.file_name = info.file_names.constFirst();
    info.shell_command = CommandLineInfo::Shell::kFileOpen;
  }
  return info;
}

}  // namespace ui
