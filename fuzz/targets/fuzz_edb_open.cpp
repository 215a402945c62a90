// A file chosen as the examination database: any bytes written to a file,
// opened as the login opens it (the upgrade of an older schema accepted),
// then read as db-check and the record page read it. Bad files are refused
// with a reason; a file that opens is of the current schema.
#include "fuzz_support.h"
#include "platform/record_store.h"
#include "records/database_open.h"
#include "records/exam_table.h"

#include <QFile>

using namespace wolan;

namespace {

// Journal and log files SQLite may leave beside the database.
void removeDatabase(const QString& path)
{
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzz::scratchPath(QStringLiteral("检查.edb"));
    const QString sortPath = fuzz::scratchPath(QStringLiteral("排序库.edb"));
    removeDatabase(path);
    removeDatabase(sortPath);
    fuzz::writeFile(path, fuzz::bytesOf(data, size));

    OpenCallbacks callbacks;
    callbacks.confirmUpgrade = [] { return true; };
    OpenOutcome outcome = openExaminationDatabase(path, sortPath, callbacks);
    fuzz::check(outcome.status != OpenOutcome::UpgradeDeclined, "an accepted upgrade was declined");
    if (outcome.status == OpenOutcome::Failed) {
        fuzz::check(!outcome.error.isEmpty() && !outcome.table, "a refusal without a reason");
        return 0;
    }
    RecordStore& store = *outcome.table->fileStore(); // a file is what this target opens
    fuzz::check(schemaAge(store).current(), "an opened database is not of the current schema");
    outcome.table->check();

    // The record page reads every field of the rows it shows.
    const int rows = store.recordCount();
    for (int item = 0; item < rows && item < 32; ++item)
        outcome.table->row(item);
    store.count();
    return 0;
}
