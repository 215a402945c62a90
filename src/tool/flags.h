#pragma once
// The command line of a subcommand: "--name VALUE" flags, "--name" switches
// and plain arguments, read left to right. A flag takes the next argument as
// its value whatever it looks like; repeating a flag gives its handler the
// later value too. The first thing that does not fit stops the reading and
// comes back to the command, which words it as its usage says.
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>

namespace wolan::tool {

// Takes one value (or plain argument): empty when taken, else the reason it
// is refused, as the command prints it.
using TakeValue = std::function<QString(const QString& value)>;

struct FlagError {
    enum Kind {
        MissingValue, // the last argument, a flag or not, has no value after it
        UnknownFlag,  // a flag the command does not know
        Refused,      // a handler refused its value; `message` says why
    };
    Kind kind;
    QString argument; // the flag or plain argument concerned
    QString message;
};

class Flags {
public:
    Flags& value(const QString& name, TakeValue take);
    Flags& value(const QString& name, QString* target);
    Flags& toggle(const QString& name, bool* target);
    // Arguments not starting with "--". Without a handler every argument is
    // read as a flag.
    Flags& plain(TakeValue take);

    std::optional<FlagError> parse(const QStringList& args) const;

private:
    std::map<QString, TakeValue> m_values;
    std::map<QString, bool*> m_toggles;
    TakeValue m_plain;
};

} // namespace wolan::tool
