#pragma once
// Subcommands of wolanws-tool. Each lives in its own file and registers
// itself with a static initialiser; main() dispatches by name.
#include <QString>
#include <QStringList>

namespace wolan::tool {

struct Command {
    const char* name;
    const char* usage;                   // arguments after the name
    int (*run)(const QStringList& args); // exit code
};

bool registerCommand(const Command& command);

// Prints one line to stderr and returns `code`.
int fail(const QString& message, int code = 1);
// Writes UTF-8 to stdout exactly as given (no newline added).
void print(const QString& text);
// A path or address argument as every message shows it: a department
// database's address without its password.
QString shownPath(const QString& path);

} // namespace wolan::tool
