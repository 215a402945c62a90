// Reading a subcommand's flags and plain arguments.
#include "tool/flags.h"

namespace wolan::tool {

Flags& Flags::value(const QString& name, TakeValue take)
{
    m_values[name] = std::move(take);
    return *this;
}

Flags& Flags::value(const QString& name, QString* target)
{
    // The handler keeps only the pointer, so the target must outlive parse(). A flag that is not
    // given leaves the target's earlier value, which is how a command sets a default.
    return value(name, [target](const QString& v) {
        *target = v;
        return QString();
    });
}

Flags& Flags::toggle(const QString& name, bool* target)
{
    m_toggles[name] = target;
    return *this;
}

Flags& Flags::plain(TakeValue take)
{
    m_plain = std::move(take);
    return *this;
}

std::optional<FlagError> Flags::parse(const QStringList& args) const
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        // Only a leading "--" marks a flag, so "-5" goes to the plain handler when there is one.
        if (m_plain && !arg.startsWith(QLatin1String("--"))) {
            if (QString why = m_plain(arg); !why.isEmpty())
                return FlagError{FlagError::Refused, arg, why};
            continue;
        }
        // Switches are matched before the check for a following value, so one may stand last.
        if (const auto toggle = m_toggles.find(arg); toggle != m_toggles.end()) {
            *toggle->second = true;
            continue;
        }
        // The value's absence is told before whether the flag is known.
        if (i + 1 >= args.size())
            return FlagError{FlagError::MissingValue, arg, {}};
        const auto flag = m_values.find(arg);
        if (flag == m_values.end())
            return FlagError{FlagError::UnknownFlag, arg, {}};
        // The increment steps over the value, so it is not read again as a flag. Handlers that ran
        // before a refusal have already written their targets.
        if (QString why = flag->second(args[++i]); !why.isEmpty())
            return FlagError{FlagError::Refused, arg, why};
    }
    return std::nullopt;
}

} // namespace wolan::tool
