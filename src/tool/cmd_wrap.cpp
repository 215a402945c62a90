// wolanws-tool wrap WIDTH: the UTF-8 text on stdin broken into report lines
// of at most WIDTH GBK bytes, as the printed report breaks its texts.
#include "report/report_text_wrap.h"
#include "tool/command.h"

#include <QFile>

namespace wolan::tool {

namespace {

int runWrap(const QStringList& args)
{
    bool ok = false;
    const int width = args.size() == 1 ? args[0].toInt(&ok) : 0;
    if (!ok || width < 1)
        return fail(QStringLiteral("usage: wolanws-tool wrap WIDTH (a whole number of 1 or more)"), 2);
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return fail(QStringLiteral("wrap: cannot read stdin"));
    const QString text = QString::fromUtf8(in.readAll());
    print(report::wrapReportText(text, width, true));
    return 0;
}

const bool registered = registerCommand({"wrap", "WIDTH  (text on stdin)", runWrap});

} // namespace

} // namespace wolan::tool
