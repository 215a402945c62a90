// wolanws-tool copy SRC DST: copies every examination from one examination
// database to another, a ".edb" file or a department database address on
// either side. DST is a new ".edb" file or a department database without
// rows (its tables are made when it has none, all in one transaction with
// the rows); rows keep their order, 项目索引 and pictures. Addresses are
// printed without their password.
#include "records/database_open.h"
#include "records/exam_table.h"
#include "records/table_copy.h"
#include "tool/command.h"
#include "tool/examination_file.h"

namespace wolan::tool {

namespace {

int runCopy(const QStringList& args)
{
    if (args.size() != 2)
        return fail(QStringLiteral("usage: wolanws-tool copy SRC DST   (each a FILE.edb or a postgresql:// address)"), 2);
    QString error;
    const auto from = openExaminationFile(args[0], false, &error);
    if (!from)
        return fail(error);
    if (!copyIntoDatabase(*from, args[1], &error))
        return fail(QStringLiteral("cannot copy into %1: %2").arg(shownPath(args[1]), error));
    print(QStringLiteral("rows %1\n").arg(from->rowCount()));
    return 0;
}

const bool registered = registerCommand({"copy", "SRC DST   (FILE.edb or postgresql://USER@HOST:PORT/DBNAME)", runCopy});

} // namespace

} // namespace wolan::tool
