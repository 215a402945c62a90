// wolanws-tool tree FILE.edb: the node path of every row ("2023年\3月\13—张三"),
// one per line, in table order.
#include "records/schema.h"
#include "tool/command.h"
#include "tool/examination_file.h"

#include <QHash>

namespace wolan::tool {

namespace {

int runTree(const QStringList& args)
{
    if (args.size() != 1)
        return fail(QStringLiteral("usage: wolanws-tool tree FILE.edb"), 2);
    QString error;
    const auto store = openExaminationFile(args[0], true, &error);
    if (!store)
        return fail(error);

    using namespace schema;
    // One pass: a parent stands before its children, so its path is known
    // when they come. A row whose parent is not an earlier row (a damaged
    // table) gets its path by walking the table as the search does.
    QHash<int, QString> paths;
    QString out;
    bool ok = store->exec(QStringLiteral("SELECT %1, %2, %3 FROM %4 ORDER BY id")
                              .arg(quoteField(kItemIndex), quoteField(kParentIndex), quoteField(kItemName),
                                   QLatin1String(RecordStore::kMainTable)),
                          {}, [&](const QVariantList& row) {
                              const int index = row[0].toInt();
                              const int parent = row[1].toInt();
                              QString path;
                              if (parent == -1) {
                                  path = row[2].toString();
                              } else if (const auto found = paths.constFind(parent);
                                         found != paths.constEnd() && parent < index) {
                                  path = *found + QLatin1Char('\\') + row[2].toString();
                              } else {
                                  path = nodePath(*store, index);
                              }
                              out += path;
                              out += QLatin1Char('\n');
                              paths.insert(index, path);
                              if (out.size() > 65536) {
                                  print(out);
                                  out.clear();
                              }
                          });
    print(out);
    if (!ok)
        return fail(QStringLiteral("cannot read %1: %2").arg(args[0], store->lastError()));
    return 0;
}

const bool registered = registerCommand({"tree", "FILE.edb", runTree});

} // namespace

} // namespace wolan::tool
